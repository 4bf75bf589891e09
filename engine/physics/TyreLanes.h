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
    // As a shuffle of one lane, which compilers turn into a single broadcast.
    const F4 one = {v, 0.0f, 0.0f, 0.0f};
    return __builtin_shufflevector(one, one, 0, 0, 0, 0);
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

// Eight floats side by side: two bodies' four wheels in one register where the processor has
// eight-wide arithmetic (the solver takes this path only then, see TyreSolver.cpp); elsewhere the
// compiler does each operation as two four-wide ones. Plain vector arithmetic and the helpers below,
// which compare and select exactly as the four-wide ones above do.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"  // always inlined: never passed between functions
typedef float F8 __attribute__((vector_size(32)));
typedef int32_t M8 __attribute__((vector_size(32)));

ENGINE_LANES_INLINE F8 Select(M8 m, F8 a, F8 b) {
    return (F8)((m & (M8)a) | (~m & (M8)b));
}
ENGINE_LANES_INLINE F8 Abs(F8 v) {
    return (F8)((M8)v & 0x7fffffff);
}
ENGINE_LANES_INLINE F8 Max(F8 a, F8 b) {  // a < b ? b : a, as the four-wide Max
    return Select(a < b, b, a);
}
ENGINE_LANES_INLINE F8 Clamp(F8 v, F8 lo, F8 hi) {  // v < lo ? lo : (hi < v ? hi : v)
    const F8 x = Select(v < lo, lo, v);
    return Select(hi < x, hi, x);
}
ENGINE_LANES_INLINE F8 Sign(F8 v) {
    const F8 one = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    return (F8)(((M8)(v > 0.0f) & (M8)one) | ((M8)(v < 0.0f) & (M8)-one));
}
ENGINE_LANES_INLINE F4 Low(F8 v) {
    return __builtin_shufflevector(v, v, 0, 1, 2, 3);
}
ENGINE_LANES_INLINE F4 High(F8 v) {
    return __builtin_shufflevector(v, v, 4, 5, 6, 7);
}
ENGINE_LANES_INLINE F8 Join(F4 low, F4 high) {
    return __builtin_shufflevector(low, high, 0, 1, 2, 3, 4, 5, 6, 7);
}
ENGINE_LANES_INLINE F8 Sqrt(F8 v) {
    return Join(Sqrt(Low(v)), Sqrt(High(v)));
}
ENGINE_LANES_INLINE bool Any(M8 m) {
    return Any((M4)__builtin_shufflevector(m, m, 0, 1, 2, 3) | (M4)__builtin_shufflevector(m, m, 4, 5, 6, 7));
}
ENGINE_LANES_INLINE F8 CopySign(F8 magnitude, F8 sign) {
    const int32_t signBit = INT32_MIN;
    return (F8)(((M8)magnitude & ~signBit) | ((M8)sign & signBit));
}

// What every lane of a vector of floats or of masks holds alike.
template <class V>
struct LaneTraits;
template <>
struct LaneTraits<F4> {
    using Mask = M4;
    static constexpr int kQuarters = 1;
    static ENGINE_LANES_INLINE F4 Splat(float v) { return lanes::Splat(v); }
    static ENGINE_LANES_INLINE M4 SplatMask(int32_t v) {
        const M4 one = {v, 0, 0, 0};
        return __builtin_shufflevector(one, one, 0, 0, 0, 0);
    }
};
template <>
struct LaneTraits<F8> {
    using Mask = M8;
    static constexpr int kQuarters = 2;
    static ENGINE_LANES_INLINE F8 Splat(float v) {
        const F4 four = lanes::Splat(v);
        return __builtin_shufflevector(four, four, 0, 1, 2, 3, 4, 5, 6, 7);
    }
    static ENGINE_LANES_INLINE M8 SplatMask(int32_t v) {
        const M4 one = {v, 0, 0, 0};
        return __builtin_shufflevector(one, one, 0, 0, 0, 0, 0, 0, 0, 0);
    }
};

