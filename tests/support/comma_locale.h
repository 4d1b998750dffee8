// A comma-decimal locale for the tests that prove numbers never follow the
// locale. The windows' toolkit adopts the environment's locale, and with it
// the C library's decimal comma; every number the program reads or writes
// must come out the same under it.
//
// The locale is generated from the Debian package "locales" with
//   localedef -i de_DE -f UTF-8 de_DE.UTF-8
// (scripts/test does so when it is missing). A test that cannot get it
// fails: it never passes without having run under the comma.
#pragma once

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>

namespace orvane::test {

inline constexpr const char* kCommaLocale = "de_DE.UTF-8";

// Whether the C library's numbers use a decimal comma now.
inline bool DecimalCommaActive() {
  const std::lconv* c = std::localeconv();
  return c && c->decimal_point && std::strcmp(c->decimal_point, ",") == 0;
}

// Switches every category of the C library's locale to name and checks its
// decimal comma; the failure text says how to get the locale.
inline ::testing::AssertionResult SwitchToCommaLocale(const char* name = kCommaLocale) {
  if (!std::setlocale(LC_ALL, name))
    return ::testing::AssertionFailure()
           << "the locale " << name
           << " is not available; generate it with: localedef -i de_DE -f UTF-8 de_DE.UTF-8";
  if (!DecimalCommaActive())
    return ::testing::AssertionFailure() << "the locale " << name << " has the decimal point \""
                                         << std::localeconv()->decimal_point << "\", not a comma";
  return ::testing::AssertionSuccess();
}

// The comma locale for the life of the scope, the previous locale after it.
// Use ASSERT_TRUE(locale.Ok()) at the start of the test.
class CommaLocaleScope {
 public:
  CommaLocaleScope() {
    const char* current = std::setlocale(LC_ALL, nullptr);
    m_previous = current ? current : "C";
    m_ok = SwitchToCommaLocale();
  }
  ~CommaLocaleScope() { std::setlocale(LC_ALL, m_previous.c_str()); }
  CommaLocaleScope(const CommaLocaleScope&) = delete;
  CommaLocaleScope& operator=(const CommaLocaleScope&) = delete;

  const ::testing::AssertionResult& Ok() const { return m_ok; }

 private:
  std::string m_previous;
  ::testing::AssertionResult m_ok = ::testing::AssertionSuccess();
};

}  // namespace orvane::test
