/*
 * Reports an out-of-range value by building both bounds as records inside parentheses, then
 * stopping the program with the kind's name and the value.
 */
#include "Midi/Ranged.hpp"

#include <string>

#include "Support/Fatal.hpp"

namespace Midi {

void outsideRange(std::string_view name, std::string_view field, std::int64_t value,
                  std::int32_t minimum, std::int32_t maximum) {
  Text::Sink bounds;
  bounds.put('(');
  // Each bound is shown at precedence 0, so it gets no parentheses of its own.
  Text::showRecord(0, name, bounds, Text::field(field, minimum));
  bounds.put(',');
  Text::showRecord(0, name, bounds, Text::field(field, maximum));
  bounds.put(')');
  Support::fatal(std::string(name) + ": value " + std::to_string(value) + " outside range " +
                 std::move(bounds).text());
}

}  // namespace Midi
