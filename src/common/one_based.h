// Arrays indexed the way the domain writes them: channels 1..MAXCHAN, lines
// 1..MAXROW, elements 1..MAXELM, and the few code tables that start at 0.
// Every subscript is checked; one outside the bounds is the run-time error
// "Subscript out of range".
//
// A container is either fixed (bounds in the type) or dynamic (bounds set by
// ReDim, empty until then); either way its bounds are inclusive, as written.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

#include "common/checked.h"

namespace orvane {

// Fixed array with inclusive bounds Lo..Hi.
template <class T, int Lo, int Hi>
class Array {
  static_assert(Hi >= Lo, "empty array");

 public:
  static constexpr int kLower = Lo;
  static constexpr int kUpper = Hi;

  T& operator[](int i) { return m_data[Slot(i)]; }
  const T& operator[](int i) const { return m_data[Slot(i)]; }

  static constexpr int Lower() { return Lo; }
  static constexpr int Upper() { return Hi; }
  static constexpr int Count() { return Hi - Lo + 1; }

  void Fill(const T& value) { m_data.fill(value); }
  // Sets the first n elements (Lo .. Lo + n - 1) to value.
  void FillFirst(int n, const T& value) {
    std::fill_n(m_data.begin(), static_cast<std::size_t>(std::clamp(n, 0, Count())), value);
  }

  // Iteration over every element, in index order.
  auto begin() { return m_data.begin(); }
  auto end() { return m_data.end(); }
  auto begin() const { return m_data.begin(); }
  auto end() const { return m_data.end(); }

  bool operator==(const Array&) const = default;

 private:
  static std::size_t Slot(int i) {
    if (i < Lo || i > Hi) RunTimeError(kSubscriptOutOfRange);
    return static_cast<std::size_t>(i - Lo);
  }
  std::array<T, Hi - Lo + 1> m_data{};
};

// 1-based fixed array of N elements.
template <class T, int N>
using Array1 = Array<T, 1, N>;

// Fixed two-dimensional array, subscripts (i, j) with inclusive bounds.
template <class T, int Lo1, int Hi1, int Lo2, int Hi2>
class Array2 {
 public:
  static constexpr int kRows = Hi1 - Lo1 + 1;
  static constexpr int kCols = Hi2 - Lo2 + 1;

  T& operator()(int i, int j) { return m_data[Slot(i, j)]; }
  const T& operator()(int i, int j) const { return m_data[Slot(i, j)]; }

  static constexpr int Lower1() { return Lo1; }
  static constexpr int Upper1() { return Hi1; }
  static constexpr int Lower2() { return Lo2; }
  static constexpr int Upper2() { return Hi2; }

  void Fill(const T& value) { m_data.fill(value); }
  // Sets the leading block of rows x cols elements (Lo1.., Lo2..) to value.
  void FillBlock(int rows, int cols, const T& value) {
    const auto n = static_cast<std::size_t>(std::clamp(cols, 0, kCols));
    for (int r = 0; r < std::clamp(rows, 0, kRows); ++r)
      std::fill_n(m_data.begin() + static_cast<std::ptrdiff_t>(r) * kCols, n, value);
  }

  bool operator==(const Array2&) const = default;

 private:
  static std::size_t Slot(int i, int j) {
    if (i < Lo1 || i > Hi1 || j < Lo2 || j > Hi2) RunTimeError(kSubscriptOutOfRange);
    return static_cast<std::size_t>(i - Lo1) * kCols + static_cast<std::size_t>(j - Lo2);
  }
  std::array<T, static_cast<std::size_t>(kRows) * kCols> m_data{};
};

// 1-based R x C matrix.
template <class T, int R, int C>
using Matrix1 = Array2<T, 1, R, 1, C>;

// Resizable array: empty until ReDim gives it bounds.
template <class T>
class Dynamic {
 public:
  // Discards the contents; elements are value-initialised.
  void ReDim(int lo, int hi) {
    if (hi < lo - 1) RunTimeError(kSubscriptOutOfRange);
    m_lo = lo;
    m_data.assign(static_cast<std::size_t>(hi - lo + 1), T{});
  }
  void ReDim(int hi) { ReDim(1, hi); }
  // Keeps the elements that stay within the new bounds.
  void ReDimPreserve(int hi) {
    if (hi < m_lo - 1) RunTimeError(kSubscriptOutOfRange);
    m_data.resize(static_cast<std::size_t>(hi - m_lo + 1), T{});
  }
  // Frees the elements, as a new array holds none.
  void Erase() {
    std::vector<T>().swap(m_data);
    m_lo = 1;
  }

