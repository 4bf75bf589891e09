#pragma once
#include <cmath>
#include <cstdint>
#include <type_traits>
#if defined(__SSE__)
#include <xmmintrin.h>
#elif defined(__aarch64__)
#include <arm_neon.h>
#endif

// Four floats side by side (GCC/Clang vector types: SSE on x86, NEON on aarch64, plain code
// elsewhere) for the tyre solver, which works four wheels at once. Every helper does per lane
// exactly what the scalar code it stands for does, so the lanes agree with it to the bit.
namespace engine::lanes {

// The helpers on packs are many small steps of one long computation: they are always inlined, so
// that the groups' work interleaves and the packs stay in registers.
#define ENGINE_LANES_INLINE inline __attribute__((always_inline))

typedef float F4 __attribute__((vector_size(16)));
typedef int32_t M4 __attribute__((vector_size(16)));  // all bits set where true

inline F4 Splat(float v) {
    return F4{v, v, v, v};
}
inline F4 Select(M4 m, F4 a, F4 b) {
    return (F4)((m & (M4)a) | (~m & (M4)b));
}
inline F4 Abs(F4 v) {
    return (F4)((M4)v & M4{0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff});
}
// As std::max, std::min and std::clamp compare, so NaNs and signed zeros come out as they do.
// SSE's max and min are exactly "first > second ? first : second" and "first < second ? first :
// second", so with the operands in that order they are these comparisons in one instruction.
inline F4 Max(F4 a, F4 b) {  // a < b ? b : a
#if defined(__SSE__)
    return (F4)_mm_max_ps((__m128)b, (__m128)a);
#else
    return Select(a < b, b, a);
#endif
}
inline F4 Clamp(F4 v, F4 lo, F4 hi) {  // v < lo ? lo : (hi < v ? hi : v)
#if defined(__SSE__)
    return (F4)_mm_min_ps((__m128)hi, _mm_max_ps((__m128)lo, (__m128)v));
#else
    F4 x = Select(v < lo, lo, v);
    return Select(hi < x, hi, x);
#endif
}
inline F4 Sign(F4 v) {  // 1, −1 or 0 (also for NaN)
    return (F4)(((M4)(v > 0.0f) & (M4)Splat(1.0f)) | ((M4)(v < 0.0f) & (M4)Splat(-1.0f)));
}
inline F4 Sqrt(F4 v) {
#if defined(__SSE__)
    return (F4)_mm_sqrt_ps((__m128)v);
#elif defined(__aarch64__)
    return (F4)vsqrtq_f32((float32x4_t)v);
#else
    return F4{std::sqrt(v[0]), std::sqrt(v[1]), std::sqrt(v[2]), std::sqrt(v[3])};
#endif
}
inline bool Any(M4 m) {
#if defined(__SSE__)
    return _mm_movemask_ps((__m128)m) != 0;  // one instruction for the four sign bits
#elif defined(__aarch64__)
    return vmaxvq_u32((uint32x4_t)m) != 0;
#else
    return (m[0] | m[1] | m[2] | m[3]) != 0;
#endif
}
// The magnitude of `magnitude` with the sign of `sign`, as std::copysign.
inline F4 CopySign(F4 magnitude, F4 sign) {
    const M4 signBit = M4{INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN};
    return (F4)(((M4)magnitude & ~signBit) | ((M4)sign & signBit));
}

// N groups of four lanes worked as one: every operation is done group by group, one after the
// other, so the groups' chains of dependent arithmetic lie side by side in the instruction stream
// and the processor runs them at once. Each lane still does exactly what the four-lane helpers
// above do. A float or a four-lane value used with a pack stands for itself in every group.
template <int N>
struct MaskPack {
    M4 g[N];
    MaskPack() = default;
    MaskPack(M4 m) {  // NOLINT: every group alike
        for (int i = 0; i < N; ++i) g[i] = m;
    }
    MaskPack(int32_t v) : MaskPack(M4{v, v, v, v}) {}  // NOLINT
    friend ENGINE_LANES_INLINE MaskPack operator&(const MaskPack& a, const MaskPack& b) {
        MaskPack r;
        for (int i = 0; i < N; ++i) r.g[i] = a.g[i] & b.g[i];
        return r;
    }
    friend ENGINE_LANES_INLINE MaskPack operator|(const MaskPack& a, const MaskPack& b) {
        MaskPack r;
        for (int i = 0; i < N; ++i) r.g[i] = a.g[i] | b.g[i];
        return r;
    }
    friend ENGINE_LANES_INLINE MaskPack operator~(const MaskPack& a) {
        MaskPack r;
        for (int i = 0; i < N; ++i) r.g[i] = ~a.g[i];
        return r;
    }
    // Signed comparisons of the lanes as integers (a float's bits, for the arc tangent's ranges).
    friend ENGINE_LANES_INLINE MaskPack operator<(const MaskPack& a, const MaskPack& b) {
        MaskPack r;
        for (int i = 0; i < N; ++i) r.g[i] = a.g[i] < b.g[i];
        return r;
    }
    friend ENGINE_LANES_INLINE MaskPack operator>=(const MaskPack& a, const MaskPack& b) {
        MaskPack r;
        for (int i = 0; i < N; ++i) r.g[i] = a.g[i] >= b.g[i];
        return r;
    }
    friend ENGINE_LANES_INLINE MaskPack operator>(const MaskPack& a, const MaskPack& b) {
        MaskPack r;
        for (int i = 0; i < N; ++i) r.g[i] = a.g[i] > b.g[i];
        return r;
    }
};

template <int N>
struct Pack {
    F4 g[N];
    Pack() = default;
    Pack(F4 v) {  // NOLINT: every group alike
        for (int i = 0; i < N; ++i) g[i] = v;
    }
    Pack(float v) : Pack(Splat(v)) {}  // NOLINT

#define ENGINE_PACK_BINARY(op)                                                \
    friend ENGINE_LANES_INLINE Pack operator op(const Pack& a, const Pack& b) {                  \
        Pack r;                                                               \
        for (int i = 0; i < N; ++i) r.g[i] = a.g[i] op b.g[i];                \
        return r;                                                             \
    }                                                                         \
    ENGINE_LANES_INLINE Pack& operator op##=(const Pack& b) {                                     \
        for (int i = 0; i < N; ++i) g[i] = g[i] op b.g[i];                    \
        return *this;                                                         \
    }
    ENGINE_PACK_BINARY(+)
    ENGINE_PACK_BINARY(-)
    ENGINE_PACK_BINARY(*)
    ENGINE_PACK_BINARY(/)
#undef ENGINE_PACK_BINARY
    friend ENGINE_LANES_INLINE Pack operator-(const Pack& a) {
        Pack r;
        for (int i = 0; i < N; ++i) r.g[i] = -a.g[i];
        return r;
    }
#define ENGINE_PACK_COMPARE(op)                                               \
    friend ENGINE_LANES_INLINE MaskPack<N> operator op(const Pack& a, const Pack& b) {           \
        MaskPack<N> r;                                                        \
        for (int i = 0; i < N; ++i) r.g[i] = a.g[i] op b.g[i];                \
        return r;                                                             \
    }
    ENGINE_PACK_COMPARE(<)
    ENGINE_PACK_COMPARE(<=)
    ENGINE_PACK_COMPARE(>)
    ENGINE_PACK_COMPARE(!=)
#undef ENGINE_PACK_COMPARE
};

