#include "platform/draw.h"

#include <cairo.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace platform {

namespace {

constexpr uint32_t kPainterColourBits = 0x00ffffffu;
constexpr uint32_t kPainterAlphaBits = 0xff000000u;

// Exact round(x / 255) of two 8.8 lanes held in 0x00ff00ff, for x up to 255 * 255 in each lane.
inline uint32_t painterDiv255Lanes(uint32_t x)
{
    x += 0x00800080u;
    return ((x + ((x >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
}

// Every channel times m / 255, rounded.
inline uint32_t painterScale(uint32_t p, uint32_t m)
{
    const uint32_t rb = painterDiv255Lanes((p & 0x00ff00ffu) * m);
    const uint32_t ag = painterDiv255Lanes(((p >> 8) & 0x00ff00ffu) * m);
    return rb | (ag << 8);
}

// Per channel a + b, saturated at 255.
inline uint32_t painterAddSaturated(uint32_t a, uint32_t b)
{
    uint32_t rb = (a & 0x00ff00ffu) + (b & 0x00ff00ffu);
    uint32_t ag = ((a >> 8) & 0x00ff00ffu) + ((b >> 8) & 0x00ff00ffu);
    rb |= ((rb >> 8) & 0x00010001u) * 0xffu;
    ag |= ((ag >> 8) & 0x00010001u) * 0xffu;
    return (rb & 0x00ff00ffu) | ((ag & 0x00ff00ffu) << 8);
}

// Premultiplied source-over: s + d * (255 - sa) / 255.
inline uint32_t painterOver(uint32_t s, uint32_t d)
{
    return painterAddSaturated(s, painterScale(d, 255u - (s >> 24)));
}

inline uint32_t painterPenApply(PenMode mode, uint32_t d, uint32_t c)
{
    switch (mode) {
    case PenMode::Merge:
        return (d | (c & kPainterColourBits));
    case PenMode::NotXor:
        return ((~(d ^ c)) & kPainterColourBits) | (d & kPainterAlphaBits);
    case PenMode::Copy:
        break;
    }
    return c;
}

template <typename Op>
void painterRowOp(uint32_t* d, const uint32_t* s, int32_t n, Op op)
{
    for (int32_t i = 0; i < n; ++i)
        d[i] = op(d[i], s[i]);
}

void painterCopyRow(RasterOp op, uint32_t* d, const uint32_t* s, int32_t n)
{
    switch (op) {
    case RasterOp::SrcCopy: {
        // Never overlapping: a source sharing the target's memory was copied aside first. Rows of
        // pictures a page apart make the library's copy take a slow path; a plain loop does not.
        int32_t i = 0;
#if defined(__SSE2__)
        for (; i + 8 <= n; i += 8) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 4));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), a);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i + 4), b);
        }
#endif
        for (; i < n; ++i)
            d[i] = s[i];
        return;
    }
    case RasterOp::NotSrcCopy:
        painterRowOp(d, s, n, [](uint32_t, uint32_t v) { return v ^ kPainterColourBits; });
        return;
    case RasterOp::SrcAnd:
        painterRowOp(d, s, n, [](uint32_t a, uint32_t v) { return a & (v | kPainterAlphaBits); });
        return;
    case RasterOp::SrcPaint:
        painterRowOp(d, s, n, [](uint32_t a, uint32_t v) { return a | (v & kPainterColourBits); });
        return;
    case RasterOp::SrcXnor:
        painterRowOp(d, s, n, [](uint32_t a, uint32_t v) { return a ^ (~v & kPainterColourBits); });
        return;
    case RasterOp::DstInvert:
        for (int32_t i = 0; i < n; ++i)
            d[i] ^= kPainterColourBits;
        return;
    }
}