  bool Empty() const { return m_data.empty(); }
  int Lower() const { return m_lo; }
  int Upper() const { return m_lo + static_cast<int>(m_data.size()) - 1; }
  int Count() const { return static_cast<int>(m_data.size()); }

  T& operator[](int i) { return m_data[Slot(i)]; }
  const T& operator[](int i) const { return m_data[Slot(i)]; }

  auto begin() { return m_data.begin(); }
  auto end() { return m_data.end(); }
  auto begin() const { return m_data.begin(); }
  auto end() const { return m_data.end(); }

  bool operator==(const Dynamic&) const = default;

 private:
  std::size_t Slot(int i) const {
    if (i < m_lo || i > Upper()) RunTimeError(kSubscriptOutOfRange);
    return static_cast<std::size_t>(i - m_lo);
  }
  int m_lo = 1;
  std::vector<T> m_data;
};

// Resizable two-dimensional array with 1-based subscripts (i, j).
template <class T>
class Dynamic2 {
 public:
  void ReDim(int rows, int cols) {
    if (rows < 0 || cols < 0) RunTimeError(kSubscriptOutOfRange);
    m_rows = rows;
    m_cols = cols;
    m_data.assign(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols), T{});
  }
  // Frees the elements, as a new array holds none.
  void Erase() {
    std::vector<T>().swap(m_data);
    m_rows = m_cols = 0;
  }

  bool Empty() const { return m_data.empty(); }
  int Rows() const { return m_rows; }
  int Cols() const { return m_cols; }

  T& operator()(int i, int j) { return m_data[Slot(i, j)]; }
  const T& operator()(int i, int j) const { return m_data[Slot(i, j)]; }

  bool operator==(const Dynamic2&) const = default;

 private:
  std::size_t Slot(int i, int j) const {
    if (i < 1 || i > m_rows || j < 1 || j > m_cols) RunTimeError(kSubscriptOutOfRange);
    return static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(m_cols) +
           static_cast<std::size_t>(j - 1);
  }
  int m_rows = 0;
  int m_cols = 0;
  std::vector<T> m_data;
};

// Resizable three-dimensional array with 1-based subscripts (i, j, k).
template <class T>
class Dynamic3 {
 public:
  void ReDim(int n1, int n2, int n3) {
    if (n1 < 0 || n2 < 0 || n3 < 0) RunTimeError(kSubscriptOutOfRange);
    m_n1 = n1;
    m_n2 = n2;
    m_n3 = n3;
    m_data.assign(
        static_cast<std::size_t>(n1) * static_cast<std::size_t>(n2) * static_cast<std::size_t>(n3),
        T{});
  }
  // Frees the elements, as a new array holds none.
  void Erase() {
    std::vector<T>().swap(m_data);
    m_n1 = m_n2 = m_n3 = 0;
  }

  bool Empty() const { return m_data.empty(); }
  int Upper1() const { return m_n1; }
  int Upper2() const { return m_n2; }
  int Upper3() const { return m_n3; }

  T& operator()(int i, int j, int k) { return m_data[Slot(i, j, k)]; }
  const T& operator()(int i, int j, int k) const { return m_data[Slot(i, j, k)]; }

  bool operator==(const Dynamic3&) const = default;

 private:
  std::size_t Slot(int i, int j, int k) const {
    if (i < 1 || i > m_n1 || j < 1 || j > m_n2 || k < 1 || k > m_n3)
      RunTimeError(kSubscriptOutOfRange);
    return (static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(m_n2) +
            static_cast<std::size_t>(j - 1)) *
               static_cast<std::size_t>(m_n3) +
           static_cast<std::size_t>(k - 1);
  }
  int m_n1 = 0;
  int m_n2 = 0;
  int m_n3 = 0;
  std::vector<T> m_data;
};

}  // namespace orvane
