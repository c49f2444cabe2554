#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Geometry and ARGB32 surfaces: the pixel memory that windows present and that text is drawn on.
// A surface belongs to one thread at a time; nothing here locks.
namespace platform {

struct Point {
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    int32_t width = 0;
    int32_t height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

// Left and top inclusive, width and height never negative once normalised.
struct Rect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;

    bool isEmpty() const { return width <= 0 || height <= 0; }
    int32_t right() const { return x + width; }
    int32_t bottom() const { return y + height; }
    bool contains(Point p) const { return p.x >= x && p.y >= y && p.x < right() && p.y < bottom(); }
    // Both in 64 bits, so rectangles near the ends of the range do not wrap.
    Rect intersected(const Rect& other) const;
    // The smallest rectangle holding both; an empty rectangle adds nothing.
    Rect united(const Rect& other) const;
    friend bool operator==(const Rect&, const Rect&) = default;
};

// 0xAARRGGBB, as cairo's ARGB32 keeps a pixel in native byte order.
using Color = uint32_t;
constexpr Color rgb(uint8_t r, uint8_t g, uint8_t b)
{
    return 0xff000000u | (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b);
}

// Premultiplied ARGB32 pixels, rows of `stride` pixels. Sizes are checked: a request beyond
// kMaxSurfaceSide on either side, or a negative one, leaves the surface empty and answers false.
class Surface {
public:
    static constexpr int32_t kMaxSurfaceSide = 16384;

    Surface() = default;
    Surface(int32_t width, int32_t height) { (void)resize(width, height); }

    // Keeps no pixels; a fresh surface is transparent black.
    [[nodiscard]] bool resize(int32_t width, int32_t height);

    int32_t width() const { return m_width; }
    int32_t height() const { return m_height; }
    int32_t stride() const { return m_width; }   // in pixels
    bool isEmpty() const { return m_width == 0 || m_height == 0; }
    Rect bounds() const { return {0, 0, m_width, m_height}; }

    uint32_t* data() { return m_pixels.data(); }
    const uint32_t* data() const { return m_pixels.data(); }
    uint32_t* row(int32_t y) { return m_pixels.data() + size_t(y) * size_t(m_width); }
    const uint32_t* row(int32_t y) const { return m_pixels.data() + size_t(y) * size_t(m_width); }
    // 0 outside the surface.
    Color pixel(int32_t x, int32_t y) const;

private:
    std::vector<uint32_t> m_pixels;
    int32_t m_width = 0;
    int32_t m_height = 0;
};

// A window onto ARGB32 pixels that someone else owns: a surface, or a picture whose memory rows lie
// bottom-up (a negative stride). `row(0)` is the top row in either case.
struct PixelView {
    uint32_t* pixels = nullptr;   // the top row
    int32_t width = 0;
    int32_t height = 0;
    ptrdiff_t stride = 0;         // pixels from one row to the next one down

    PixelView() = default;
    PixelView(uint32_t* top, int32_t w, int32_t h, ptrdiff_t s) : pixels(top), width(w), height(h), stride(s) {}
    PixelView(Surface& surface)   // NOLINT: a surface is a view of itself
        : pixels(surface.data()), width(surface.width()), height(surface.height()), stride(surface.stride()) {}
    bool isEmpty() const { return pixels == nullptr || width <= 0 || height <= 0; }
    Rect bounds() const { return {0, 0, width, height}; }
    uint32_t* row(int32_t y) const { return pixels + ptrdiff_t(y) * stride; }
};

struct ConstPixelView {
    const uint32_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    ptrdiff_t stride = 0;

