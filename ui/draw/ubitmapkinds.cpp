#include "ui/draw/ubitmapkinds.h"

#include <algorithm>

#include "files/image/udibitmap.h"
#include "files/ui/uresourceref.h"
#include "foundation/object/cmclassinfo.h"
#include "ui/draw/ubuiltinpictures.h"

CM_REGISTER_ABSTRACT_CLASS(UBitmapResource, 0)
CM_REGISTER_CLASS(UBitmapFile, 0)
CM_REGISTER_CLASS(UIconBitmap, 0)
CM_REGISTER_CLASS(UDelegatedBitmap, 0)
CM_REGISTER_CLASS(UAnimatedBitmap, 0)
CM_REGISTER_CLASS(UDynamicBitmap, 0)

namespace {

URect intersectionOfPieces(URect a, const URect& b)
{
    a.clipTo(b);
    return a;
}

URect offsetPiece(const URect& r, int32_t dx, int32_t dy)
{
    return URect{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

// Stretches a whole piece into a rectangle; empty pieces and rectangles draw nothing.
void stretchPiece(IBitmapDevice& device, UBitmap& bitmap, const URect& piece, const URect& into, int32_t mode)
{
    if (!piece.isEmpty() && !into.isEmpty())
        (void)bitmap.draw(device, piece, into, mode);
}

// Walks the tiles of a span of `length` source pixels from `srcStart` along dstStart..dstEnd, the
// first tile starting `phase` pixels into the source; calls draw(srcFrom, srcTo, dstFrom, dstTo).
template <class Draw>
void walkTiles(int32_t srcStart, int32_t length, int32_t dstStart, int32_t dstEnd, int32_t phase, Draw draw)
{
    if (length <= 0 || dstEnd <= dstStart)
        return;
    int32_t offset = phase % length;
    if (offset < 0)
        offset += length;
    int64_t at = dstStart;
    int32_t from = srcStart + offset;
    int32_t width = length - offset;
    while (at + width <= dstEnd) {
        draw(from, from + width, int32_t(at), int32_t(at + width));
        at += width;
        from = srcStart;
        width = length;
    }
    const int64_t rest = dstEnd - at;
    if (rest > 0)
        draw(from, from + int32_t(rest), int32_t(at), dstEnd);
}

} // namespace

// ---- UBitmapResource

UBitmapResource::UBitmapResource(int32_t resourceId, const FBuiltinResource* module)
    : UBitmap(UPoint{0, 0}), m_resourceId(resourceId), m_module(module)
{
}

UBitmapResource::UBitmapResource(const UBitmapResource& other)
    : UBitmap(other), m_resourceId(other.m_resourceId), m_module(other.m_module),
      m_loadAttempted(other.m_loadAttempted)
{
}

UBitmapResource::~UBitmapResource() = default;

UDIBitmap* UBitmapResource::getHandle()
{
    if (m_handle || m_loadAttempted)
        return m_handle.get();
    m_loadAttempted = true;
    UResourceRef resource(UResourceRef::kRawData, m_resourceId, m_module);
    auto picture = Orvantide::IPtr<UDIBitmap>::adopt(new UDIBitmap(resource, 32));
    if (!picture->hasPixels())
        return nullptr;
    m_size = UPoint{picture->getWidth(), picture->getHeight()};
    m_handle = std::move(picture);
    return m_handle.get();
}

int32_t UBitmapResource::getWidth() const
{
    (void)const_cast<UBitmapResource*>(this)->getHandle();
    return m_size.x;
}

int32_t UBitmapResource::getHeight() const
{
    (void)const_cast<UBitmapResource*>(this)->getHandle();
    return m_size.y;
}

bool UBitmapResource::draw(IBitmapDevice& device, const URect& src, const URect& dst, int32_t mode)
{
    (void)getHandle();
    (void)UBitmap::draw(device, src, dst, mode);
    return true;
}

// ---- UBitmapFile

UBitmapFile::UBitmapFile(const FPath& path) : UBitmap(UPoint{0, 0})
{
    (void)load(path);
}

UBitmapFile::~UBitmapFile() = default;

bool UBitmapFile::load(const FPath& path)
{
    if (m_handle) {
        m_mask.reset();
        m_handle = nullptr;
        m_transparentColor.reset();
        m_size = UPoint{0, 0};
        markChanged();
    }
    auto picture = Orvantide::IPtr<UDIBitmap>::adopt(new UDIBitmap(path, 32));
    if (!picture->hasPixels())
        return false;
    m_size = UPoint{picture->getWidth(), picture->getHeight()};
    m_handle = std::move(picture);
    return true;
}

UDIBitmap* UBitmapFile::getHandle()
{
    return m_handle.get();
}

// ---- UIconBitmap

UIconBitmap::UIconBitmap(int32_t systemIcon, const FBuiltinResource* module) : UBitmap(UPoint{0, 0})
{
    if (systemIcon < UBuiltinPictures::kQuestion || systemIcon > UBuiltinPictures::kInformation)
        return;
    UResourceRef resource(UResourceRef::kRawData, UBuiltinPictures::iconFileName(systemIcon), module);
    auto icon = Orvantide::IPtr<UDIBitmap>::adopt(new UDIBitmap(resource, 32));
    if (!icon->hasPixels() || icon->getDepth() != 32)
        return;
    m_size = UPoint{icon->getWidth(), icon->getHeight()};
    (void)createHandle();
    if (!fill(UColor::fromRgb8(255, 255, 255)))
        return;
    Orvantide::IPtr<UDIBitmap> scratch;
    platform::Painter painter(bitmapPixelsForWriting(*m_handle));
    painter.blend(platform::Rect{0, 0, m_size.x, m_size.y}, bitmapPixels(*icon, scratch),
                  platform::Rect{0, 0, m_size.x, m_size.y}, 255);
    m_icon = std::move(icon);
}

UIconBitmap::UIconBitmap(const UIconBitmap& other)
    : UBitmap(other), m_icon(other.m_icon ? Orvantide::IPtr<UDIBitmap>::adopt(new UDIBitmap(*other.m_icon)) : nullptr)
{
}

UIconBitmap::~UIconBitmap() = default;

bool UIconBitmap::draw(IBitmapDevice& device, const URect& src, const URect& dst, int32_t mode)
{
    const int32_t kind = mode & 0xFFFF;
    if (kind == kModeDisabled || kind == kModeDisabledDefault || !m_icon)
        return UBitmap::draw(device, src, dst, mode);
    platform::Painter* painter = device.getPainter();
    if (!painter)
        return false;
    // The whole icon, moved as the source rectangle is, shown only inside the destination.
    const platform::Rect saved = painter->clip();
    const platform::Rect into{dst.left, dst.top, dst.getWidth(), dst.getHeight()};
    painter->setClip(saved.intersected(into));
    Orvantide::IPtr<UDIBitmap> scratch;
    const int32_t x = dst.left - src.left;
    const int32_t y = dst.top - src.top;
    painter->blend(platform::Rect{x, y, m_size.x, m_size.y}, bitmapPixels(*m_icon, scratch),
                   platform::Rect{0, 0, m_size.x, m_size.y}, 255);
    painter->setClip(saved);
    return true;
}

// ---- UDelegatedBitmap

UDelegatedBitmap::UDelegatedBitmap(UBitmap* target) : UBitmap(UPoint{0, 0}), m_target(Orvantide::IPtr<UBitmap>::share(target))
{
    if (target)
        m_size = UPoint{target->getWidth(), target->getHeight()};
}

UDelegatedBitmap::UDelegatedBitmap(const UDelegatedBitmap& other) : UBitmap(other), m_target(other.m_target) {}

UDelegatedBitmap::~UDelegatedBitmap() = default;

UDIBitmap* UDelegatedBitmap::getHandle()
{
    return m_target ? m_target->getHandle() : nullptr;
}

URect UDelegatedBitmap::getBounds()
{
    return m_target ? m_target->getBounds() : URect{};
}

int32_t UDelegatedBitmap::getWidth() const
{
    return m_target ? m_target->getWidth() : 0;
}

int32_t UDelegatedBitmap::getHeight() const
{
    return m_target ? m_target->getHeight() : 0;
}

int32_t UDelegatedBitmap::getBitDepth()
{
    return m_target ? m_target->getBitDepth() : 0;
}

void UDelegatedBitmap::setTransparentColor(const UColor& color)
{
    if (m_target)
        m_target->setTransparentColor(color);
}

void UDelegatedBitmap::clearTransparency()
{
    if (m_target)
        m_target->clearTransparency();
}

bool UDelegatedBitmap::hasTransparentColor() const
{
    return m_target && m_target->hasTransparentColor();
}

bool UDelegatedBitmap::copyFromDevice(IBitmapDevice& device, const URect& src, const URect& dst)
{
    return m_target && m_target->copyFromDevice(device, src, dst);
}

bool UDelegatedBitmap::copyFromBitmap(UBitmap& other, const URect& src, const URect& dst)
{
    return m_target && m_target->copyFromBitmap(other, src, dst);
}

Orvantide::IPtr<UBitmap> UDelegatedBitmap::copySection(const URect& area)
{
    return m_target ? m_target->copySection(area) : nullptr;
}

bool UDelegatedBitmap::draw(IBitmapDevice& device, const URect& src, const URect& dst, int32_t mode)
{
    return m_target && m_target->draw(device, src, dst, mode);
}

// ---- UAnimatedBitmap

UAnimatedBitmap::~UAnimatedBitmap() = default;

bool UAnimatedBitmap::draw(IBitmapDevice& device, const URect& src, const URect& dst, int32_t mode)
{
    if (m_frameDrawer && m_frameDrawer->paintFrame(device, src, dst))
        return true;
    return UDelegatedBitmap::draw(device, src, dst, mode);
}

// ---- UDynamicBitmap

UDynamicBitmap::UDynamicBitmap(UBitmap* target, int32_t flags, const URect& inner)
    : UDelegatedBitmap(target), m_flags(flags), m_tileHorizontal((flags & kTileHorizontal) != 0),
      m_tileVertical((flags & kTileVertical) != 0)
{
    // An inner rectangle reaching outside the picture would address pixels it does not have.
    const int32_t w = std::max(m_size.x, 0);
    const int32_t h = std::max(m_size.y, 0);
    m_inner.left = std::clamp(inner.left, 0, w);
    m_inner.right = std::clamp(inner.right, m_inner.left, w);
    m_inner.top = std::clamp(inner.top, 0, h);
    m_inner.bottom = std::clamp(inner.bottom, m_inner.top, h);
}

UDynamicBitmap::~UDynamicBitmap() = default;

bool UDynamicBitmap::draw(IBitmapDevice& device, const URect& S, const URect& D, int32_t mode)
{
    if (!m_target)
        return false;
    UBitmap& t = *m_target;
    const int32_t W = m_size.x;
    const int32_t H = m_size.y;
    const URect& I = m_inner;
    const int32_t xL = D.left + std::max(S.left, I.left);
    const int32_t xR = D.right - (W - std::min(S.right, I.right));
    const int32_t yT = D.top + std::max(S.top, I.top);
    const int32_t yB = D.bottom - (H - std::min(S.bottom, I.bottom));
    const int32_t M = yB - (D.top + I.top);

    if (I.top >= S.top) {
        const int32_t cut = M < 0 ? -M : 0;
        const int32_t bottom = std::max(I.top - cut, 0);
        (void)drawPiece(device, t, URect{0, 0, I.left, bottom}, S, D.left, D.top, mode);
        const URect edge{I.left, 0, I.right, bottom};
        const URect seen = intersectionOfPieces(edge, S);
        if (seen.getWidth() > 0) {
            if (m_tileHorizontal)
                tileRowFrom(device, t, edge, URect{xL, D.top, xR, D.top + edge.getHeight()}, seen.left - I.left, mode, false);
            else
                stretchPiece(device, t, edge, URect{xL, D.top, xR, yT - cut}, mode);
        }
        (void)drawPiece(device, t, URect{I.right, 0, W, bottom}, S, xR, D.top, mode);
    }

    if (I.bottom >= S.top && S.bottom >= I.top && M > 0) {
        const URect left{0, I.top, I.left, I.bottom};
        if (intersectionOfPieces(left, S).getHeight() > 0) {
            const URect seen = intersectionOfPieces(left, S);
            if (m_tileVertical)
                tileColumnFrom(device, t, left, URect{D.left, yT, D.left + left.getWidth(), yB}, seen.top - I.top, mode, false);
            else
                stretchPiece(device, t, left, URect{D.left, yT, xL, yB}, mode);
        }
        const URect seenCentre = intersectionOfPieces(I, S);
        if (!seenCentre.isEmpty()) {
            const URect into{xL, yT, xR, yB};
            if (m_tileHorizontal && m_tileVertical)
                tileGridFrom(device, t, I, into, seenCentre.left - I.left, seenCentre.top - I.top, mode);
            else if (m_tileVertical)
                tileColumnFrom(device, t, I, into, seenCentre.top - I.top, mode, true);
            else if (m_tileHorizontal)
                tileRowFrom(device, t, I, into, seenCentre.left - I.left, mode, true);
            else
                stretchPiece(device, t, I, into, mode);
        }
        const URect right{I.right, I.top, W, I.bottom};
        const URect seenRight = intersectionOfPieces(right, S);
        if (seenRight.getHeight() > 0) {
            if (m_tileVertical)
                tileColumnFrom(device, t, right, URect{xR, yT, xR + right.getWidth(), yB}, seenRight.top - I.top, mode, false);
            else
                stretchPiece(device, t, right, URect{xR, yT, D.right, yB}, mode);
        }
    }

    if (S.bottom >= I.bottom) {
        (void)drawPiece(device, t, URect{0, I.bottom, I.left, H}, S, D.left, yB, mode);
        const URect edge{I.left, I.bottom, I.right, H};
        const URect seen = intersectionOfPieces(edge, S);
        if (seen.getWidth() > 0) {
            if (m_tileHorizontal)
                tileRowFrom(device, t, edge, URect{xL, yB, xR, yB + edge.getHeight()}, seen.left - I.left, mode, false);
            else
                stretchPiece(device, t, edge, URect{xL, yB, xR, D.bottom}, mode);
        }
        (void)drawPiece(device, t, URect{I.right, I.bottom, W, H}, S, xR, yB, mode);
    }
    return true;
}

// ---- nine-part helpers

bool drawPiece(IBitmapDevice& device, UBitmap& bitmap, const URect& piece, const URect& visible, int32_t x,
               int32_t y, int32_t mode)
{
    const URect part = intersectionOfPieces(piece, visible);
    if (part.isEmpty())
        return false;
    return bitmap.draw(device, part, URect{x, y, x + part.getWidth(), y + part.getHeight()}, mode);
}

void tileRowFrom(IBitmapDevice& device, UBitmap& bitmap, const URect& source, const URect& destination,
                 int32_t phase, int32_t mode, bool fullHeight)
{
    const int32_t tileHeight = fullHeight ? destination.getHeight() : source.getHeight();
    if (tileHeight <= 0 || source.getHeight() <= 0)
        return;
    walkTiles(source.left, source.getWidth(), destination.left, destination.right, phase,
              [&](int32_t from, int32_t to, int32_t at, int32_t end) {
                  (void)bitmap.draw(device, URect{from, source.top, to, source.bottom},
                                    URect{at, destination.top, end, destination.top + tileHeight}, mode);
              });
}

void tileColumnFrom(IBitmapDevice& device, UBitmap& bitmap, const URect& source, const URect& destination,
                    int32_t phase, int32_t mode, bool fullWidth)
{
    const int32_t tileWidth = fullWidth ? destination.getWidth() : source.getWidth();
    if (tileWidth <= 0 || source.getWidth() <= 0)
        return;
    walkTiles(source.top, source.getHeight(), destination.top, destination.bottom, phase,
              [&](int32_t from, int32_t to, int32_t at, int32_t end) {
                  (void)bitmap.draw(device, URect{source.left, from, source.right, to},
                                    URect{destination.left, at, destination.left + tileWidth, end}, mode);
              });
}

void tileGridFrom(IBitmapDevice& device, UBitmap& bitmap, const URect& source, const URect& destination,
                  int32_t phaseX, int32_t phaseY, int32_t mode)
{
    walkTiles(source.left, source.getWidth(), destination.left, destination.right, phaseX,
              [&](int32_t from, int32_t to, int32_t at, int32_t end) {
                  tileColumnFrom(device, bitmap, URect{from, source.top, to, source.bottom},
                                 URect{at, destination.top, end, destination.bottom}, phaseY, mode, false);
              });
}

// ---- tiling over areas

void tileHorizontally(IBitmapDevice& device, UBitmap& bitmap, const URect& area, const URect& visible)
{
    const int32_t w = bitmap.getWidth();
    const int32_t h = bitmap.getHeight();
    if (w <= 0 || h <= 0)
        return;
    int64_t x = area.left;
    for (; x + w <= area.right; x += w) {
        if (visible.right >= x && x + w >= visible.left)
            (void)bitmap.draw(device, URect{0, 0, w, h}, URect{int32_t(x), area.top, int32_t(x) + w, area.top + h}, 4);
    }
    if (x < area.right && visible.right >= x) {
        const URect rest{int32_t(x), area.top, area.right, area.bottom};
        (void)bitmap.draw(device, URect{0, 0, rest.getWidth(), rest.getHeight()}, rest, 4);
    }
}

void tileVertically(IBitmapDevice& device, UBitmap& bitmap, const URect& area, const URect& visible)
{
    const int32_t w = bitmap.getWidth();
    const int32_t h = bitmap.getHeight();
    if (w <= 0 || h <= 0)
        return;
    int64_t y = area.top;
    for (; y + h <= area.bottom; y += h) {
        if (visible.bottom >= y && y + h >= visible.top)
            (void)bitmap.draw(device, URect{0, 0, w, h}, URect{area.left, int32_t(y), area.left + w, int32_t(y) + h}, 4);
    }
    if (y < area.bottom && visible.bottom >= y) {
        const URect rest{area.left, int32_t(y), area.right, area.bottom};
        (void)bitmap.draw(device, URect{0, 0, rest.getWidth(), rest.getHeight()}, rest, 4);
    }
}

void tileArea(IBitmapDevice& device, UBitmap& bitmap, const URect& area, const URect& visible)
{
    const int32_t h = bitmap.getHeight();
    if (h <= 0 || bitmap.getWidth() <= 0)
        return;
    int64_t y = area.top;
    for (; y + h <= area.bottom; y += h) {
        if (visible.bottom >= y && y + h >= visible.top)
            tileHorizontally(device, bitmap, URect{area.left, int32_t(y), area.right, int32_t(y) + h}, visible);
    }
    if (y < area.bottom)
        tileHorizontally(device, bitmap, URect{area.left, int32_t(y), area.right, area.bottom}, visible);
}

// ---- tiled frames

namespace {

// One row of a tiled frame: left piece, middle piece repeated up to `limit`, right piece after the
// last copy. Rows and copies go on only while they have a positive extent.
void drawTiledRow(IBitmapDevice& device, UBitmap& bitmap, const URect& D, const URect& B, int32_t srcTop,
                  int32_t srcBottom, int32_t y, int32_t rowHeight, bool withMiddle)
{
    const int32_t W = bitmap.getWidth();
    if (rowHeight <= 0)
        return;
    const int32_t sh = srcTop + rowHeight;
    (void)bitmap.draw(device, URect{0, srcTop, B.left, sh}, URect{D.left, y, D.left + B.left, y + rowHeight}, 3);
    int64_t x = int64_t(D.left) + B.left;
    const int32_t inner = W - B.left - B.right;
    const int64_t limit = int64_t(D.right) - B.right;
    if (inner > 0) {
        while (x < limit) {
            const int32_t width = int32_t(std::min<int64_t>(inner, limit - x));
            if (withMiddle)
                (void)bitmap.draw(device, URect{B.left, srcTop, B.left + width, sh},
                                  URect{int32_t(x), y, int32_t(x) + width, y + rowHeight}, 3);
            x += width;
        }
    }
    (void)srcBottom;
    (void)bitmap.draw(device, URect{W - B.right, srcTop, W, sh}, URect{int32_t(x), y, int32_t(x) + B.right, y + rowHeight}, 3);
}

void drawFrameRows(IBitmapDevice& device, const URect& D, UBitmap& bitmap, const URect& B, bool withCentre)
{
    const int32_t H = bitmap.getHeight();
    if (bitmap.getWidth() <= 0 || H <= 0)
        return;
    drawTiledRow(device, bitmap, D, B, 0, B.top, D.top, B.top, true);
    const int32_t innerHeight = H - B.top - B.bottom;
    const int64_t limit = int64_t(D.bottom) - B.bottom;
    if (innerHeight > 0) {
        for (int64_t y = int64_t(D.top) + B.top; y < limit;) {
            const int32_t rowHeight = int32_t(std::min<int64_t>(innerHeight, limit - y));
            drawTiledRow(device, bitmap, D, B, B.top, H - B.bottom, int32_t(y), rowHeight, withCentre);
            y += rowHeight;
        }
    }
    drawTiledRow(device, bitmap, D, B, H - B.bottom, H, D.bottom - B.bottom, B.bottom, true);
}

} // namespace

void drawTiledFrame(IBitmapDevice& device, const URect& destination, UBitmap& bitmap, const URect& borders)
{
    drawFrameRows(device, destination, bitmap, borders, true);
}

void drawTiledBorder(IBitmapDevice& device, const URect& destination, UBitmap& bitmap, const URect& borders)
{
    drawFrameRows(device, destination, bitmap, borders, false);
}

void drawTiledStrip(IBitmapDevice& device, const URect& destination, UBitmap& bitmap, const URect& borders)
{
    const int32_t H = bitmap.getHeight();
    if (bitmap.getWidth() <= 0 || H <= 0)
        return;
    drawTiledRow(device, bitmap, destination, borders, 0, H, destination.top, H, true);
}

bool drawFitted(IBitmapDevice& device, UBitmap& bitmap, const URect& D, bool alwaysScale)
{
    const int32_t w = bitmap.getWidth();
    const int32_t h = bitmap.getHeight();
    if (w <= 0 || h <= 0 || D.isEmpty())
        return false;
    const URect bounds{0, 0, w, h};
    if (alwaysScale || D.getWidth() < w || D.getHeight() < h) {
        const int64_t fullWidthHeight = int64_t(D.getWidth()) * h / w;
        URect into = D;
        if (fullWidthHeight > D.getHeight()) {
            const int32_t width = int32_t(int64_t(w) * D.getHeight() / h);
            into.left = D.left + (D.getWidth() - width) / 2;
            into.right = into.left + width;
        } else {
            into.top = D.top + (D.getHeight() - int32_t(fullWidthHeight)) / 2;
            into.bottom = into.top + int32_t(fullWidthHeight);
        }
        if (into.isEmpty())
            return false;
        return bitmap.draw(device, bounds, into, 4);
    }
    const int32_t x = D.left + (D.getWidth() - w) / 2;
    const int32_t y = D.top + (D.getHeight() - h) / 2;
    (void)bitmap.draw(device, bounds, offsetPiece(bounds, x, y), 3);
    return false;
}
