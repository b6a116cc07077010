#pragma once
// How long things last, for generic code that does not know what they are.
//
// `Medium::Temporal::C<X>` is specialised by element types (a note, a rest) and by whole media
// (the trees); `Medium::Temporal::Control<X>` by control types that may change the time scale of
// the subtree below them (a tempo change). Specialise them with static member functions:
//
//   template <> struct Medium::Temporal::C<MyElement> {
//     static Medium::Temporal::Duration dur(const MyElement&);            // how long it lasts
//     static MyElement none(const Medium::Temporal::Duration&);           // silence of that length
//   };
//   template <> struct Medium::Temporal::Control<MyControl> {
//     static Duration controlDur(const MyControl&, const Duration& inside);     // length outside
//     static Duration anticontrolDur(const MyControl&, const Duration& outside);  // length inside
//   };
//
// Laws: dur(none(d)) == d; anticontrolDur(c, controlDur(c, d)) == d and the converse wherever both
// are defined; a control that leaves time alone maps every duration to itself both ways.
// Call the operations through the objects below (`Medium::Temporal::dur(x)`), always qualified.

#include "Tunabel/Basic/Duration.hpp"

namespace Medium::Temporal {

using Duration = Tunabel::Basic::Duration::T;

template <class X>
struct C;  // dur, none

template <class X>
concept IsC = requires(const X& x, const Duration& d) {
  { C<X>::dur(x) } -> std::convertible_to<Duration>;
  { C<X>::none(d) } -> std::convertible_to<X>;
};

template <class X>
struct Control;  // controlDur, anticontrolDur

template <class X>
concept IsControl = requires(const X& control, const Duration& d) {
  { Control<X>::controlDur(control, d) } -> std::convertible_to<Duration>;
  { Control<X>::anticontrolDur(control, d) } -> std::convertible_to<Duration>;
};

namespace Detail {

struct Dur {
  template <IsC X>
  Duration operator()(const X& x) const {
    return C<X>::dur(x);
  }
};

template <IsC X>
struct None {
  X operator()(const Duration& d) const { return C<X>::none(d); }
};

struct ControlDur {
  template <IsControl X>
  Duration operator()(const X& control, const Duration& inside) const {
    return Control<X>::controlDur(control, inside);
  }
};

struct AnticontrolDur {
  template <IsControl X>
  Duration operator()(const X& control, const Duration& outside) const {
    return Control<X>::anticontrolDur(control, outside);
  }
};

}  // namespace Detail

inline constexpr Detail::Dur dur{};
// `none<X>(d)`: the value of type X that lasts d and carries nothing audible.
template <IsC X>
inline constexpr Detail::None<X> none{};
inline constexpr Detail::ControlDur controlDur{};
inline constexpr Detail::AnticontrolDur anticontrolDur{};

}  // namespace Medium::Temporal
