#include "Ratio/Rational.hpp"

#include <cmath>
#include <limits>
#include <utility>

#include "Support/Fatal.hpp"

namespace Ratio {

// Taken by value: the temporaries most callers pass are moved in, not copied.
Rational::Rational(Integer numerator, Integer denominator) {
  if (sgn(denominator) == 0) Support::fatal("Ratio.%: zero denominator");
  q_.get_num() = std::move(numerator);
  q_.get_den() = std::move(denominator);
  q_.canonicalize();
}

Rational operator/(const Rational& a, const Rational& b) {
  if (b.sign() == 0) Support::fatal("Ratio.%: zero denominator");
  return Rational(mpq_class(a.q_ / b.q_));
}

Rational abs(const Rational& x) {
  return x.sign() < 0 ? -x : x;
}

Rational signum(const Rational& x) {
  return Rational(x.sign());
}

Rational recip(const Rational& x) {
  return Rational(1) / x;
}

namespace {

// |n|/d rounded to nearest-even as q * 2^e with q < 2^precision (q may reach 2^precision after
// rounding up, which is still exact in the target type). Exponents below `minExponent` are clamped,
// which makes the result subnormal with the right rounding.
template <class F>
F roundQuotient(const Integer& n, const Integer& d) {
  constexpr int precision = std::numeric_limits<F>::digits;
  constexpr long minExponent = std::numeric_limits<F>::min_exponent - 1 - (precision - 1);
  const int s = sgn(n);
  if (s == 0) return F(0);
  const Integer a = abs(n);
  long e = static_cast<long>(mpz_sizeinbase(a.get_mpz_t(), 2)) -
           static_cast<long>(mpz_sizeinbase(d.get_mpz_t(), 2)) - precision;
  // A very large exponent overflows to infinity anyway; keep the shifts small.
  constexpr long maxExponent = std::numeric_limits<F>::max_exponent;
  if (e > maxExponent)
    return s < 0 ? -std::numeric_limits<F>::infinity() : std::numeric_limits<F>::infinity();
  Integer q, r, num, den;
  for (;;) {
    if (e < minExponent) e = minExponent;
    num = a;
    den = d;
    if (e < 0)
      mpz_mul_2exp(num.get_mpz_t(), num.get_mpz_t(), static_cast<mp_bitcnt_t>(-e));
    else
      mpz_mul_2exp(den.get_mpz_t(), den.get_mpz_t(), static_cast<mp_bitcnt_t>(e));
    mpz_fdiv_qr(q.get_mpz_t(), r.get_mpz_t(), num.get_mpz_t(), den.get_mpz_t());
    if (mpz_sizeinbase(q.get_mpz_t(), 2) <= static_cast<std::size_t>(precision) || sgn(q) == 0)
      break;
    ++e;
  }
  const int half = cmp(Integer(r * 2), den);
  if (half > 0 || (half == 0 && mpz_odd_p(q.get_mpz_t()))) ++q;
  const F magnitude = std::ldexp(static_cast<F>(q.get_d()), static_cast<int>(e));
  return s < 0 ? -magnitude : magnitude;
}

}  // namespace

template <>
float Rational::to<float>() const {
  return roundQuotient<float>(numerator(), denominator());
}

template <>
double Rational::to<double>() const {
  return roundQuotient<double>(numerator(), denominator());
}

std::pair<Integer, Integer> divMod(const Integer& a, const Integer& b) {
  if (sgn(b) == 0) Support::fatal("divide by zero");
  std::pair<Integer, Integer> qr;
  mpz_fdiv_qr(qr.first.get_mpz_t(), qr.second.get_mpz_t(), a.get_mpz_t(), b.get_mpz_t());
  return qr;
}

Integer mod(const Integer& a, const Integer& b) {
  if (sgn(b) == 0) Support::fatal("divide by zero");
  Integer r;
  mpz_fdiv_r(r.get_mpz_t(), a.get_mpz_t(), b.get_mpz_t());
  return r;
}

Integer gcd(const Integer& a, const Integer& b) {
  Integer g;
  mpz_gcd(g.get_mpz_t(), a.get_mpz_t(), b.get_mpz_t());
  return g;
}

Integer lcm(const Integer& a, const Integer& b) {
  if (sgn(a) == 0 || sgn(b) == 0) return Integer(0);
  Integer l = abs(Integer(Integer(a / gcd(a, b)) * b));
  return l;
}

}  // namespace Ratio
