// Every test program runs under the locale named by ORVANE_TEST_LOCALE when
// it is set (the comma-locale runs of ctest set it, with LANG for the
// windows' toolkit and LC_MESSAGES=C): the C library's locale is switched
// before the first test, and a locale that cannot be had, or that has no
// decimal comma, fails the run instead of letting it pass under the point.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

#include "comma_locale.h"

namespace {

class TestLocale : public ::testing::Environment {
 public:
  void SetUp() override {
    const char* name = std::getenv("ORVANE_TEST_LOCALE");
    if (!name || !*name) return;
    ASSERT_TRUE(orvane::test::SwitchToCommaLocale(name));
    // The system's own messages (strerror) stay in English, so that the
    // tests' texts compare; the run is about numbers.
    std::setlocale(LC_MESSAGES, "C");
  }
};

[[maybe_unused]] ::testing::Environment* const kTestLocale =
    ::testing::AddGlobalTestEnvironment(new TestLocale);

}  // namespace
