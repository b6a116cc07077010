#pragma once
// Machine integers behind a range guard, one type per kind of number (a MIDI key, a channel, a
// tempo, ...). Building one outside its inclusive bounds stops the program with the kind's name,
// ": value ", the value, " outside range " and both bounds in record form:
//   "Pitch: value 130 outside range (Pitch {fromPitch = 0},Pitch {fromPitch = 127})".
// Values compare as their integers and show as the record "Pitch {fromPitch = 60}".

#include <compare>
#include <cstdint>
#include <optional>
#include <string_view>

#include "Text/Record.hpp"
#include "Text/Show.hpp"

namespace Midi {

// Throws the range failure of a kind of number.
[[noreturn]] void outsideRange(std::string_view name, std::string_view field, std::int64_t value,
                               std::int32_t minimum, std::int32_t maximum);

// `Tag` gives the kind's `name`, its record `field` and the bounds `minimum` and `maximum`.
template <class Tag>
class Ranged {
 public:
  static constexpr std::int32_t minimum = Tag::minimum;
  static constexpr std::int32_t maximum = Tag::maximum;

  explicit Ranged(std::int64_t value) : value_(static_cast<std::int32_t>(checked(value))) {}

  // The value, or none outside the bounds, for callers that take another way there.
  static std::optional<Ranged> ifInRange(std::int64_t value) {
    if (!holds(value)) return std::nullopt;
    return Ranged(value);
  }

  std::int32_t value() const { return value_; }
  friend auto operator<=>(const Ranged&, const Ranged&) = default;

 private:
  static bool holds(std::int64_t value) { return value >= minimum && value <= maximum; }
  static std::int64_t checked(std::int64_t value) {
    if (!holds(value)) outsideRange(Tag::name, Tag::field, value, minimum, maximum);
    return value;
  }

  std::int32_t value_;
};

}  // namespace Midi

template <class Tag>
struct Text::Show<Midi::Ranged<Tag>> {
  static void showsPrec(int precedence, const Midi::Ranged<Tag>& x, Sink& sink) {
    const std::int32_t value = x.value();
    showRecord(precedence, Tag::name, sink, field(Tag::field, value));
  }
};