// One row of source-over with a constant alpha; the scalar form is the definition.
void painterBlendRow(uint32_t* out, const uint32_t* in, int32_t n, uint32_t a)
{
    int32_t x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i c128 = _mm_set1_epi16(128);
    const __m128i c257 = _mm_set1_epi16(257);
    const __m128i c255 = _mm_set1_epi16(255);
    const __m128i alpha = _mm_set1_epi16(int16_t(a));
    // round(v / 255) of 16-bit lanes holding at most 255 * 255.
    const auto div255 = [&](__m128i v) { return _mm_mulhi_epu16(_mm_add_epi16(v, c128), c257); };
    const auto half = [&](__m128i s16, __m128i d16) {
        if (a != 255)
            s16 = div255(_mm_mullo_epi16(s16, alpha));
        __m128i sa = _mm_shufflelo_epi16(s16, _MM_SHUFFLE(3, 3, 3, 3));
        sa = _mm_shufflehi_epi16(sa, _MM_SHUFFLE(3, 3, 3, 3));
        const __m128i keep = div255(_mm_mullo_epi16(d16, _mm_sub_epi16(c255, sa)));
        return _mm_add_epi16(s16, keep);
    };
    for (; x + 4 <= n; x += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + x));
        const __m128i lo = half(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
        const __m128i hi = half(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
        // The pack saturates each channel at 255.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; x < n; ++x)
        out[x] = painterOver(a == 255 ? in[x] : painterScale(in[x], a), out[x]);
}

// A source rectangle and where it lands, both clipped: `at` is the target point of `from`'s corner.
struct PainterSpan {
    Rect target;   // in the target
    Point source;  // the source point of target's corner
};

bool painterClipCopy(const Rect& clip, Point at, const Rect& sourceBounds, const Rect& from, PainterSpan& out)
{
    const Rect src = from.intersected(sourceBounds);
    if (src.isEmpty())
        return false;
    const int64_t dx = int64_t(at.x) - from.x;
    const int64_t dy = int64_t(at.y) - from.y;
    const int64_t left = std::max<int64_t>(src.x + dx, clip.x);
    const int64_t top = std::max<int64_t>(src.y + dy, clip.y);
    const int64_t right = std::min<int64_t>(int64_t(src.right()) + dx, clip.right());
    const int64_t bottom = std::min<int64_t>(int64_t(src.bottom()) + dy, clip.bottom());
    if (right <= left || bottom <= top)
        return false;
    out.target = {int32_t(left), int32_t(top), int32_t(right - left), int32_t(bottom - top)};
    out.source = {int32_t(left - dx), int32_t(top - dy)};
    return true;
}

bool painterOverlaps(const PixelView& target, const ConstPixelView& source)
{
    if (target.isEmpty() || source.isEmpty())
        return false;
    const auto range = [](const uint32_t* top, int32_t w, int32_t h, ptrdiff_t stride) {
        const uint32_t* a = top;
        const uint32_t* b = top + ptrdiff_t(h - 1) * stride;
        if (b < a)
            std::swap(a, b);
        return std::pair{reinterpret_cast<uintptr_t>(a), reinterpret_cast<uintptr_t>(b + w)};
    };
    const auto [t0, t1] = range(target.pixels, target.width, target.height, target.stride);
    const auto [s0, s1] = range(source.pixels, source.width, source.height, source.stride);
    return t0 < s1 && s0 < t1;
}

// A private top-down copy of a source rectangle, for sources that share memory with the target
// or that cairo cannot read in place.
struct PainterCopy {
    std::vector<uint32_t> pixels;
    ConstPixelView view;
    Rect from;
};

PainterCopy painterDetach(ConstPixelView source, const Rect& from)
{
    PainterCopy copy;
    const Rect src = from.intersected(source.bounds());
    if (src.isEmpty())
        return copy;
    copy.pixels.resize(size_t(src.width) * size_t(src.height));
    for (int32_t y = 0; y < src.height; ++y)
        std::memcpy(copy.pixels.data() + size_t(y) * size_t(src.width), source.row(src.y + y) + src.x,
                    size_t(src.width) * sizeof(uint32_t));
    copy.view = ConstPixelView(copy.pixels.data(), src.width, src.height, src.width);
    // `from` in the copy's coordinates, so that its clipped-away part stays where it was.
    copy.from = {from.x - src.x, from.y - src.y, from.width, from.height};
    return copy;
}

// Long lines are walked only over the clip: the pixel of line step i is computed, not accumulated.
// Along the longer axis every coordinate from the start to the end gets one pixel; across it the
// ideal line rounded half up. den > 0; the products of 32-bit spans need 128 bits.
int64_t painterRoundedDiv(__int128 num, int64_t den)
{
    const __int128 twice = 2 * num + den;
    const __int128 q = twice / (2 * __int128(den));
    return int64_t((twice % (2 * __int128(den)) < 0) ? q - 1 : q);
}

} // namespace

Color premultiplied(Color straight)
{
    const uint32_t a = straight >> 24;
    return (painterScale(straight, a) & kPainterColourBits) | (a << 24);
}

Color unpremultiplied(Color p)
{
    const uint32_t a = p >> 24;
    if (a == 0)
        return 0;
    const auto channel = [&](int shift) {
        const uint32_t c = (p >> shift) & 0xffu;
        return std::min<uint32_t>(255u, (c * 255u + a / 2) / a) << shift;
    };
    return (a << 24) | channel(16) | channel(8) | channel(0);
}

Mask makeTransparencyMask(ConstPixelView picture, Color key)
{
    Mask mask;
    if (picture.isEmpty())
        return mask;
    mask.width = picture.width;
    mask.height = picture.height;
    mask.bits.resize(size_t(picture.width) * size_t(picture.height));
    for (int32_t y = 0; y < picture.height; ++y) {
        const uint32_t* row = picture.row(y);
        uint8_t* out = mask.bits.data() + size_t(y) * size_t(picture.width);
        for (int32_t x = 0; x < picture.width; ++x)
            out[x] = ((row[x] ^ key) & kPainterColourBits) == 0 ? 1 : 0;
    }
    return mask;
}

