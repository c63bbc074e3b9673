// Turning the 640 x 480 screen of colour indices into the pixels of the
// window: through the palette into 32-bit pixels, enlarged to the size of
// the picture in the window.
//
// Whole multiples of 640 x 480 are drawn nearest-neighbour, every screen
// pixel a k x k square.  Other sizes use "sharp" scaling: the picture is
// enlarged nearest-neighbour to the next whole multiple, then brought down
// linearly to the size wanted, so that only the pixels on the edges of
// screen pixels are blended and the picture stays crisp without gaps.
//
// No SDL here: the routines write into any 32-bit pixel buffer.
#pragma once

#include "platform/screen_changes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace platform::sdl {

inline constexpr int source_width = 640;
inline constexpr int source_height = 480;

using area = platform::changes::area; // right and bottom excluded

// One row of indices to pixels, plain and doubled.
inline void convert_row_plain(const std::uint8_t* s, std::uint32_t* d, int n, const std::uint32_t lut[16]) {
    for (int x = 0; x < n; ++x) d[x] = lut[s[x] & 15];
}

inline void convert_row_double_plain(const std::uint8_t* s, std::uint32_t* d, int n, const std::uint32_t lut[16]) {
    for (int x = 0; x < n; ++x) {
        std::uint32_t c = lut[s[x] & 15];
        d[2 * x] = c;
        d[2 * x + 1] = c;
    }
}

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define TERVALOR_PRESENT_SSSE3 1
// With SSSE3 a 16-entry palette is one byte shuffle per colour channel: 16
// pixels at a time.
struct palette_planes {
    alignas(16) std::uint8_t byte[4][16];
};

inline palette_planes planes_of(const std::uint32_t lut[16]) {
    palette_planes p;
    for (int i = 0; i < 16; ++i)
        for (int b = 0; b < 4; ++b) p.byte[b][i] = static_cast<std::uint8_t>(lut[i] >> (8 * b));
    return p;
}

__attribute__((target("ssse3"))) inline void convert_row_ssse3(const std::uint8_t* s, std::uint32_t* d, int n,
                                                               const palette_planes& pl, bool twice) {
    const __m128i mask = _mm_set1_epi8(0x0F);
    const __m128i p0 = _mm_load_si128(reinterpret_cast<const __m128i*>(pl.byte[0]));
    const __m128i p1 = _mm_load_si128(reinterpret_cast<const __m128i*>(pl.byte[1]));
    const __m128i p2 = _mm_load_si128(reinterpret_cast<const __m128i*>(pl.byte[2]));
    const __m128i p3 = _mm_load_si128(reinterpret_cast<const __m128i*>(pl.byte[3]));
    int x = 0;
    for (; x + 16 <= n; x += 16) {
        __m128i idx = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x)), mask);
        __m128i b0 = _mm_shuffle_epi8(p0, idx), b1 = _mm_shuffle_epi8(p1, idx);
        __m128i b2 = _mm_shuffle_epi8(p2, idx), b3 = _mm_shuffle_epi8(p3, idx);
        __m128i lo01 = _mm_unpacklo_epi8(b0, b1), hi01 = _mm_unpackhi_epi8(b0, b1);
        __m128i lo23 = _mm_unpacklo_epi8(b2, b3), hi23 = _mm_unpackhi_epi8(b2, b3);
        __m128i q[4] = {_mm_unpacklo_epi16(lo01, lo23), _mm_unpackhi_epi16(lo01, lo23),
                        _mm_unpacklo_epi16(hi01, hi23), _mm_unpackhi_epi16(hi01, hi23)};
        if (!twice) {
            for (int i = 0; i < 4; ++i) _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x + 4 * i), q[i]);
        } else {
            for (int i = 0; i < 4; ++i) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 2 * x + 8 * i), _mm_unpacklo_epi32(q[i], q[i]));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 2 * x + 8 * i + 4), _mm_unpackhi_epi32(q[i], q[i]));
            }
        }
    }
    for (; x < n; ++x) {
        int i = s[x] & 15;
        std::uint32_t c = pl.byte[0][i] | (pl.byte[1][i] << 8) | (pl.byte[2][i] << 16) |
                          (static_cast<std::uint32_t>(pl.byte[3][i]) << 24);
        if (twice) {
            d[2 * x] = c;
            d[2 * x + 1] = c;
        } else {
            d[x] = c;
        }
    }
}

inline bool have_ssse3() {
    static const bool yes = __builtin_cpu_supports("ssse3");
    return yes;
}
#endif

// Indices to pixels, one for one: rows [a.y0, a.y1), columns [a.x0, a.x1)
// of the source into the same place of out (pitch in pixels).
inline void convert_1x(const std::uint8_t* src, const std::uint32_t lut[16], std::uint32_t* out,
                       int out_pitch, area a) {
#ifdef TERVALOR_PRESENT_SSSE3
    if (have_ssse3()) {
        const palette_planes pl = planes_of(lut);
        for (int y = a.y0; y < a.y1; ++y)
            convert_row_ssse3(src + y * source_width + a.x0, out + static_cast<std::ptrdiff_t>(y) * out_pitch + a.x0,
                              a.x1 - a.x0, pl, false);
        return;
    }
#endif
    for (int y = a.y0; y < a.y1; ++y)
        convert_row_plain(src + y * source_width + a.x0, out + static_cast<std::ptrdiff_t>(y) * out_pitch + a.x0,
                          a.x1 - a.x0, lut);
}

