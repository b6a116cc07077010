#pragma once
// The text form of a record as the changes that turn a named default into it:
// "velocity1 ^= 2 % 1 $ tremolo ^= (0 % 1,1 % 1) $ na", or just "na" for the default itself.

#include <string_view>

#include "Accessor/Field.hpp"
#include "Text/Show.hpp"

namespace Accessor {

// An accessor with the name under which changes through it are shown.
template <class Record, class Field>
struct Named {
  Named(std::string_view name, T<Record, Field> accessor) : name(name), accessor(accessor) {}
  std::string_view name;
  T<Record, Field> accessor;
};

// Each field that differs from the default's shows as "name ^= value $ " (the value at precedence
// 5), in the order given, followed by the default's name; the whole is in parentheses at any
// precedence above 0. A record equal to the default in every field shows as the bare name.
template <class Record, class... Fields>
void showChanges(int precedence, const Record& record, std::string_view defaultName,
                 const Record& deflt, Text::Sink& sink, const Named<Record, Fields>&... fields) {
  const auto differs = [&](const auto& field) {
    return !(field.accessor.get(record) == field.accessor.get(deflt));
  };
  if (!(differs(fields) || ...)) {
    sink.put(defaultName);
    return;
  }
  Text::showParen(precedence > 0, sink, [&] {
    const auto showChange = [&](const auto& field) {
      if (!differs(field)) return;
      sink.put(field.name);
      sink.put(" ^= ");
      Text::showsPrec(5, field.accessor.get(record), sink);
      sink.put(" $ ");
    };
    (showChange(fields), ...);
    sink.put(defaultName);
  });
}

}  // namespace Accessor