void Path::transform(double sx, double sy, double dx, double dy)
{
    for (Element& e : m_elements)
        for (int i = 0; i < 3; ++i) {
            e.x[i] = e.x[i] * sx + dx;
            e.y[i] = e.y[i] * sy + dy;
        }
}

Painter::Painter(PixelView target) : m_target(target), m_clip(target.isEmpty() ? Rect{} : target.bounds()) {}

Painter::~Painter() = default;

void Painter::setClip(const Rect& clip)
{
    m_clip = m_target.isEmpty() ? Rect{} : clip.intersected(m_target.bounds());
}

void Painter::plot(int32_t x, int32_t y)
{
    if (!m_clip.contains({x, y}))
        return;
    uint32_t& d = m_target.row(y)[x];
    d = painterPenApply(m_pen.mode, d, m_pen.color);
}

void Painter::fillRect(const Rect& rect, Color color)
{
    const Rect part = rect.intersected(m_clip);
    for (int32_t y = part.y; y < part.bottom(); ++y) {
        uint32_t* out = m_target.row(y) + part.x;
#if defined(__x86_64__)
        // The string store fills long rows near memset's speed, where a vector loop reaches about
        // half; it starts too slowly for short rows, which the vector loop fills several times faster.
        if (part.width >= 256) {
            size_t n = size_t(part.width);
            asm volatile("rep stosl" : "+D"(out), "+c"(n) : "a"(color) : "memory");
            continue;
        }
#endif
        std::fill_n(out, part.width, color);
    }
}

void Painter::invertRect(const Rect& rect)
{
    const Rect part = rect.intersected(m_clip);
    for (int32_t y = part.y; y < part.bottom(); ++y)
        painterCopyRow(RasterOp::DstInvert, m_target.row(y) + part.x, nullptr, part.width);
}

void Painter::lineTo(Point p)
{
    const Point from = m_position;
    m_position = p;
    if (m_clip.isEmpty())
        return;
    if (m_pen.dotted)
        dottedLine(from, p);
    else if (m_pen.width >= 2)
        wideLine(from, p);
    else
        solidLine(from, p);
}

void Painter::drawLine(Point from, Point to)
{
    moveTo(from);
    lineTo(to);
}

void Painter::drawSegments(const Point* points, size_t count)
{
    if (!points)
        return;
    for (size_t i = 0; i + 1 < count; i += 2)
        drawLine(points[i], points[i + 1]);
}

void Painter::frameRect(const Rect& rect)
{
    if (rect.isEmpty())
        return;
    const int32_t r = int32_t(std::min<int64_t>(int64_t(rect.x) + rect.width - 1, INT32_MAX));
    const int32_t b = int32_t(std::min<int64_t>(int64_t(rect.y) + rect.height - 1, INT32_MAX));
    if (m_pen.width <= 1 && !m_pen.dotted) {
        // Each pixel once, so that an inverting pen applied twice restores the frame.
        const int32_t w = r - rect.x + 1;
        const int32_t h = b - rect.y + 1;
        const auto hline = [&](int32_t y) {
            const Rect part = Rect{rect.x, y, w, 1}.intersected(m_clip);
            for (int32_t x = part.x; x < part.right(); ++x)
                plot(x, y);
        };
        const auto vline = [&](int32_t x) {
            const Rect part = Rect{x, rect.y + 1, 1, h - 2}.intersected(m_clip);
            for (int32_t y = part.y; y < part.bottom(); ++y)
                plot(x, y);
        };
        hline(rect.y);
        if (h > 1)
            hline(b);
        if (h > 2) {
            vline(rect.x);
            if (w > 1)
                vline(r);
        }
        m_position = {rect.x, rect.y};
        return;
    }
    moveTo({rect.x, rect.y});
    lineTo({r, rect.y});
    lineTo({r, b});
    lineTo({rect.x, b});
    lineTo({rect.x, rect.y});
}

void Painter::solidLine(Point from, Point to)
{
    const int64_t dx = int64_t(to.x) - from.x;
    const int64_t dy = int64_t(to.y) - from.y;
    if (std::llabs(dx) >= std::llabs(dy)) {
        // Walk x from left to right over the clip only.
        if (dx < 0)
            std::swap(from, to);
        const int64_t ddx = int64_t(to.x) - from.x;
        const int64_t ddy = int64_t(to.y) - from.y;
        const int64_t x0 = std::max<int64_t>(from.x, m_clip.x);
        const int64_t x1 = std::min<int64_t>(to.x, int64_t(m_clip.right()) - 1);
        for (int64_t x = x0; x <= x1; ++x) {
            const int64_t y = ddx == 0 ? from.y : from.y + painterRoundedDiv(__int128(x - from.x) * ddy, ddx);
            if (y >= m_clip.y && y < m_clip.bottom())
                plot(int32_t(x), int32_t(y));
        }
    } else {
        if (dy < 0)
            std::swap(from, to);
        const int64_t ddx = int64_t(to.x) - from.x;
        const int64_t ddy = int64_t(to.y) - from.y;
        const int64_t y0 = std::max<int64_t>(from.y, m_clip.y);
        const int64_t y1 = std::min<int64_t>(to.y, int64_t(m_clip.bottom()) - 1);
        for (int64_t y = y0; y <= y1; ++y) {
            const int64_t x = from.x + painterRoundedDiv(__int128(y - from.y) * ddx, ddy);
            if (x >= m_clip.x && x < m_clip.right())
                plot(int32_t(x), int32_t(y));
        }
    }
}