    ConstPixelView() = default;
    ConstPixelView(const uint32_t* top, int32_t w, int32_t h, ptrdiff_t s) : pixels(top), width(w), height(h), stride(s) {}
    ConstPixelView(const Surface& surface)   // NOLINT
        : pixels(surface.data()), width(surface.width()), height(surface.height()), stride(surface.stride()) {}
    ConstPixelView(const PixelView& view)    // NOLINT
        : pixels(view.pixels), width(view.width), height(view.height), stride(view.stride) {}
    bool isEmpty() const { return pixels == nullptr || width <= 0 || height <= 0; }
    Rect bounds() const { return {0, 0, width, height}; }
    const uint32_t* row(int32_t y) const { return pixels + ptrdiff_t(y) * stride; }
};

// How a copied source meets the destination. The bitwise operations work on the colour bits; the
// alpha byte comes from the source for the two plain copies and stays the destination's otherwise,
// so that window buffers stay opaque and an inversion applied twice restores every pixel.
enum class RasterOp : uint8_t {
    SrcCopy,      // s
    NotSrcCopy,   // ~s
    SrcAnd,       // d & s
    SrcPaint,     // d | s
    SrcXnor,      // ~(d ^ s): destination XNOR source
    DstInvert,    // ~d, the source unused
};

// How a pen meets the destination (colour bits; alpha as for the bitwise copies).
enum class PenMode : uint8_t {
    Copy,     // the pen colour
    Merge,    // d | pen
    NotXor,   // ~(d ^ pen)
};

// Width 1 draws both end points; a dotted pen sets every second pixel whatever its width; a solid
// pen of width 3 or more has flat caps: the line ends at its end points, no further.
struct Pen {
    Color color = 0xff000000u;
    int32_t width = 1;
    bool dotted = false;
    PenMode mode = PenMode::Copy;
    friend bool operator==(const Pen&, const Pen&) = default;
};

// One byte per pixel, 1 where the picture shows its transparent colour; rows top-down.
struct Mask {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> bits;
    bool isEmpty() const { return width <= 0 || height <= 0; }
    bool at(int32_t x, int32_t y) const { return bits[size_t(y) * size_t(width) + size_t(x)] != 0; }
};

// The mask of the pixels whose colour bits (not alpha) equal the key's.
Mask makeTransparencyMask(ConstPixelView picture, Color key);

// A path for cairo: straight and cubic pieces in floating point; `close` joins back to the start.
class Path {
public:
    struct Element {
        enum Kind : uint8_t { Move, Line, Curve, Close } kind;
        double x[3];
        double y[3];
    };
    void moveTo(double x, double y) { m_elements.push_back({Element::Move, {x, 0, 0}, {y, 0, 0}}); }
    void lineTo(double x, double y) { m_elements.push_back({Element::Line, {x, 0, 0}, {y, 0, 0}}); }
    void curveTo(double x1, double y1, double x2, double y2, double x3, double y3)
    {
        m_elements.push_back({Element::Curve, {x1, x2, x3}, {y1, y2, y3}});
    }
    void close() { m_elements.push_back({Element::Close, {0, 0, 0}, {0, 0, 0}}); }
    void clear() { m_elements.clear(); }
    bool isEmpty() const { return m_elements.empty(); }
    const std::vector<Element>& elements() const { return m_elements; }
    // Every point moved by (dx, dy) after scaling by (sx, sy).
    void transform(double sx, double sy, double dx, double dy);

private:
    std::vector<Element> m_elements;
};

// Draws into one pixel view, always inside the clip (which never leaves the view). The pixel-exact
// work (lines, frames, fills, inversion, the raster operations, colour keys, masks and blending)
// is our own integer code; ellipses, polygons, paths and the good stretch are cairo's on the
// same pixels. Coordinates are the view's; nothing is drawn for an empty rectangle. Colours are
// pixel values (premultiplied; window colours are opaque, where both forms agree); shapes cover
// whole pixels or, antialiased, blend at their edges. A painter
// belongs to one thread at a time and keeps no pointer beyond the view it was given.
class Painter {
public:
    explicit Painter(PixelView target);
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    PixelView target() const { return m_target; }

    // The clip is intersected with the view; `clip()` answers what is in force.
    void setClip(const Rect& clip);
    void resetClip() { m_clip = m_target.bounds(); }
    const Rect& clip() const { return m_clip; }

    void setPen(const Pen& pen) { m_pen = pen; }
    const Pen& pen() const { return m_pen; }
    // cairo's shapes are antialiased unless switched off here (they then set whole pixels, and
    // a pen mode other than Copy applies to each of them).
    void setAntialias(bool on) { m_antialias = on; }
    bool antialias() const { return m_antialias; }