// Four lanes (one body's wheels) at quarter q of a wider vector.
ENGINE_LANES_INLINE void SetQuarter(F4& v, int, F4 four) {
    v = four;
}
ENGINE_LANES_INLINE void SetQuarter(M4& v, int, M4 four) {
    v = four;
}
ENGINE_LANES_INLINE void SetQuarter(F8& v, int q, F4 four) {
    v = q == 0 ? Join(four, High(v)) : Join(Low(v), four);
}
ENGINE_LANES_INLINE void SetQuarter(M8& v, int q, M4 four) {
    F8 f = (F8)v;
    SetQuarter(f, q, (F4)four);
    v = (M8)f;
}
ENGINE_LANES_INLINE F4 Quarter(const F4& v, int) {
    return v;
}
ENGINE_LANES_INLINE F4 Quarter(const F8& v, int q) {
    return q == 0 ? Low(v) : High(v);
}

// N vectors (each of four or eight lanes) worked as one: every operation is done vector by vector,
// one after the other, so their chains of dependent arithmetic lie side by side in the instruction
// stream and the processor runs them at once. Each lane does exactly what the four-lane helpers
// above do. A float used with a pack stands for itself in every lane.
template <int N, class V>
struct MaskPack {
    using M = typename LaneTraits<V>::Mask;
    M g[N];
    MaskPack() = default;
    MaskPack(int32_t v) {  // NOLINT: every lane alike
        for (int i = 0; i < N; ++i) g[i] = LaneTraits<V>::SplatMask(v);
    }
#define ENGINE_MASK_BINARY(op)                                                               \
    friend ENGINE_LANES_INLINE MaskPack operator op(const MaskPack& a, const MaskPack& b) { \
        MaskPack r;                                                                          \
        for (int i = 0; i < N; ++i) r.g[i] = a.g[i] op b.g[i];                               \
        return r;                                                                            \
    }
    ENGINE_MASK_BINARY(&)
    ENGINE_MASK_BINARY(|)
    // Signed comparisons of the lanes as integers (a float's bits, for the arc tangent's ranges).
    ENGINE_MASK_BINARY(<)
    ENGINE_MASK_BINARY(>=)
    ENGINE_MASK_BINARY(>)
#undef ENGINE_MASK_BINARY
    friend ENGINE_LANES_INLINE MaskPack operator~(const MaskPack& a) {
        MaskPack r;
        for (int i = 0; i < N; ++i) r.g[i] = ~a.g[i];
        return r;
    }
};

template <int N, class V = F4>
struct Pack {
    V g[N];
    Pack() = default;
    Pack(float v) {  // NOLINT: every lane alike
        for (int i = 0; i < N; ++i) g[i] = LaneTraits<V>::Splat(v);
    }

#define ENGINE_PACK_BINARY(op)                                                    \
    friend ENGINE_LANES_INLINE Pack operator op(const Pack& a, const Pack& b) {  \
        Pack r;                                                                   \
        for (int i = 0; i < N; ++i) r.g[i] = a.g[i] op b.g[i];                    \
        return r;                                                                 \
    }                                                                             \
    ENGINE_LANES_INLINE Pack& operator op##=(const Pack& b) {                     \
        for (int i = 0; i < N; ++i) g[i] = g[i] op b.g[i];                        \
        return *this;                                                             \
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
#define ENGINE_PACK_COMPARE(op)                                                            \
    friend ENGINE_LANES_INLINE MaskPack<N, V> operator op(const Pack& a, const Pack& b) { \
        MaskPack<N, V> r;                                                                  \
        for (int i = 0; i < N; ++i) r.g[i] = a.g[i] op b.g[i];                             \
        return r;                                                                          \
    }
    ENGINE_PACK_COMPARE(<)
    ENGINE_PACK_COMPARE(<=)
    ENGINE_PACK_COMPARE(>)
    ENGINE_PACK_COMPARE(!=)
#undef ENGINE_PACK_COMPARE
};

// The first operand says which pack; the others may be anything that stands for one (a float).
template <int N, class V>
ENGINE_LANES_INLINE Pack<N, V> Select(const MaskPack<N, V>& m, const std::type_identity_t<Pack<N, V>>& a,
                                      const std::type_identity_t<Pack<N, V>>& b) {
    Pack<N, V> r;
    for (int i = 0; i < N; ++i) r.g[i] = Select(m.g[i], a.g[i], b.g[i]);
    return r;
}
#define ENGINE_PACK_UNARY(name)                                  \
    template <int N, class V>                                    \
    ENGINE_LANES_INLINE Pack<N, V> name(const Pack<N, V>& a) {   \
        Pack<N, V> r;                                            \
        for (int i = 0; i < N; ++i) r.g[i] = name(a.g[i]);       \
        return r;                                                \
    }
