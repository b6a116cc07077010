#include "Ratio/Rational.hpp"

#include <bit>
#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>

#include "Support/Fatal.hpp"

namespace Ratio {

static_assert(sizeof(long) == sizeof(std::int64_t) && GMP_NUMB_BITS == 64,
              "a machine word must be a GMP limb and a long");

namespace {

std::uint64_t magnitude(std::int64_t n) {
  return n < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
}

// Binary (Stein's) algorithm: shifts and subtractions, no division. gcd(0, m) = m.
std::uint64_t gcd64(std::uint64_t a, std::uint64_t b) {
  if (a == 0) return b;
  if (b == 0) return a;
  const int shift = std::countr_zero(a | b);
  a >>= std::countr_zero(a);
  do {
    b >>= std::countr_zero(b);
    if (a > b) std::swap(a, b);
    b -= a;
  } while (b != 0);
  return a << shift;
}

std::int64_t gcd64(std::int64_t a, std::int64_t b) {
  return static_cast<std::int64_t>(gcd64(magnitude(a), magnitude(b)));
}

// Whether a GMP integer lies within ±(2^63 - 1), and within ±(2^31 - 1).
bool fits63(const Integer& z) {
  return mpz_sizeinbase(z.get_mpz_t(), 2) <= 63;
}
bool fits31(const Integer& z) {
  return mpz_sizeinbase(z.get_mpz_t(), 2) <= 31;
}

}  // namespace

struct Large {
  // A fraction as a read-only GMP fraction; a small one borrows its two words as limbs, so making
  // a view never allocates. Valid while the fraction lives.
  class View {
   public:
    explicit View(const Rational& x) {
      if (x.isLarge()) {
        q_ = x.large().get_mpq_t();
        return;
      }
      limbs_[0] = magnitude(x.num());
      limbs_[1] = static_cast<mp_limb_t>(x.den());
      mpz_roinit_n(mpq_numref(own_), &limbs_[0], x.num() < 0 ? -1 : x.num() > 0 ? 1 : 0);
      mpz_roinit_n(mpq_denref(own_), &limbs_[1], 1);
      q_ = own_;
    }
    View(const View&) = delete;
    View& operator=(const View&) = delete;
    operator mpq_srcptr() const { return q_; }  // NOLINT: used where GMP takes a fraction

   private:
    mp_limb_t limbs_[2];
    mpq_t own_;
    mpq_srcptr q_;
  };

  // A fraction in lowest terms as a value: in a word when it fits, else kept on the heap.
  static Rational adopt(std::unique_ptr<mpq_class> q) {
    Rational r;
    if (fits31(q->get_num()) && fits31(q->get_den()))
      r.bits_ = Rational::small(mpz_get_si(q->get_num_mpz_t()), mpz_get_si(q->get_den_mpz_t()));
    else
      r.bits_ = reinterpret_cast<std::uint64_t>(q.release());
    return r;
  }

  template <void (*operation)(mpq_ptr, mpq_srcptr, mpq_srcptr)>
  static Rational apply(const Rational& a, const Rational& b) {
    auto q = std::make_unique<mpq_class>();
    operation(q->get_mpq_t(), View(a), View(b));
    return adopt(std::move(q));
  }

  static bool small(const Rational& a, const Rational& b) { return !a.isLarge() && !b.isLarge(); }

  // a/b + c/d in lowest terms, all parts within ±(2^31 - 1): only a factor of g = gcd(b, d) can
  // cancel, and only one that also divides the new numerator. No step leaves 63 bits.
  static Rational sum(std::int64_t a, std::int64_t b, std::int64_t c, std::int64_t d) {
    const std::int64_t g = gcd64(b, d);
    if (g == 1) return Rational::fromWords(a * d + c * b, b * d);
    const std::int64_t bg = b / g;
    const std::int64_t t = a * (d / g) + c * bg;
    const std::int64_t h = gcd64(t, g);
    return Rational::fromWords(t / h, bg * (d / h));
  }