    // The pen position.
    void moveTo(Point p) { m_position = p; }
    Point position() const { return m_position; }
    // A line from the pen position to `p` with the pen; the position becomes `p`.
    void lineTo(Point p);
    // The same from `from`: what `moveTo` then `lineTo` does.
    void drawLine(Point from, Point to);
    // Pairs of points, one segment per pair (a trailing odd point is ignored).
    void drawSegments(const Point* points, size_t count);
    // The outline inside the rectangle: (l, t) to (r - 1, t) to (r - 1, b - 1) to (l, b - 1) to (l, t).
    void frameRect(const Rect& rect);

    // Pixels replaced by the colour.
    void fillRect(const Rect& rect, Color color);
    // Every colour bit flipped, alpha kept.
    void invertRect(const Rect& rect);

    // `from` of the source to `at`, combined by `op`; clipped on both sides.
    void copy(Point at, ConstPixelView source, const Rect& from, RasterOp op = RasterOp::SrcCopy);
    // `from` stretched onto `to` with cairo's good filter (the HALFTONE stretch): pixels replace.
    // Equal sizes are a plain SrcCopy.
    void stretch(const Rect& to, ConstPixelView source, const Rect& from);
    // Source pixels whose colour bits equal the key's are left out, the others replace; unequal
    // sizes pick the nearest source pixel.
    void copyKeyed(const Rect& to, ConstPixelView source, const Rect& from, Color key);
    // The picture drawn over the destination except where the mask is 1: a per-pixel select.
    // `size` of the picture from `from` goes to `at`; the mask is read at the same picture points
    // and counts as 0 outside itself.
    void drawWithMask(Point at, ConstPixelView picture, const Mask& mask, Point from, Size size);

    // Source-over of premultiplied pixels with a constant alpha on top of each pixel's own:
    // d = s * a / 255 + d * (1 - sa * a / 65025), rounded, saturated. Alpha 0 draws nothing.
    // Unequal sizes stretch the source with the good filter first.
    void blend(const Rect& to, ConstPixelView source, const Rect& from, uint8_t alpha);
    // The same for a source whose pixels carry no alpha of their own (treated as opaque).
    void blendOpaque(const Rect& to, ConstPixelView source, const Rect& from, uint8_t alpha);

    // The colour put over the pixels through an 8-bit coverage (255 = all colour), its top-left
    // corner at `at`: the compositing of text and antialiased shapes.
    void fillCoverage(Point at, const uint8_t* coverage, Size size, ptrdiff_t coverageStride, Color color);

    // cairo's shapes: outlines with the pen (its colour, width and dotted style), fills with the colour.
    void frameEllipse(const Rect& rect);
    void fillEllipse(const Rect& rect, Color color);
    void frameRoundRect(const Rect& rect, int32_t corner);
    void fillRoundRect(const Rect& rect, int32_t corner, Color color);
    void framePolygon(const Point* points, size_t count);
    void fillPolygon(const Point* points, size_t count, Color color);
    void drawPolyline(const Point* points, size_t count);
    void strokePath(const Path& path);
    void fillPath(const Path& path, Color color);

private:
    void plot(int32_t x, int32_t y);
    void solidLine(Point from, Point to);
    void dottedLine(Point from, Point to);
    void wideLine(Point from, Point to);

    PixelView m_target;
    Rect m_clip;
    Pen m_pen;
    Point m_position;
    bool m_antialias = true;
};

// Premultiplies straight ARGB (0xAARRGGBB with colours not yet scaled) and back; the straight
// helpers are for formulas written for straight values (unpremultiply of alpha 0 gives 0).
Color premultiplied(Color straight);
Color unpremultiplied(Color premultiplied);

// Clipped to the surface; the colour replaces the pixels (no blending).
void fillRect(Surface& target, const Rect& rect, Color color);

// Copies `from` of the source to (x, y) of the target, clipped on both sides; pixels replace.
void copyRect(Surface& target, int32_t x, int32_t y, const Surface& source, const Rect& from);

} // namespace platform
