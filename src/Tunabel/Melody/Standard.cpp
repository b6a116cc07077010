/*
 * Defines the default note attributes and their text form. A record is shown through the
 * velocity1, vibrato and tremolo accessors as its changes relative to na.
 */
#include "Tunabel/Melody/Standard.hpp"

#include "Accessor/Show.hpp"

namespace Tunabel::Melody::Standard {

const NoteAttributes& na() {
  // Velocity 1, vibrato and tremolo (0, 0). Changing this value also changes how every record is
  // shown.
  static const NoteAttributes value{1, {0, 0}, {0, 0}};
  return value;
}

}  // namespace Tunabel::Melody::Standard

void Text::Show<Tunabel::Melody::Standard::NoteAttributes>::showsPrec(
    int precedence, const Tunabel::Melody::Standard::NoteAttributes& attributes, Sink& sink) {
  using namespace Tunabel::Melody::Standard;
  Accessor::showChanges(
      precedence, attributes, "na", na(), sink, Accessor::Named("velocity1", velocity1()),
      Accessor::Named("vibrato", vibrato()), Accessor::Named("tremolo", tremolo()));
}