void Painter::dottedLine(Point from, Point to)
{
    // Every second pixel counted from the smaller end of the longer axis, whatever the pen width.
    const int64_t dx = int64_t(to.x) - from.x;
    const int64_t dy = int64_t(to.y) - from.y;
    const bool alongX = std::llabs(dx) >= std::llabs(dy);
    if ((alongX && dx < 0) || (!alongX && dy < 0))
        std::swap(from, to);
    const int64_t ddx = int64_t(to.x) - from.x;
    const int64_t ddy = int64_t(to.y) - from.y;
    if (alongX) {
        int64_t x0 = std::max<int64_t>(from.x, m_clip.x);
        x0 += (x0 - from.x) & 1;
        const int64_t x1 = std::min<int64_t>(to.x, int64_t(m_clip.right()) - 1);
        for (int64_t x = x0; x <= x1; x += 2) {
            const int64_t y = ddx == 0 ? from.y : from.y + painterRoundedDiv(__int128(x - from.x) * ddy, ddx);
            if (y >= m_clip.y && y < m_clip.bottom())
                plot(int32_t(x), int32_t(y));
        }
    } else {
        int64_t y0 = std::max<int64_t>(from.y, m_clip.y);
        y0 += (y0 - from.y) & 1;
        const int64_t y1 = std::min<int64_t>(to.y, int64_t(m_clip.bottom()) - 1);
        for (int64_t y = y0; y <= y1; y += 2) {
            const int64_t x = from.x + painterRoundedDiv(__int128(y - from.y) * ddx, ddy);
            if (x >= m_clip.x && x < m_clip.right())
                plot(int32_t(x), int32_t(y));
        }
    }
}

void Painter::wideLine(Point from, Point to)
{
    const int64_t w = m_pen.width;
    if (from.y == to.y || from.x == to.x) {
        // Flat caps: the band runs from the smaller to the larger end point, the pen's width across.
        Rect band;
        if (from.y == to.y) {
            const int64_t x0 = std::min(from.x, to.x);
            const int64_t len = std::max<int64_t>(std::llabs(int64_t(to.x) - from.x), 1);
            const int64_t top = int64_t(from.y) - w / 2;
            band = {int32_t(std::clamp<int64_t>(x0, INT32_MIN, INT32_MAX)),
                    int32_t(std::clamp<int64_t>(top, INT32_MIN, INT32_MAX)), int32_t(std::min<int64_t>(len, INT32_MAX)),
                    int32_t(w)};
        } else {
            const int64_t y0 = std::min(from.y, to.y);
            const int64_t len = std::max<int64_t>(std::llabs(int64_t(to.y) - from.y), 1);
            const int64_t left = int64_t(from.x) - w / 2;
            band = {int32_t(std::clamp<int64_t>(left, INT32_MIN, INT32_MAX)),
                    int32_t(std::clamp<int64_t>(y0, INT32_MIN, INT32_MAX)), int32_t(w),
                    int32_t(std::min<int64_t>(len, INT32_MAX))};
        }
        const Rect part = band.intersected(m_clip);
        for (int32_t y = part.y; y < part.bottom(); ++y)
            for (int32_t x = part.x; x < part.right(); ++x)
                plot(x, y);
        return;
    }
    const Point pts[2] = {from, to};
    const bool keep = m_antialias;
    m_antialias = false;
    drawPolyline(pts, 2);
    m_antialias = keep;
}

void Painter::copy(Point at, ConstPixelView source, const Rect& from, RasterOp op)
{
    if (op == RasterOp::DstInvert) {
        const Rect dest{at.x, at.y, from.width, from.height};
        invertRect(dest);
        return;
    }
    if (source.isEmpty() || m_clip.isEmpty())
        return;
    PainterCopy detached;
    Rect fromRect = from;
    if (painterOverlaps(m_target, source)) {
        detached = painterDetach(source, from);
        source = detached.view;
        fromRect = detached.from;
        if (source.isEmpty())
            return;
    }
    PainterSpan span;
    if (!painterClipCopy(m_clip, at, source.bounds(), fromRect, span))
        return;
    for (int32_t y = 0; y < span.target.height; ++y)
        painterCopyRow(op, m_target.row(span.target.y + y) + span.target.x,
                       source.row(span.source.y + y) + span.source.x, span.target.width);
}