// Indices to pixels enlarged k times: the source area a lands at
// (a.x0 * k, a.y0 * k) of out, which starts at the picture's top-left.
inline void convert_scaled(const std::uint8_t* src, const std::uint32_t lut[16], std::uint32_t* out,
                           int out_pitch, int k, area a) {
    if (k == 1) {
        convert_1x(src, lut, out, out_pitch, a);
        return;
    }
    const int n = a.x1 - a.x0;
#ifdef TERVALOR_PRESENT_SSSE3
    const bool fast = k == 2 && have_ssse3();
    const palette_planes pl = planes_of(lut);
#endif
    for (int y = a.y0; y < a.y1; ++y) {
        const std::uint8_t* s = src + y * source_width + a.x0;
        std::uint32_t* first = out + static_cast<std::ptrdiff_t>(y) * k * out_pitch + a.x0 * k;
        if (k == 2) {
#ifdef TERVALOR_PRESENT_SSSE3
            if (fast) convert_row_ssse3(s, first, n, pl, true);
            else
#endif
                convert_row_double_plain(s, first, n, lut);
        } else {
            std::uint32_t* d = first;
            for (int x = 0; x < n; ++x) {
                std::uint32_t c = lut[s[x] & 15];
                for (int i = 0; i < k; ++i) d[i] = c;
                d += k;
            }
        }
        for (int r = 1; r < k; ++r)
            std::memcpy(first + static_cast<std::ptrdiff_t>(r) * out_pitch, first,
                        static_cast<std::size_t>(n) * k * sizeof(std::uint32_t));
    }
}

// How a picture of width w (or height) samples the source of length n: for
// each picture pixel the two source pixels it lies between and the weight
// of the second (0..256).
struct sample_axis {
    std::vector<std::uint16_t> a, b;
    std::vector<std::uint16_t> w;
};

inline sample_axis sharp_axis(int n, int w) {
    sample_axis ax;
    ax.a.resize(w);
    ax.b.resize(w);
    ax.w.resize(w);
    int k = (w + n - 1) / n; // the next whole multiple at or above w
    if (k < 1) k = 1;
    const double big = static_cast<double>(n) * k;
    for (int i = 0; i < w; ++i) {
        // Centre of picture pixel i in the enlarged picture's pixels.
        double p = (i + 0.5) * big / w - 0.5;
        if (p < 0) p = 0;
        int p0 = static_cast<int>(std::floor(p));
        double f = p - p0;
        int p1 = std::min(p0 + 1, n * k - 1);
        int s0 = p0 / k, s1 = p1 / k;
        int weight = static_cast<int>(std::lround(f * 256));
        if (s0 == s1 || weight == 0) {
            s1 = s0;
            weight = 0;
        } else if (weight >= 256) {
            s0 = s1;
            weight = 0;
        }
        ax.a[i] = static_cast<std::uint16_t>(s0);
        ax.b[i] = static_cast<std::uint16_t>(s1);
        ax.w[i] = static_cast<std::uint16_t>(weight);
    }
    return ax;
}

inline std::uint32_t blend(std::uint32_t p, std::uint32_t q, unsigned w) {
    // w of 256 parts of q.
    std::uint32_t rb = ((p & 0xFF00FF) * (256 - w) + (q & 0xFF00FF) * w) >> 8;
    std::uint32_t g = ((p & 0x00FF00) * (256 - w) + (q & 0x00FF00) * w) >> 8;
    return (rb & 0xFF00FF) | (g & 0x00FF00) | (p & 0xFF000000);
}

// Sharp scaling into the picture rows [y0, y1) and columns [x0, x1) (picture
// coordinates) of out, which starts at the picture's top-left.  lut must
// hold pixels whose colour channels are 8 bits at 0, 8 and 16.
inline void convert_sharp(const std::uint8_t* src, const std::uint32_t lut[16], std::uint32_t* out,
                          int out_pitch, const sample_axis& xs, const sample_axis& ys, area pic) {
    for (int y = pic.y0; y < pic.y1; ++y) {
        const std::uint8_t* r0 = src + ys.a[y] * source_width;
        const std::uint8_t* r1 = src + ys.b[y] * source_width;
        const unsigned wy = ys.w[y];
        std::uint32_t* d = out + static_cast<std::ptrdiff_t>(y) * out_pitch;
        for (int x = pic.x0; x < pic.x1; ++x) {
            const unsigned wx = xs.w[x];
            std::uint32_t c = lut[r0[xs.a[x]] & 15];
            if (wx) c = blend(c, lut[r0[xs.b[x]] & 15], wx);
            if (wy) {
                std::uint32_t c1 = lut[r1[xs.a[x]] & 15];
                if (wx) c1 = blend(c1, lut[r1[xs.b[x]] & 15], wx);
                c = blend(c, c1, wy);
            }
            d[x] = c;
        }
    }
}

} // namespace platform::sdl
