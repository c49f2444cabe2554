#include "foundation/graphics/urect.h"

#include <algorithm>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/stream/fstream.h"

namespace Orvantide {

bool Rect::overlapsHorizontally(const Rect& o) const
{
    return std::min(right, o.right) >= std::max(left, o.left);
}

bool Rect::overlapsVertically(const Rect& o) const
{
    return std::min(bottom, o.bottom) >= std::max(top, o.top);
}

bool Rect::intersect(const Rect& o)
{
    clipTo(o);
    if (bottom < top)
        bottom = top;
    if (right < left)
        right = left;
    return right > left && bottom > top;
}

bool Rect::getIntersection(const Rect& o, Rect& out) const
{
    Rect r = *this;
    r.clipTo(o);
    if (r.right >= r.left && r.bottom >= r.top) {
        out = r;
        return true;
    }
    out.clear();
    return false;
}

bool Rect::unite(const Rect& o)
{
    left = std::min(left, o.left);
    top = std::min(top, o.top);
    right = std::max(right, o.right);
    bottom = std::max(bottom, o.bottom);
    return !isEmpty();
}

bool Rect::subtract(const Rect& o)
{
    if (o.contains(*this)) {
        clear();
        return true;
    }
    Rect i = *this;
    i.clipTo(o);
    if (!i.isEmpty()) {
        if (i.getWidth() >= getWidth()) {
            if (top < i.top)
                bottom = i.top;
            else if (i.bottom < bottom)
                top = i.bottom;
        }
        if (i.getHeight() >= getHeight()) {
            if (left < i.left)
                right = i.left;
            else if (i.right < right)
                left = i.right;
        }
    }
    return isEmpty();
}

bool Rect::moveInside(const Rect& o)
{
    if (getWidth() > o.getWidth() || getHeight() > o.getHeight())
        return false;
    if (left < o.left)
        offset(o.left - left, 0);
    else if (o.right < right)
        offset(o.right - right, 0);
    if (top < o.top)
        offset(0, o.top - top);
    else if (o.bottom < bottom)
        offset(0, o.bottom - bottom);
    return true;
}

void Rect::centerHorizontally(const Rect& o)
{
    const int32_t width = getWidth();
    left = o.left + (o.getWidth() - width) / 2;
    right = left + width;
}

void Rect::centerVertically(const Rect& o)
{
    const int32_t height = getHeight();
    top = o.top + (o.getHeight() - height) / 2;
    bottom = top + height;
}

void Rect::clampPoint(Point& p) const
{
    p.x = std::min(std::max(p.x, left), right);
    p.y = std::min(std::max(p.y, top), bottom);
}

int32_t Rect::clipCode(const Point& p) const
{
    int32_t code = 0;
    if (p.y > bottom)
        code |= 1;
    if (p.y < top)
        code |= 2;
    if (p.x > right)
        code |= 4;
    if (p.x < left)
        code |= 8;
    return code;
}

bool Rect::clipLine(Point& a, Point& b) const
{
    int32_t codeA = clipCode(a);
    int32_t codeB = clipCode(b);
    // Truncated coordinates could in principle step back over an edge; each step clears one bit,
    // so a few rounds more than four always suffice.
    for (int round = 0; round < 16; ++round) {
        if (codeA == 0 && codeB == 0)
            return true;
        if (codeA & codeB)
            return false;
        const bool vertical = a.x == b.x;
        const long double m = vertical ? 0.0L : (static_cast<long double>(b.y) - a.y) / (static_cast<long double>(b.x) - a.x);
        const long double c = a.y - m * a.x;
        Point& p = codeA != 0 ? a : b;
        int32_t& code = codeA != 0 ? codeA : codeB;
        if (code & 3) {
            const int32_t y = (code & 1) ? bottom : top;
            if (!vertical)
                p.x = static_cast<int32_t>((y - c) / m);
            p.y = y;
        } else {
            const int32_t x = (code & 4) ? right : left;
            p.y = static_cast<int32_t>(c + m * x);
            p.x = x;
        }
        code = clipCode(p);
    }
    return codeA == 0 && codeB == 0;
}

void Rect::clipTo(const Rect& o)
{
    left = std::max(left, o.left);
    top = std::max(top, o.top);
    right = std::min(right, o.right);
    bottom = std::min(bottom, o.bottom);
}

} // namespace Orvantide

CM_REGISTER_CLASS(URect, 0)
CM_REGISTER_PERSISTENT(URect)

bool URect::writeObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    if (!stream || !stream->writeInt32(top) || !stream->writeInt32(left) || !stream->writeInt32(bottom)
        || !stream->writeInt32(right)) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    return archive.getError() == FObjectArchiveBase::kNoError;
}

bool URect::readObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    int32_t t = 0, l = 0, b = 0, r = 0;
    // All four or nothing: a short record leaves the rectangle as it was.
    if (!stream || !stream->readInt32(t) || !stream->readInt32(l) || !stream->readInt32(b) || !stream->readInt32(r)) {
        archive.setError(FObjectArchiveBase::kRecordError);
        return false;
    }
    set(l, t, r, b);
    return archive.getError() == FObjectArchiveBase::kNoError;
}

bool URect::storeAttributes(FAttributes& attributes)
{
    return attributes.setInt64("L", left) && attributes.setInt64("T", top) && attributes.setInt64("R", right)
        && attributes.setInt64("B", bottom);
}

bool URect::restoreAttributes(FAttributes& attributes)
{
    int32_t value = 0;
    if (attributes.getInt32("L", value))
        left = value;
    if (attributes.getInt32("T", value))
        top = value;
    if (attributes.getInt32("R", value))
        right = value;
    if (attributes.getInt32("B", value))
        bottom = value;
    return true;
}