// The first operand says how many groups; the others may be anything that stands for a pack.
template <int N>
ENGINE_LANES_INLINE Pack<N> Select(const MaskPack<N>& m, const std::type_identity_t<Pack<N>>& a,
                      const std::type_identity_t<Pack<N>>& b) {
    Pack<N> r;
    for (int i = 0; i < N; ++i) r.g[i] = Select(m.g[i], a.g[i], b.g[i]);
    return r;
}
#define ENGINE_PACK_UNARY(name)                                               \
    template <int N>                                                          \
    ENGINE_LANES_INLINE Pack<N> name(const Pack<N>& a) {                                   \
        Pack<N> r;                                                            \
        for (int i = 0; i < N; ++i) r.g[i] = name(a.g[i]);                    \
        return r;                                                             \
    }
ENGINE_PACK_UNARY(Abs)
ENGINE_PACK_UNARY(Sign)
ENGINE_PACK_UNARY(Sqrt)
#undef ENGINE_PACK_UNARY
template <int N>
ENGINE_LANES_INLINE Pack<N> Max(const Pack<N>& a, const std::type_identity_t<Pack<N>>& b) {
    Pack<N> r;
    for (int i = 0; i < N; ++i) r.g[i] = Max(a.g[i], b.g[i]);
    return r;
}
template <int N>
ENGINE_LANES_INLINE Pack<N> Clamp(const Pack<N>& v, const std::type_identity_t<Pack<N>>& lo,
                     const std::type_identity_t<Pack<N>>& hi) {
    Pack<N> r;
    for (int i = 0; i < N; ++i) r.g[i] = Clamp(v.g[i], lo.g[i], hi.g[i]);
    return r;
}
template <int N>
ENGINE_LANES_INLINE Pack<N> CopySign(const Pack<N>& magnitude, const std::type_identity_t<Pack<N>>& sign) {
    Pack<N> r;
    for (int i = 0; i < N; ++i) r.g[i] = CopySign(magnitude.g[i], sign.g[i]);
    return r;
}
// Whether any lane of any group is set.
template <int N>
ENGINE_LANES_INLINE bool Any(const MaskPack<N>& m) {
    M4 all = m.g[0];
    for (int i = 1; i < N; ++i) all |= m.g[i];
    return Any(all);
}
// The lanes' bits as integers, and integers as lanes.
template <int N>
ENGINE_LANES_INLINE MaskPack<N> BitsOf(const Pack<N>& a) {
    MaskPack<N> r;
    for (int i = 0; i < N; ++i) r.g[i] = (M4)a.g[i];
    return r;
}
inline M4 BitsOf(F4 a) {
    return (M4)a;
}