ENGINE_PACK_UNARY(Abs)
ENGINE_PACK_UNARY(Sign)
ENGINE_PACK_UNARY(Sqrt)
#undef ENGINE_PACK_UNARY
template <int N, class V>
ENGINE_LANES_INLINE Pack<N, V> Max(const Pack<N, V>& a, const std::type_identity_t<Pack<N, V>>& b) {
    Pack<N, V> r;
    for (int i = 0; i < N; ++i) r.g[i] = Max(a.g[i], b.g[i]);
    return r;
}
template <int N, class V>
ENGINE_LANES_INLINE Pack<N, V> Clamp(const Pack<N, V>& v, const std::type_identity_t<Pack<N, V>>& lo,
                                     const std::type_identity_t<Pack<N, V>>& hi) {
    Pack<N, V> r;
    for (int i = 0; i < N; ++i) r.g[i] = Clamp(v.g[i], lo.g[i], hi.g[i]);
    return r;
}
template <int N, class V>
ENGINE_LANES_INLINE Pack<N, V> CopySign(const Pack<N, V>& magnitude, const std::type_identity_t<Pack<N, V>>& sign) {
    Pack<N, V> r;
    for (int i = 0; i < N; ++i) r.g[i] = CopySign(magnitude.g[i], sign.g[i]);
    return r;
}
// Whether any lane of the pack is set.
template <int N, class V>
ENGINE_LANES_INLINE bool Any(const MaskPack<N, V>& m) {
    auto all = m.g[0];
    for (int i = 1; i < N; ++i) all |= m.g[i];
    return Any(all);
}
// The lanes' bits as integers.
template <int N, class V>
ENGINE_LANES_INLINE MaskPack<N, V> BitsOf(const Pack<N, V>& a) {
    MaskPack<N, V> r;
    for (int i = 0; i < N; ++i) r.g[i] = (typename LaneTraits<V>::Mask)a.g[i];
    return r;
}
ENGINE_LANES_INLINE M4 BitsOf(F4 a) {
    return (M4)a;
}
// A pack from its bodies' four lanes each (K of them a vector, in order), and back.
template <int N, class V>
ENGINE_LANES_INLINE void FromQuarters(Pack<N, V>& p, const F4* four) {
    for (int i = 0; i < N; ++i) {
        if constexpr (std::is_same_v<V, F4>)
            p.g[i] = four[i];
        else
            p.g[i] = Join(four[2 * i], four[2 * i + 1]);
    }
}
template <int N, class V>
ENGINE_LANES_INLINE void ToQuarters(const Pack<N, V>& p, F4* four) {
    for (int i = 0; i < N; ++i) {
        if constexpr (std::is_same_v<V, F4>) {
            four[i] = p.g[i];
        } else {
            four[2 * i] = Low(p.g[i]);
            four[2 * i + 1] = High(p.g[i]);
        }
    }
}
// A float in every lane of V (a vector or a pack).
template <class V>
ENGINE_LANES_INLINE V Broadcast(float v) {
    if constexpr (std::is_same_v<V, F4>)
        return Splat(v);
    else
        return V(v);
}
#pragma GCC diagnostic pop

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
    const V one = Broadcast<V>(1.0f);
    V num = Select(belowTwoAndAHalf, a - 1.5f, Broadcast<V>(-1.0f));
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

    V hi = Broadcast<V>(1.5707962513e+00f), lo = Broadcast<V>(7.5497894159e-08f);
    hi = Select(belowTwoAndAHalf, Broadcast<V>(9.8279368877e-01f), hi);
    lo = Select(belowTwoAndAHalf, Broadcast<V>(3.4473217170e-08f), lo);
    hi = Select(belowOneAndAHalf, Broadcast<V>(7.8539812565e-01f), hi);
    lo = Select(belowOneAndAHalf, Broadcast<V>(3.7748947079e-08f), lo);
    hi = Select(belowOne, Broadcast<V>(4.6364760399e-01f), hi);
    lo = Select(belowOne, Broadcast<V>(5.0121582440e-09f), lo);
    V r = Select(small, t - ts, hi - ((ts - lo) - t));

    r = Select(bits < 0x31000000, a, r);  // below 2^-29 the arc tangent is the argument
    r = Select(bits >= 0x4c000000, Broadcast<V>(1.5707962513e+00f + 7.5497894159e-08f), r);  // from 2^25: π/2
    r = Select(bits > 0x7f800000, a + a, r);  // NaN
    return CopySign(r, x);
}

}  // namespace engine::lanes
