#pragma once
#include <cmath>
#include <cstdint>
#if defined(__SSE__)
#include <xmmintrin.h>
#elif defined(__aarch64__)
#include <arm_neon.h>
#endif

// Four floats side by side (GCC/Clang vector types: SSE on x86, NEON on aarch64, plain code
// elsewhere) for the tyre solver, which works four wheels at once. Every helper does per lane
// exactly what the scalar code it stands for does, so the lanes agree with it to the bit.
namespace engine::lanes {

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

// The arc tangent of four floats at once, in single precision: the argument is brought into
// |t| < 0.4375 by one of four exact-enough identities around atan(0.5), atan(1), atan(1.5) and
// π/2 (a split constant each), then an odd polynomial of degree 23 in t does the rest, with the
// constant's low part added last so the result stays within an ulp. Tiny arguments give themselves,
// huge ones ±π/2, NaN stays NaN. Each lane takes every branch and keeps its own. This is the classic
// single-precision arc tangent that the usual C libraries carry (glibc's gives these bits for every
// float), so a slip angle is the same whether four wheels are solved at once or one at a time.
inline F4 ArcTangent(F4 x) {
    const F4 a = Abs(x);
    const M4 bits = (M4)a;
    const M4 small = bits < 0x3ee00000;                     // |x| < 0.4375: no reduction
    const M4 belowOne = bits < 0x3f300000;                  // < 0.6875: around atan(0.5)
    const M4 belowOneAndAHalf = bits < 0x3f980000;          // < 1.1875: around atan(1)
    const M4 belowTwoAndAHalf = bits < 0x401c0000;          // < 2.4375: around atan(1.5); above: π/2
    const F4 one = Splat(1.0f);
    F4 num = Select(belowTwoAndAHalf, a - 1.5f, Splat(-1.0f));
    F4 den = Select(belowTwoAndAHalf, 1.0f + 1.5f * a, a);
    num = Select(belowOneAndAHalf, a - 1.0f, num);
    den = Select(belowOneAndAHalf, a + 1.0f, den);
    num = Select(belowOne, 2.0f * a - 1.0f, num);
    den = Select(belowOne, 2.0f + a, den);
    num = Select(small, a, num);
    den = Select(small, one, den);
    const F4 t = num / den;  // a ÷ 1 is a again

    const F4 z = t * t, w = z * z;
    const F4 s1 = z * (3.3333334327e-01f +
                       w * (1.4285714924e-01f +
                            w * (9.0908870101e-02f +
                                 w * (6.6610731184e-02f + w * (4.9768779427e-02f + w * 1.6285819933e-02f)))));
    const F4 s2 = w * (-2.0000000298e-01f +
                       w * (-1.1111110449e-01f +
                            w * (-7.6918758452e-02f + w * (-5.8335702866e-02f + w * -3.6531571299e-02f))));
    const F4 ts = t * (s1 + s2);

    F4 hi = Splat(1.5707962513e+00f), lo = Splat(7.5497894159e-08f);
    hi = Select(belowTwoAndAHalf, Splat(9.8279368877e-01f), hi);
    lo = Select(belowTwoAndAHalf, Splat(3.4473217170e-08f), lo);
    hi = Select(belowOneAndAHalf, Splat(7.8539812565e-01f), hi);
    lo = Select(belowOneAndAHalf, Splat(3.7748947079e-08f), lo);
    hi = Select(belowOne, Splat(4.6364760399e-01f), hi);
    lo = Select(belowOne, Splat(5.0121582440e-09f), lo);
    F4 r = Select(small, t - ts, hi - ((ts - lo) - t));

    r = Select(bits < 0x31000000, a, r);  // below 2^-29 the arc tangent is the argument
    r = Select(bits >= 0x4c000000, Splat(1.5707962513e+00f + 7.5497894159e-08f), r);  // from 2^25: π/2
    r = Select(bits > 0x7f800000, a + a, r);  // NaN
    return CopySign(r, x);
}

}  // namespace engine::lanes
