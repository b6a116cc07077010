#pragma once
// Text forms of records in field syntax: "Name {first = x, second = y}", each field shown at
// precedence 0, the whole in parentheses from precedence 11 on.

#include <string_view>

#include "Text/Show.hpp"

namespace Text {

// One labelled field; refers to the value, so build it where it is shown.
template <class X>
struct Field {
  std::string_view name;
  const X& value;
};

template <class X>
Field<X> field(std::string_view name, const X& value) {
  return {name, value};
}

template <class... Xs>
void showRecord(int precedence, std::string_view constructor, Sink& sink,
                const Field<Xs>&... fields) {
  showParen(precedence >= 11, sink, [&] {
    sink.put(constructor);
    sink.put(" {");
    std::string_view separator;
    ((sink.put(separator), sink.put(fields.name), sink.put(" = "), showsPrec(0, fields.value, sink),
      separator = ", "),
     ...);
    sink.put('}');
  });
}

}  // namespace Text