void Painter::copyKeyed(const Rect& to, ConstPixelView source, const Rect& from, Color key)
{
    if (to.isEmpty() || from.isEmpty() || source.isEmpty())
        return;
    const Rect part = to.intersected(m_clip);
    for (int32_t y = part.y; y < part.bottom(); ++y) {
        const int64_t sy = from.y + int64_t((__int128(2 * (int64_t(y) - to.y) + 1) * from.height) / (2 * int64_t(to.height)));
        if (sy < 0 || sy >= source.height)
            continue;
        const uint32_t* in = source.row(int32_t(sy));
        uint32_t* out = m_target.row(y);
        for (int32_t x = part.x; x < part.right(); ++x) {
            const int64_t sx = from.x + int64_t((__int128(2 * (int64_t(x) - to.x) + 1) * from.width) / (2 * int64_t(to.width)));
            if (sx < 0 || sx >= source.width)
                continue;
            const uint32_t s = in[sx];
            if (((s ^ key) & kPainterColourBits) != 0)
                out[x] = s;
        }
    }
}

void Painter::drawWithMask(Point at, ConstPixelView picture, const Mask& mask, Point from, Size size)
{
    if (picture.isEmpty())
        return;
    PainterSpan span;
    if (!painterClipCopy(m_clip, at, picture.bounds(), {from.x, from.y, size.width, size.height}, span))
        return;
    for (int32_t y = 0; y < span.target.height; ++y) {
        const int32_t py = span.source.y + y;
        const uint32_t* in = picture.row(py) + span.source.x;
        uint32_t* out = m_target.row(span.target.y + y) + span.target.x;
        const bool maskRow = py < mask.height && !mask.isEmpty();
        for (int32_t x = 0; x < span.target.width; ++x) {
            const int32_t px = span.source.x + x;
            if (maskRow && px < mask.width && mask.at(px, py))
                continue;
            out[x] = in[x];
        }
    }
}

void Painter::blend(const Rect& to, ConstPixelView source, const Rect& from, uint8_t alpha)
{
    if (alpha == 0 || to.isEmpty() || from.isEmpty() || source.isEmpty() || m_clip.isEmpty())
        return;
    if (to.width != from.width || to.height != from.height) {
        // Stretch the visible part into a private picture, then blend that.
        const Rect part = to.intersected(m_clip);
        Surface scaled(part.width, part.height);
        if (scaled.isEmpty())
            return;
        Painter inner(scaled);
        inner.stretch({int32_t(int64_t(to.x) - part.x), int32_t(int64_t(to.y) - part.y), to.width, to.height}, source, from);
        blend(part, scaled, scaled.bounds(), alpha);
        return;
    }
    PainterCopy detached;
    Rect fromRect = from;
    if (painterOverlaps(m_target, source)) {
        detached = painterDetach(source, from);
        source = detached.view;
        fromRect = detached.from;
    }
    PainterSpan span;
    if (!painterClipCopy(m_clip, {to.x, to.y}, source.bounds(), fromRect, span))
        return;
    for (int32_t y = 0; y < span.target.height; ++y)
        painterBlendRow(m_target.row(span.target.y + y) + span.target.x,
                        source.row(span.source.y + y) + span.source.x, span.target.width, alpha);
}

void Painter::fillCoverage(Point at, const uint8_t* coverage, Size size, ptrdiff_t coverageStride, Color color)
{
    if (!coverage || size.width <= 0 || size.height <= 0)
        return;
    const Rect part = Rect{at.x, at.y, size.width, size.height}.intersected(m_clip);
    for (int32_t y = part.y; y < part.bottom(); ++y) {
        const uint8_t* m = coverage + ptrdiff_t(y - at.y) * coverageStride + (part.x - at.x);
        uint32_t* out = m_target.row(y) + part.x;
        const int32_t n = part.width;
        int32_t x = 0;
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        const __m128i c128 = _mm_set1_epi16(128);
        const __m128i c257 = _mm_set1_epi16(257);
        const __m128i c255 = _mm_set1_epi16(255);
        const __m128i colour16 = _mm_unpacklo_epi8(_mm_set1_epi32(int32_t(color)), zero);
        const auto div255 = [&](__m128i v) { return _mm_mulhi_epu16(_mm_add_epi16(v, c128), c257); };
        const auto half = [&](__m128i m16, __m128i d16) {
            const __m128i s16 = div255(_mm_mullo_epi16(colour16, m16));
            __m128i sa = _mm_shufflelo_epi16(s16, _MM_SHUFFLE(3, 3, 3, 3));
            sa = _mm_shufflehi_epi16(sa, _MM_SHUFFLE(3, 3, 3, 3));
            return _mm_add_epi16(s16, div255(_mm_mullo_epi16(d16, _mm_sub_epi16(c255, sa))));
        };
        for (; x + 4 <= n; x += 4) {
            uint32_t m4;
            std::memcpy(&m4, m + x, 4);
            if (m4 == 0)
                continue;
            if (m4 == 0xffffffffu && (color >> 24) == 0xff) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_set1_epi32(int32_t(color)));
                continue;
            }
            __m128i mv = _mm_cvtsi32_si128(int32_t(m4));
            mv = _mm_unpacklo_epi8(mv, mv);
            mv = _mm_unpacklo_epi16(mv, mv);   // each coverage byte four times
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + x));
            const __m128i lo = half(_mm_unpacklo_epi8(mv, zero), _mm_unpacklo_epi8(d, zero));
            const __m128i hi = half(_mm_unpackhi_epi8(mv, zero), _mm_unpackhi_epi8(d, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(lo, hi));
        }
