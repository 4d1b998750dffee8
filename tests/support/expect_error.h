// Checks that a piece of library code fails the way the user would see it:
// an OrvaneError with the box title (the failing procedure's name), the
// exact text and the kind of box.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "common/error.h"

namespace orvane::test {

inline void ExpectError(const std::function<void()>& body, const std::string& title,
                        const std::string& text, MsgKind kind) {
  try {
    body();
    ADD_FAILURE() << "no error; expected \"" << text << "\" titled " << title;
  } catch (const OrvaneError& e) {
    EXPECT_EQ(e.Procedure(), title) << text;
    EXPECT_EQ(e.Text(), text) << title;
    EXPECT_EQ(e.Kind(), kind) << title << ": " << text;
  }
}

}  // namespace orvane::test
