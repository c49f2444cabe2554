#pragma once

#include <cstdint>

#include "foundation/graphics/upoint.h"

namespace Orvantide {

// A rectangle in integer pixels, half-open: the left and top edges belong to it, the right and
// bottom ones do not. No operation normalises it; edges are taken as they are. Plain value.
struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    friend bool operator==(const Rect&, const Rect&) = default;

    int32_t getWidth() const { return right - left; }
    int32_t getHeight() const { return bottom - top; }

    void clear() { left = top = right = bottom = 0; }
    void set(int32_t l, int32_t t, int32_t r, int32_t b) { left = l, top = t, right = r, bottom = b; }
    void setSize(int32_t width, int32_t height) { set(0, 0, width, height); }
    void setCorners(const Point& topLeft, const Point& bottomRight) { set(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y); }
    void setOriginSize(const Point& topLeft, int32_t width, int32_t height)
    {
        set(topLeft.x, topLeft.y, topLeft.x + width, topLeft.y + height);
    }
    void assign(const Rect& other) { *this = other; }
    Rect& copyTo(Rect& out) const { return out = *this; }
    void moveTo(const Point& point) { offset(point.x - left, point.y - top); }
    void offset(int32_t dx, int32_t dy) { left += dx, right += dx, top += dy, bottom += dy; }
    void offsetByPoint(const Point& point) { offset(point.x, point.y); }
    void inset(int32_t d) { insetEdges(d, d, d, d); }
    void insetXY(int32_t dx, int32_t dy) { insetEdges(dx, dy, dx, dy); }
    void insetEdges(int32_t l, int32_t t, int32_t r, int32_t b) { left += l, top += t, right -= r, bottom -= b; }

    bool pointInside(const Point& p) const { return left <= p.x && p.x < right && top <= p.y && p.y < bottom; }
    bool containsPoints(const Point& a, const Point& b) const { return pointInside(a) && pointInside(b); }
    bool contains(const Rect& o) const { return o.left >= left && o.top >= top && o.right <= right && o.bottom <= bottom; }
    bool isEmpty() const { return left >= right || top >= bottom; }
    bool equals(const Rect& o) const { return *this == o; }
    bool differs(const Rect& o) const { return !(*this == o); }
    // Rectangles that only touch overlap.
    bool overlaps(const Rect& o) const { return overlapsHorizontally(o) && overlapsVertically(o); }
    bool overlapsHorizontally(const Rect& o) const;
    bool overlapsVertically(const Rect& o) const;

    // Clips to the other; an empty result collapses onto its left and top edges. True when the result
    // is not empty.
    bool intersect(const Rect& o);
    // The overlap into out; (0, 0, 0, 0) and false when the two neither overlap nor touch.
    bool getIntersection(const Rect& o, Rect& out) const;
    // Grows to the union, with no test for emptiness of either side. True when the result is not empty.
    bool unite(const Rect& o);
    // Removes the covered part when the rest stays a rectangle; a cover that would split it leaves it
    // unchanged. True when nothing remains.
    bool subtract(const Rect& o);
    // Moves, size kept, into the other; false and unchanged when it is wider or taller.
    bool moveInside(const Rect& o);
    void centerIn(const Rect& o) { centerHorizontally(o), centerVertically(o); }
    void centerHorizontally(const Rect& o);
    void centerVertically(const Rect& o);
    // Clamps into the closed range: x may equal right.
    void clampPoint(Point& p) const;
    // 1 below, 2 above, 4 right of, 8 left of the rectangle taken as closed.
    int32_t clipCode(const Point& p) const;
    // Clips the segment to the rectangle taken as closed; true when a part remains.
    bool clipLine(Point& a, Point& b) const;
    bool intersectsLine(const Point& a, const Point& b) const
    {
        Point p = a, q = b;
        return clipLine(p, q);
    }

    // Shrinks to the overlap with the other, leaving an inverted rectangle when they do not meet.
    void clipTo(const Rect& o);
};

} // namespace Orvantide

// A rectangle as an object: created by class name, stored in object archives (top, left, bottom,
// right) and attribute archives ("L", "T", "R", "B"). Views keep their frame and bounds as these.
// Copies start a count of their own; assignment copies the value only. One thread at a time.
class URect : public CmObject, public Orvantide::Rect {
    CM_DECLARE_CLASS(URect, CmObject)
public:
    URect() = default;
    URect(const Orvantide::Rect& rect) : Orvantide::Rect(rect) {}
    URect(int32_t l, int32_t t, int32_t r, int32_t b) : Orvantide::Rect{l, t, r, b} {}
    URect(int32_t width, int32_t height) : Orvantide::Rect{0, 0, width, height} {}
    URect(const Orvantide::Point& topLeft, const Orvantide::Point& bottomRight)
        : Orvantide::Rect{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y}
    {
    }
    URect(const Orvantide::Point& topLeft, int32_t width, int32_t height)
        : Orvantide::Rect{topLeft.x, topLeft.y, topLeft.x + width, topLeft.y + height}
    {
    }
    URect(const URect& other) : CmObject(other), Orvantide::Rect(other) {}
    URect& operator=(const URect& other)
    {
        Orvantide::Rect::operator=(other);
        return *this;
    }
    URect& operator=(const Orvantide::Rect& other)
    {
        Orvantide::Rect::operator=(other);
        return *this;
    }

    void getRect(Orvantide::Rect& out) const { out = *this; }
    void setRect(const Orvantide::Rect& rect) { Orvantide::Rect::operator=(rect); }

    bool operator==(const URect& other) const { return equals(other); }

    bool readObject(FObjectArchiveBase& archive) override;
    bool writeObject(FObjectArchiveBase& archive) override;
    // A key missing on restore leaves that edge unchanged.
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
};