  // a/b * c/d in lowest terms, with d > 0: cancel across first, then nothing else can cancel.
  static Rational product(std::int64_t a, std::int64_t b, std::int64_t c, std::int64_t d) {
    if (a == 0 || c == 0) return Rational();
    const std::int64_t g1 = gcd64(a, d), g2 = gcd64(c, b);
    return Rational::fromWords((a / g1) * (c / g2), (b / g2) * (d / g1));
  }
};

Rational Rational::beyondWord(std::int64_t n, std::int64_t d) {
  auto q = std::make_unique<mpq_class>();
  mpz_set_si(mpq_numref(q->get_mpq_t()), n);
  mpz_set_si(mpq_denref(q->get_mpq_t()), d);
  Rational r;
  r.bits_ = reinterpret_cast<std::uint64_t>(q.release());
  return r;
}

Rational::Rational(const Integer& n) {
  if (fits63(n))
    *this = fromWords(mpz_get_si(n.get_mpz_t()), 1);
  else
    *this = Large::adopt(std::make_unique<mpq_class>(n));
}

// Taken by value: the temporaries most callers pass are moved in, not copied.
Rational::Rational(Integer numerator, Integer denominator) {
  if (sgn(denominator) == 0) Support::fatal("Ratio.%: zero denominator");
  if (fits63(numerator) && fits63(denominator)) {
    *this = reduced(mpz_get_si(numerator.get_mpz_t()), mpz_get_si(denominator.get_mpz_t()));
    return;
  }
  auto q = std::make_unique<mpq_class>();
  q->get_num() = std::move(numerator);
  q->get_den() = std::move(denominator);
  q->canonicalize();
  *this = Large::adopt(std::move(q));
}

Rational Rational::reduced(std::int64_t n, std::int64_t d) {
  if (d == 0) Support::fatal("Ratio.%: zero denominator");
  if (d < 0) {
    n = -n;
    d = -d;
  }
  const std::int64_t g = gcd64(n, d);
  return Rational::fromWords(n / g, d / g);
}

std::uint64_t Rational::copy(const mpq_class& q) {
  return reinterpret_cast<std::uint64_t>(new mpq_class(q));
}

bool Rational::equalLarge(const Rational& a, const Rational& b) {
  return mpq_equal(a.large().get_mpq_t(), b.large().get_mpq_t()) != 0;
}

std::strong_ordering Rational::compareLarge(const Rational& a, const Rational& b) {
  const int c = mpq_cmp(Large::View(a), Large::View(b));
  return c < 0   ? std::strong_ordering::less
         : c > 0 ? std::strong_ordering::greater
                 : std::strong_ordering::equal;
}

Integer Rational::numerator() const {
  return isLarge() ? large().get_num() : Integer(num());
}

Integer Rational::denominator() const {
  return isLarge() ? large().get_den() : Integer(den());
}

int Rational::sign() const {
  if (isLarge()) return sgn(large());
  return num() < 0 ? -1 : num() > 0 ? 1 : 0;
}

Rational operator+(const Rational& a, const Rational& b) {
  if (Large::small(a, b)) return Large::sum(a.num(), a.den(), b.num(), b.den());
  return Large::apply<mpq_add>(a, b);
}

Rational operator-(const Rational& a, const Rational& b) {
  if (Large::small(a, b)) return Large::sum(a.num(), a.den(), -b.num(), b.den());
  return Large::apply<mpq_sub>(a, b);
}

Rational operator*(const Rational& a, const Rational& b) {
  if (Large::small(a, b)) return Large::product(a.num(), a.den(), b.num(), b.den());
  return Large::apply<mpq_mul>(a, b);
}

Rational operator/(const Rational& a, const Rational& b) {
  if (b.sign() == 0) Support::fatal("Ratio.%: zero denominator");
  if (Large::small(a, b)) {
    // Multiplying by d/c, with the sign moved to the numerator.
    const bool negative = b.num() < 0;
    return Large::product(a.num(), a.den(), negative ? -b.den() : b.den(),
                          negative ? -b.num() : b.num());
  }
  return Large::apply<mpq_div>(a, b);
}

Rational Rational::operator-() const {
  if (!isLarge()) {
    Rational r;
    r.bits_ = small(-num(), den());
    return r;
  }
  // The magnitude is unchanged, so the result is large as well.
  Rational r(*this);
  mpq_neg(r.large().get_mpq_t(), r.large().get_mpq_t());
  return r;
}

Rational abs(const Rational& x) {
  return x.sign() < 0 ? -x : x;
}

std::optional<std::int64_t> Rational::largeWord() const {
  const mpq_class& q = large();
  if (mpz_cmp_ui(q.get_den_mpz_t(), 1) != 0 || !mpz_fits_slong_p(q.get_num_mpz_t()))
    return std::nullopt;
  const long n = mpz_get_si(q.get_num_mpz_t());
  if (n < -limit) return std::nullopt;  // -2^63 is outside the range
  return n;
}

Rational floor(const Rational& x) {
  if (!x.isLarge()) {
    // Division truncates toward zero; a negative non-whole quotient is one above the floor.
    const std::int64_t q = x.num() / x.den();
    return Rational(x.num() % x.den() < 0 ? q - 1 : q);
  }
  Integer q;
  mpz_fdiv_q(q.get_mpz_t(), x.large().get_num_mpz_t(), x.large().get_den_mpz_t());
  return Rational(q);
}

Rational signum(const Rational& x) {
  return Rational(x.sign());
}

Rational recip(const Rational& x) {
  return Rational(1) / x;
}

void showFraction(int precedence, const Rational& x, Text::Sink& sink) {
  Text::showParen(precedence >= 8, sink, [&] {
    if (x.isLarge()) {
      Text::showInteger(8, x.large().get_num(), sink);
      sink.put(" % ");
      Text::showInteger(8, x.large().get_den(), sink);
    } else {
      Text::showsPrec(8, x.num(), sink);
      sink.put(" % ");
      Text::showsPrec(8, x.den(), sink);
    }
  });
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

__extension__ using Wide = unsigned __int128;

// n/d for machine words (|n|, d < 2^63) rounded to nearest-even. The result is a normal number
// far from overflow, so only the significand needs rounding.
template <class F>
F roundWords(std::int64_t n, std::int64_t d) {
  constexpr int precision = std::numeric_limits<F>::digits;
  constexpr std::uint64_t exact = std::uint64_t{1} << precision;
  const std::uint64_t a = magnitude(n);
  const auto b = static_cast<std::uint64_t>(d);
  if (a == 0) return F(0);
  // Both operands are exact in F, and IEEE division rounds correctly.
  if (a <= exact && b <= exact) return static_cast<F>(n) / static_cast<F>(b);
  // Scale by 2^s so that the integer quotient has precision + 1 or precision + 2 bits.
  const int s = precision + 1 - (std::bit_width(a) - std::bit_width(b));
  std::uint64_t q = 0;
  bool inexact = false;
  if (s >= 0) {
    const Wide scaled = Wide{a} << s;  // below 2^(63 + precision + 1)
    q = static_cast<std::uint64_t>(scaled / b);
    inexact = scaled % b != 0;
  } else {
    const std::uint64_t scaled = b << -s;  // below 2^(63 - precision - 1)
    q = a / scaled;
    inexact = a % scaled != 0;
  }
  const int extra = std::bit_width(q) - precision;
  const std::uint64_t dropped = q & ((std::uint64_t{1} << extra) - 1);
  const std::uint64_t half = std::uint64_t{1} << (extra - 1);
  q >>= extra;
  if (dropped > half || (dropped == half && (inexact || (q & 1) != 0))) ++q;
  const F result = std::ldexp(static_cast<F>(q), extra - s);
  return n < 0 ? -result : result;
}

}  // namespace

template <>
float Rational::to<float>() const {
  return isLarge() ? roundQuotient<float>(large().get_num(), large().get_den())
                   : roundWords<float>(num(), den());
}

template <>
double Rational::to<double>() const {
  return isLarge() ? roundQuotient<double>(large().get_num(), large().get_den())
                   : roundWords<double>(num(), den());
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