#endif
        for (; x < n; ++x) {
            const uint32_t cover = m[x];
            if (cover != 0)
                out[x] = painterOver(cover == 255 ? color : painterScale(color, cover), out[x]);
        }
    }
}

void Painter::blendOpaque(const Rect& to, ConstPixelView source, const Rect& from, uint8_t alpha)
{
    if (source.isEmpty())
        return;
    const Rect src = from.intersected(source.bounds());
    if (src.isEmpty())
        return;
    PainterCopy opaque = painterDetach(source, from);
    for (uint32_t& p : opaque.pixels)
        p |= kPainterAlphaBits;
    blend(to, opaque.view, opaque.from, alpha);
}


namespace {

// Clamps a double coordinate to what cairo's 24.8 fixed point holds, so hostile values cannot wrap.
double painterCairoCoord(double v)
{
    constexpr double kLimit = 4.0e6;
    return std::isfinite(v) ? std::clamp(v, -kLimit, kLimit) : 0.0;
}

// The area of the target that a shape can touch: its bounds widened by the pen, inside the clip.
Rect painterShapeBox(double x0, double y0, double x1, double y1, double pad, const Rect& clip)
{
    const double l = std::floor(std::min(x0, x1) - pad);
    const double t = std::floor(std::min(y0, y1) - pad);
    const double r = std::ceil(std::max(x0, x1) + pad);
    const double b = std::ceil(std::max(y0, y1) + pad);
    const auto fit = [](double v) { return int64_t(std::clamp(v, double(INT32_MIN), double(INT32_MAX))); };
    const int64_t left = std::max<int64_t>(fit(l), clip.x);
    const int64_t top = std::max<int64_t>(fit(t), clip.y);
    const int64_t right = std::min<int64_t>(fit(r), clip.right());
    const int64_t bottom = std::min<int64_t>(fit(b), clip.bottom());
    if (right <= left || bottom <= top)
        return {};
    return {int32_t(left), int32_t(top), int32_t(right - left), int32_t(bottom - top)};
}

} // namespace

// cairo renders the shape's coverage into an 8-bit mask of the box; our own compositing puts the
// colour through it, so negative strides, pen modes and the clip work the same for every shape.
template <typename Build>
static void painterCoverShape(PixelView target, const Rect& box, bool antialias, PenMode mode, Color color,
                              Build build)
{
    if (box.isEmpty())
        return;
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, box.width, box.height);
    if (cairo_surface_status(mask) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(mask);
        return;
    }
    cairo_t* cr = cairo_create(mask);
    cairo_translate(cr, -double(box.x), -double(box.y));
    cairo_set_antialias(cr, antialias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    build(cr);
    const bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    cairo_surface_flush(mask);
    if (ok) {
        const unsigned char* bits = cairo_image_surface_get_data(mask);
        const int stride = cairo_image_surface_get_stride(mask);
        if (mode == PenMode::Copy) {
            Painter cover(target);
            cover.fillCoverage({box.x, box.y}, bits, {box.width, box.height}, stride, color);
            cairo_surface_destroy(mask);
            return;
        }
        for (int32_t y = 0; y < box.height; ++y) {
            const unsigned char* m = bits + ptrdiff_t(y) * stride;
            uint32_t* out = target.row(box.y + y) + box.x;
            for (int32_t x = 0; x < box.width; ++x) {
                const uint32_t cover = m[x];
                if (cover == 0)
                    continue;
                if (cover >= 128)
                    out[x] = painterPenApply(mode, out[x], color);
            }
        }
    }
    cairo_surface_destroy(mask);
}

