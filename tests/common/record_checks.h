// Checks over whole arrays of a record, and the table of member checks the
// initialiser tests share: each entry names a member and says what it must
// hold after the initialiser; an entry whose name ends in " kept" expects
// the value the record held before.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "common/one_based.h"

namespace orvane::test {

// True when every element of a fixed array equals v.
template <class A, class T>
bool All(const A& a, const T& v) {
  for (const auto& x : a)
    if (!(x == v)) return false;
  return true;
}

template <class T, int Lo1, int Hi1, int Lo2, int Hi2>
bool All(const Array2<T, Lo1, Hi1, Lo2, Hi2>& a, const T& v) {
  for (int i = Lo1; i <= Hi1; ++i)
    for (int j = Lo2; j <= Hi2; ++j)
      if (!(a(i, j) == v)) return false;
  return true;
}

// Every row of column c of a fixed matrix equals v.
template <class T, int Lo1, int Hi1, int Lo2, int Hi2>
bool Column(const Array2<T, Lo1, Hi1, Lo2, Hi2>& a, int c, const T& v) {
  for (int i = Lo1; i <= Hi1; ++i)
    if (!(a(i, c) == v)) return false;
  return true;
}

// A dynamic matrix dimensioned rows x cols and filled with v.
template <class T>
bool Dimensioned(const Dynamic2<T>& a, int rows, int cols, const T& v) {
  if (a.Rows() != rows || a.Cols() != cols) return false;
  for (int i = 1; i <= rows; ++i)
    for (int j = 1; j <= cols; ++j)
      if (!(a(i, j) == v)) return false;
  return true;
}

template <class T>
bool Dimensioned(const Dynamic3<T>& a, int n1, int n2, int n3, const T& v) {
  if (a.Upper1() != n1 || a.Upper2() != n2 || a.Upper3() != n3) return false;
  for (int i = 1; i <= n1; ++i)
    for (int j = 1; j <= n2; ++j)
      for (int k = 1; k <= n3; ++k)
        if (!(a(i, j, k) == v)) return false;
  return true;
}

template <class Record>
struct MemberCheck {
  const char* member;
  std::function<bool(const Record&)> holds;
};

inline bool IsKept(const char* member) { return std::string(member).ends_with(" kept"); }

// Checks the table on the record before and after an initialiser. Before,
// every member that is not kept must fail its check, or the filled record
// left it at its initial value and a missing reset would pass unnoticed.
template <class Record, std::size_t N>
void ExpectMembers(const MemberCheck<Record> (&table)[N], const Record& before,
                   const Record& after) {
  for (const auto& check : table) {
    EXPECT_EQ(check.holds(before), IsKept(check.member)) << "filled record: " << check.member;
    EXPECT_TRUE(check.holds(after)) << check.member;
  }
}

}  // namespace orvane::test
