// A 1-based view of a caller's array, for numerical routines that take
// "an array of points" or "an array of coefficients" of whatever length the
// caller holds: a fixed Array1, a Dynamic dimensioned from 1, or one row of
// a matrix given by its first element and length. Every subscript is checked
// against the caller's length, so a routine can never read or write past the
// caller's array ("Subscript out of range").
#pragma once

#include <type_traits>

#include "common/checked.h"
#include "common/one_based.h"

namespace orvane {

template <class T>
class View1 {
  using Elem = std::remove_const_t<T>;

 public:
  // count elements from first; first[0] is element 1.
  View1(T* first, int count) : m_first(first), m_count(count < 0 ? 0 : count) {
    if (count < 0 || (count > 0 && first == nullptr)) RunTimeError(kSubscriptOutOfRange);
  }

  template <int N>
  View1(Array<Elem, 1, N>& a) : View1(&a[1], N) {}
  template <int N>
  requires std::is_const_v<T> View1(const Array<Elem, 1, N>& a) : View1(&a[1], N) {}

  // A dynamic array must start at 1; an empty one gives an empty view.
  View1(Dynamic<Elem>& d) : View1(First(d), d.Count()) {}
  View1(const Dynamic<Elem>& d) requires std::is_const_v<T> : View1(First(d), d.Count()) {}

  // A writable view passes where a read-only one is asked for.
  template <class U>
  requires(std::is_const_v<T>&& std::is_same_v<U, Elem>) View1(const View1<U>& v)
      : View1(v.Data(), v.Count()) {}

  T& operator[](int i) const {
    if (i < 1 || i > m_count) RunTimeError(kSubscriptOutOfRange);
    return m_first[i - 1];
  }

  int Count() const { return m_count; }
  T* Data() const { return m_first; }

 private:
  template <class D>
  static T* First(D& d) {
    if (d.Empty()) return nullptr;
    if (d.Lower() != 1) RunTimeError(kSubscriptOutOfRange);
    return &d[1];
  }

  T* m_first;
  int m_count;
};

}  // namespace orvane
