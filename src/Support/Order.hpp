#pragma once
// Maximum and minimum with the system's tie rule: of two equal values the maximum is the second
// argument and the minimum the first (std::max returns the first on ties).

namespace Support {

template <class T>
const T& maximum(const T& a, const T& b) {
  return a <= b ? b : a;
}

template <class T>
const T& minimum(const T& a, const T& b) {
  return a <= b ? a : b;
}

}  // namespace Support
