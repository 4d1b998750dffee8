#include "common/message_excerpt.h"

#include <gtest/gtest.h>

#include <string>

namespace orvane {
namespace {

// A value quoted in a message: whole up to 40 characters (not bytes), then
// cut with "..."; control characters shown as \xNN.
TEST(MessageExcerpt, KeepsAShortValueAndCutsALongOne) {
  const std::string forty(40, '7');
  const std::string umlauts = std::string(39, 'a') + "\xC3\xA4\xC3\xA4";  // 41 characters
  const struct {
    std::string value;
    std::string shown;
  } cases[] = {
      {"", ""},
      {"1e300", "1e300"},
      {forty, forty},
      {forty + "7", forty + "..."},
      {std::string(100000, 'x'), std::string(40, 'x') + "..."},
      {umlauts, std::string(39, 'a') + "\xC3\xA4..."},
      {std::string("1x") + '\0' + "5", "1x\\x005"},
      {"a\nb\rc\x7F", "a\\x0Ab\\x0Dc\\x7F"},
  };
  for (const auto& c : cases) EXPECT_EQ(MessageExcerpt(c.value), c.shown) << c.value.size();
}

}  // namespace
}  // namespace orvane
