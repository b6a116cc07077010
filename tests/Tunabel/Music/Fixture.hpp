#pragma once
// Music over whole-number notes for the music tests, and helpers to look into it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "Lazy/List.hpp"
#include "Support/Fatal.hpp"
#include "Testing/Poisoned.hpp"
#include "Tunabel/Music.hpp"

namespace MusicTest {

namespace D = Tunabel::Basic::Duration;
namespace M = Tunabel::Music;
namespace L = Medium::Controlled::List;
using Music = M::T<int>;

inline Music note(const D::T& d, int pitch) {
  return M::atom<int>(d, pitch);
}

inline Music rest(const D::T& d) {
  return M::rest<int>(d);
}

using Testing::poisoned;

// The children of a Serial or Parallel node (the first `limit` of them).
template <class Note>
std::vector<M::T<Note>> children(const M::T<Note>& m, std::size_t limit = SIZE_MAX) {
  const auto* serial = std::get_if<L::SerialNode<M::Control, M::Primitive<Note>>>(&m.node());
  const auto* parallel = std::get_if<L::ParallelNode<M::Control, M::Primitive<Note>>>(&m.node());
  if (!serial && !parallel) Support::fatal("not a composition");
  return Lazy::toVector(Lazy::take(limit, serial ? serial->children : parallel->children));
}

// Whether two handles share one node.
template <class Note>
bool same(const M::T<Note>& a, const M::T<Note>& b) {
  return &a.node() == &b.node();
}

}  // namespace MusicTest
