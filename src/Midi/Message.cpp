/*
 * Writes message bodies as text. `ShowBody` is a visitor with one overload for each voice and mode
 * alternative: bodies with fields go out as records through `showRecord`, and bodies without
 * fields as a bare name. `showsPrec` for a body writes "Voice " or "Mode ", then visits the inner
 * alternative at argument precedence, and parenthesises the whole result when the caller's
 * precedence requires it.
 */
#include "Midi/Message.hpp"

namespace Midi::Message {

namespace {

using Text::field;
using Text::showRecord;
using Text::Sink;

// Each body at the given precedence, as a record or a bare constructor name.
struct ShowBody {
  // Passed to `showRecord`, which decides from it whether a record gets parentheses.
  int precedence;
  Sink& sink;

  void operator()(const NoteOff& b) const {
    showRecord(precedence, "NoteOff", sink, field("pitch", b.pitch), field("velocity", b.velocity));
  }
  void operator()(const NoteOn& b) const {
    showRecord(precedence, "NoteOn", sink, field("pitch", b.pitch), field("velocity", b.velocity));
  }
  void operator()(const PolyAftertouch& b) const {
    showRecord(precedence, "PolyAftertouch", sink, field("pitch", b.pitch),
               field("pressure", b.pressure));
  }
  void operator()(const ProgramChange& b) const {
    showRecord(precedence, "ProgramChange", sink, field("program", b.program));
  }
  void operator()(const ControlChange& b) const {
    showRecord(precedence, "ControlChange", sink, field("controller", b.controller),
               field("value", b.value));
  }
  void operator()(const PitchBend& b) const {
    showRecord(precedence, "PitchBend", sink, field("bend", b.bend));
  }
  void operator()(const ChannelAftertouch& b) const {
    showRecord(precedence, "ChannelAftertouch", sink, field("pressure", b.pressure));
  }
  // A body without fields is a single word, so it needs no parentheses at any precedence.
  void operator()(const AllSoundOff&) const { sink.put("AllSoundOff"); }
  void operator()(const ResetAllControllers&) const { sink.put("ResetAllControllers"); }
  void operator()(const LocalControl& b) const {
    showRecord(precedence, "LocalControl", sink, field("on", b.on));
  }
  void operator()(const AllNotesOff&) const { sink.put("AllNotesOff"); }
  void operator()(const OmniOff&) const { sink.put("OmniOff"); }
  void operator()(const OmniOn&) const { sink.put("OmniOn"); }
  void operator()(const MonoOn& b) const {
    showRecord(precedence, "MonoOn", sink, field("channels", b.channels));
  }
  void operator()(const PolyOn&) const { sink.put("PolyOn"); }
};

}  // namespace

}  // namespace Midi::Message

// At precedence 11 or more the output is wrapped as "(Voice (...))", so it can stand as a
// constructor argument.
void Text::Show<Midi::Message::Body>::showsPrec(int precedence, const Midi::Message::Body& body,
                                                Sink& sink) {
  using namespace Midi::Message;
  showParen(precedence >= 11, sink, [&] {
    // Index 0 is `Voice`, the first alternative of `Body`; any other index is `Mode`.
    const bool voice = body.index() == 0;
    sink.put(voice ? "Voice " : "Mode ");
    // Precedence 11 makes the inner records parenthesised, "Voice (NoteOn {...})", while bare
    // names stay unwrapped, "Mode AllNotesOff".
    const ShowBody inner{11, sink};
    if (voice)
      std::visit(inner, std::get<Voice>(body));
    else
      std::visit(inner, std::get<Mode>(body));
  });
}
