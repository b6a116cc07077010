#pragma once
// The type with one value and no content, for parameters that carry nothing (melody notes without
// attributes). All its values are equal; its text form is "()".

#include <compare>

#include "Text/Show.hpp"

namespace Support {

struct Unit {
  friend auto operator<=>(const Unit&, const Unit&) = default;
};

}  // namespace Support

template <>
struct Text::Show<Support::Unit> {
  static void showsPrec(int, const Support::Unit&, Sink& sink) { sink.put("()"); }
};
