/*
 * Checks at compile time which types the Temporal traits accept, a tree counting only when its
 * elements and any controls do, and that the free functions reach the fixture's specialisations.
 */
#include "Medium/Temporal.hpp"

#include <gtest/gtest.h>

#include "Medium/Fixture.hpp"

namespace {

using namespace MediumTest;

// The trees last only when their elements (and controls) do.
static_assert(Medium::Temporal::IsC<Span>);
static_assert(Medium::Temporal::IsControl<Speed>);
static_assert(Medium::Temporal::IsC<Timed>);
static_assert(Medium::Temporal::IsC<PlainTimed>);
static_assert(!Medium::Temporal::IsC<Ints>);
static_assert(!Medium::Temporal::IsC<PlainInts>);
// Span elements alone are not enough while the controls are ints.
static_assert(!Medium::Temporal::IsC<Medium::Controlled::List::T<int, Span>>);

TEST(Temporal, TheObjectsReachTheTraits) {
  EXPECT_EQ(Medium::Temporal::controlDur(Speed{2}, frac(1, 2)), frac(1, 4));
  EXPECT_EQ(Medium::Temporal::anticontrolDur(Speed{2}, frac(1, 4)), frac(1, 2));
  EXPECT_EQ(Medium::Temporal::dur(Medium::Temporal::none<Span>(frac(7, 32))), frac(7, 32));
}

}  // namespace
