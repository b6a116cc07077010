#pragma once
// The list text form "[a,b]" for lazy lists; an endless list can be shown up to a sink's limit.

#include "Lazy/List.hpp"
#include "Text/Show.hpp"

namespace Text {

template <class X>
struct Show<Lazy::List<X>> {
  static void showsPrec(int, const Lazy::List<X>& items, Sink& sink) { showList(items, sink); }
};

}  // namespace Text