// The arc tangent of four floats at once, in single precision: the argument is brought into
// |t| < 0.4375 by one of four exact-enough identities around atan(0.5), atan(1), atan(1.5) and
// π/2 (a split constant each), then an odd polynomial of degree 23 in t does the rest, with the
// constant's low part added last so the result stays within an ulp. Tiny arguments give themselves,
// huge ones ±π/2, NaN stays NaN. Each lane takes every branch and keeps its own. This is the classic
// single-precision arc tangent that the usual C libraries carry (glibc's gives these bits for every
// float), so a slip angle is the same whether four wheels are solved at once or one at a time.
template <class V>
ENGINE_LANES_INLINE V ArcTangent(const V& x) {
    const V a = Abs(x);
    const auto bits = BitsOf(a);
    const auto small = bits < 0x3ee00000;                     // |x| < 0.4375: no reduction
    const auto belowOne = bits < 0x3f300000;                  // < 0.6875: around atan(0.5)
    const auto belowOneAndAHalf = bits < 0x3f980000;          // < 1.1875: around atan(1)
    const auto belowTwoAndAHalf = bits < 0x401c0000;          // < 2.4375: around atan(1.5); above: π/2
    const V one = Splat(1.0f);
    V num = Select(belowTwoAndAHalf, a - 1.5f, V(Splat(-1.0f)));
    V den = Select(belowTwoAndAHalf, 1.0f + 1.5f * a, a);
    num = Select(belowOneAndAHalf, a - 1.0f, num);
    den = Select(belowOneAndAHalf, a + 1.0f, den);
    num = Select(belowOne, 2.0f * a - 1.0f, num);
    den = Select(belowOne, 2.0f + a, den);
    num = Select(small, a, num);
    den = Select(small, one, den);
    const V t = num / den;  // a ÷ 1 is a again

    const V z = t * t, w = z * z;
    const V s1 = z * (3.3333334327e-01f +
                       w * (1.4285714924e-01f +
                            w * (9.0908870101e-02f +
                                 w * (6.6610731184e-02f + w * (4.9768779427e-02f + w * 1.6285819933e-02f)))));
    const V s2 = w * (-2.0000000298e-01f +
                       w * (-1.1111110449e-01f +
                            w * (-7.6918758452e-02f + w * (-5.8335702866e-02f + w * -3.6531571299e-02f))));
    const V ts = t * (s1 + s2);

    V hi = Splat(1.5707962513e+00f), lo = Splat(7.5497894159e-08f);
    hi = Select(belowTwoAndAHalf, Splat(9.8279368877e-01f), hi);
    lo = Select(belowTwoAndAHalf, Splat(3.4473217170e-08f), lo);
    hi = Select(belowOneAndAHalf, Splat(7.8539812565e-01f), hi);
    lo = Select(belowOneAndAHalf, Splat(3.7748947079e-08f), lo);
    hi = Select(belowOne, Splat(4.6364760399e-01f), hi);
    lo = Select(belowOne, Splat(5.0121582440e-09f), lo);
    V r = Select(small, t - ts, hi - ((ts - lo) - t));

    r = Select(bits < 0x31000000, a, r);  // below 2^-29 the arc tangent is the argument
    r = Select(bits >= 0x4c000000, Splat(1.5707962513e+00f + 7.5497894159e-08f), r);  // from 2^25: π/2
    r = Select(bits > 0x7f800000, a + a, r);  // NaN
    return CopySign(r, x);
}

}  // namespace engine::lanes