namespace {

void painterStrokeSetup(cairo_t* cr, const Pen& pen)
{
    cairo_set_line_width(cr, std::max(1, pen.dotted ? 1 : pen.width));
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    if (pen.dotted) {
        const double dash[1] = {1.0};
        cairo_set_dash(cr, dash, 1, 0);
    }
}

void painterPolygonPath(cairo_t* cr, const Point* points, size_t count, double shift)
{
    for (size_t i = 0; i < count; ++i) {
        const double x = painterCairoCoord(points[i].x + shift);
        const double y = painterCairoCoord(points[i].y + shift);
        if (i == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
}

void painterRoundRectPath(cairo_t* cr, const Rect& rect, int32_t corner, double inset)
{
    const double l = rect.x + inset;
    const double t = rect.y + inset;
    const double w = std::max(0.0, rect.width - 2 * inset);
    const double h = std::max(0.0, rect.height - 2 * inset);
    const double r = std::clamp(corner / 2.0, 0.0, std::min(w, h) / 2);
    if (r <= 0) {
        cairo_rectangle(cr, l, t, w, h);
        return;
    }
    cairo_new_sub_path(cr);
    cairo_arc(cr, l + w - r, t + r, r, -M_PI / 2, 0);
    cairo_arc(cr, l + w - r, t + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, l + r, t + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, l + r, t + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void painterEllipsePath(cairo_t* cr, const Rect& rect, double inset)
{
    const double rx = (rect.width - 2 * inset) / 2.0;
    const double ry = (rect.height - 2 * inset) / 2.0;
    if (rx <= 0 || ry <= 0)
        return;
    cairo_save(cr);
    cairo_translate(cr, rect.x + rect.width / 2.0, rect.y + rect.height / 2.0);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_close_path(cr);
    cairo_restore(cr);
}

template <typename Fn>
void painterPointBounds(const Point* points, size_t count, Fn fn)
{
    int32_t l = INT32_MAX, t = INT32_MAX, r = INT32_MIN, b = INT32_MIN;
    for (size_t i = 0; i < count; ++i) {
        l = std::min(l, points[i].x);
        t = std::min(t, points[i].y);
        r = std::max(r, points[i].x);
        b = std::max(b, points[i].y);
    }
    fn(double(l), double(t), double(r), double(b));
}

} // namespace

void Painter::frameEllipse(const Rect& rect)
{
    if (rect.isEmpty())
        return;
    const Pen pen = m_pen;
    const double inset = std::max(1, pen.width) / 2.0;
    const Rect box = painterShapeBox(rect.x, rect.y, double(rect.x) + rect.width, double(rect.y) + rect.height, 1, m_clip);
    painterCoverShape(m_target, box, m_antialias, pen.mode, pen.color, [&](cairo_t* cr) {
        painterStrokeSetup(cr, pen);
        painterEllipsePath(cr, rect, inset);
        cairo_stroke(cr);
    });
}

void Painter::fillEllipse(const Rect& rect, Color color)
{
    if (rect.isEmpty())
        return;
    const Rect box = painterShapeBox(rect.x, rect.y, double(rect.x) + rect.width, double(rect.y) + rect.height, 1, m_clip);
    painterCoverShape(m_target, box, m_antialias, PenMode::Copy, color, [&](cairo_t* cr) {
        painterEllipsePath(cr, rect, 0);
        cairo_fill(cr);
    });
}

void Painter::frameRoundRect(const Rect& rect, int32_t corner)
{
    if (rect.isEmpty())
        return;
    const Pen pen = m_pen;
    const double inset = std::max(1, pen.width) / 2.0;
    const Rect box = painterShapeBox(rect.x, rect.y, double(rect.x) + rect.width, double(rect.y) + rect.height, 1, m_clip);
    painterCoverShape(m_target, box, m_antialias, pen.mode, pen.color, [&](cairo_t* cr) {
        painterStrokeSetup(cr, pen);
        painterRoundRectPath(cr, rect, corner, inset);
        cairo_stroke(cr);
    });
}

void Painter::fillRoundRect(const Rect& rect, int32_t corner, Color color)
{
    if (rect.isEmpty())
        return;
    const Rect box = painterShapeBox(rect.x, rect.y, double(rect.x) + rect.width, double(rect.y) + rect.height, 1, m_clip);
    painterCoverShape(m_target, box, m_antialias, PenMode::Copy, color, [&](cairo_t* cr) {
        painterRoundRectPath(cr, rect, corner, 0);
        cairo_fill(cr);
    });
}

void Painter::framePolygon(const Point* points, size_t count)
{
    if (!points || count < 2)
        return;
    const Pen pen = m_pen;
    painterPointBounds(points, count, [&](double l, double t, double r, double b) {
        // A miter can reach far beyond a sharp corner: pad by the miter limit's reach.
        const double pad = std::max(1, pen.width) * 6.0 + 2;
        const Rect box = painterShapeBox(l, t, r, b, pad, m_clip);
        painterCoverShape(m_target, box, m_antialias, pen.mode, pen.color, [&](cairo_t* cr) {
            painterStrokeSetup(cr, pen);
            painterPolygonPath(cr, points, count, 0.5);
            cairo_close_path(cr);
            cairo_stroke(cr);
        });
    });
}

void Painter::fillPolygon(const Point* points, size_t count, Color color)
{
    if (!points || count < 3)
        return;
    painterPointBounds(points, count, [&](double l, double t, double r, double b) {
        const Rect box = painterShapeBox(l, t, r, b, 1, m_clip);
        painterCoverShape(m_target, box, m_antialias, PenMode::Copy, color, [&](cairo_t* cr) {
            painterPolygonPath(cr, points, count, 0);
            cairo_close_path(cr);
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
            cairo_fill(cr);
        });
    });
}

void Painter::drawPolyline(const Point* points, size_t count)
{
    if (!points || count < 2)
        return;
    const Pen pen = m_pen;
    painterPointBounds(points, count, [&](double l, double t, double r, double b) {
        const double pad = std::max(1, pen.width) * 6.0 + 2;
        const Rect box = painterShapeBox(l, t, r, b, pad, m_clip);
        painterCoverShape(m_target, box, m_antialias, pen.mode, pen.color, [&](cairo_t* cr) {
            painterStrokeSetup(cr, pen);
            painterPolygonPath(cr, points, count, 0.5);
            cairo_stroke(cr);
        });
    });
}

namespace {

template <typename Fn>
void painterPathBounds(const Path& path, Fn fn)
{
    double l = std::numeric_limits<double>::max(), t = l, r = -l, b = -l;
    for (const Path::Element& e : path.elements()) {
        const int n = e.kind == Path::Element::Curve ? 3 : e.kind == Path::Element::Close ? 0 : 1;
        for (int i = 0; i < n; ++i) {
            const double x = painterCairoCoord(e.x[i]);
            const double y = painterCairoCoord(e.y[i]);
            l = std::min(l, x);
            t = std::min(t, y);
            r = std::max(r, x);
            b = std::max(b, y);
        }
    }
    if (l <= r && t <= b)
        fn(l, t, r, b);
}

void painterBuildPath(cairo_t* cr, const Path& path)
{
    for (const Path::Element& e : path.elements()) {
        switch (e.kind) {
        case Path::Element::Move:
            cairo_move_to(cr, painterCairoCoord(e.x[0]), painterCairoCoord(e.y[0]));
            break;
        case Path::Element::Line:
            cairo_line_to(cr, painterCairoCoord(e.x[0]), painterCairoCoord(e.y[0]));
            break;
        case Path::Element::Curve:
            cairo_curve_to(cr, painterCairoCoord(e.x[0]), painterCairoCoord(e.y[0]), painterCairoCoord(e.x[1]),
                           painterCairoCoord(e.y[1]), painterCairoCoord(e.x[2]), painterCairoCoord(e.y[2]));
            break;
        case Path::Element::Close:
            cairo_close_path(cr);
            break;
        }
    }
}

} // namespace

void Painter::strokePath(const Path& path)
{
    const Pen pen = m_pen;
    painterPathBounds(path, [&](double l, double t, double r, double b) {
        const double pad = std::max(1, pen.width) * 6.0 + 2;
        const Rect box = painterShapeBox(l, t, r, b, pad, m_clip);
        painterCoverShape(m_target, box, m_antialias, pen.mode, pen.color, [&](cairo_t* cr) {
            painterStrokeSetup(cr, pen);
            painterBuildPath(cr, path);
            cairo_stroke(cr);
        });
    });
}

void Painter::fillPath(const Path& path, Color color)
{
    painterPathBounds(path, [&](double l, double t, double r, double b) {
        const Rect box = painterShapeBox(l, t, r, b, 1, m_clip);
        painterCoverShape(m_target, box, m_antialias, PenMode::Copy, color, [&](cairo_t* cr) {
            painterBuildPath(cr, path);
            cairo_fill(cr);
        });
    });
}

void Painter::stretch(const Rect& to, ConstPixelView source, const Rect& from)
{
    if (to.isEmpty() || from.isEmpty() || source.isEmpty())
        return;
    if (to.width == from.width && to.height == from.height) {
        copy({to.x, to.y}, source, from, RasterOp::SrcCopy);
        return;
    }
    const Rect part = to.intersected(m_clip);
    if (part.isEmpty())
        return;
    // cairo reads top-down memory only, and must not read what it writes.
    PainterCopy detached;
    Rect fromRect = from;
    if (source.stride <= 0 || painterOverlaps(m_target, source)) {
        detached = painterDetach(source, from);
        source = detached.view;
        fromRect = detached.from;
        if (source.isEmpty())
            return;
    }
    cairo_surface_t* in = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(source.pixels)), CAIRO_FORMAT_ARGB32, source.width,
        source.height, int(source.stride * ptrdiff_t(sizeof(uint32_t))));
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, part.width, part.height);
    if (cairo_surface_status(in) == CAIRO_STATUS_SUCCESS && cairo_surface_status(out) == CAIRO_STATUS_SUCCESS) {
        cairo_t* cr = cairo_create(out);
        cairo_translate(cr, -double(part.x) + to.x, -double(part.y) + to.y);
        cairo_scale(cr, double(to.width) / fromRect.width, double(to.height) / fromRect.height);
        cairo_set_source_surface(cr, in, -double(fromRect.x), -double(fromRect.y));
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        const bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
        cairo_destroy(cr);
        cairo_surface_flush(out);
        if (ok) {
            const unsigned char* bits = cairo_image_surface_get_data(out);
            const int stride = cairo_image_surface_get_stride(out);
            for (int32_t y = 0; y < part.height; ++y)
                std::memcpy(m_target.row(part.y + y) + part.x, bits + ptrdiff_t(y) * stride,
                            size_t(part.width) * sizeof(uint32_t));
        }
    }
    cairo_surface_destroy(out);
    cairo_surface_destroy(in);
}

} // namespace platform
