#include "files/image/ubitmap.h"

#include <algorithm>

#include "files/image/udibitmap.h"
#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(UBitmap, 0)

namespace {

platform::Rect toPlatformRect(const URect& r)
{
    return platform::Rect{r.left, r.top, r.getWidth(), r.getHeight()};
}

platform::Color keyOf(const UColor& color)
{
    return 0xFF000000u | color.toEntry();
}

// Copies when the sizes agree, else stretches with the good filter.
void copyOrStretch(platform::Painter& painter, platform::ConstPixelView source, const URect& src, const URect& dst)
{
    if (src.getWidth() == dst.getWidth() && src.getHeight() == dst.getHeight())
        painter.copy(platform::Point{dst.left, dst.top}, source, toPlatformRect(src));
    else
        painter.stretch(toPlatformRect(dst), source, toPlatformRect(src));
}

} // namespace

platform::ConstPixelView bitmapPixels(const UDIBitmap& picture, Orvantide::IPtr<UDIBitmap>& scratch)
{
    const UDIBitmap* pixels = &picture;
    if (!picture.hasPixels())
        return {};
    if (picture.getDepth() != 32) {
        scratch = Orvantide::IPtr<UDIBitmap>::adopt(new UDIBitmap(picture));
        if (!scratch->hasPixels() || scratch->getDepth() != 32)
            return {};
        pixels = scratch.get();
    }
    const int32_t height = pixels->getHeight();
    const auto* top = reinterpret_cast<const uint32_t*>(pixels->getMemoryRow(height - 1));
    return platform::ConstPixelView(top, pixels->getWidth(), height, -static_cast<ptrdiff_t>(pixels->getRowStride() / 4));
}

platform::PixelView bitmapPixelsForWriting(UDIBitmap& picture)
{
    if (!picture.hasPixels() || picture.getDepth() != 32)
        return {};
    const int32_t height = picture.getHeight();
    auto* top = reinterpret_cast<uint32_t*>(picture.getMemoryRow(height - 1));
    return platform::PixelView(top, picture.getWidth(), height, -static_cast<ptrdiff_t>(picture.getRowStride() / 4));
}

UBitmap::UBitmap() = default;

UBitmap::UBitmap(UPoint size) : m_size(size) {}

UBitmap::UBitmap(const UBitmap& other)
    : CmObject(other), m_size(other.m_size),
      m_transparentColor(other.m_transparentColor ? std::make_unique<UColor>(*other.m_transparentColor) : nullptr),
      m_changed(other.m_changed)
{
    if (other.m_handle && other.m_handle->hasPixels())
        m_handle = Orvantide::IPtr<UDIBitmap>::adopt(new UDIBitmap(*other.m_handle));
}

UBitmap& UBitmap::operator=(const UBitmap& other)
{
    if (this != &other) {
        m_size = other.m_size;
        m_transparentColor = other.m_transparentColor ? std::make_unique<UColor>(*other.m_transparentColor) : nullptr;
        m_mask.reset();
        m_handle = other.m_handle && other.m_handle->hasPixels()
                       ? Orvantide::IPtr<UDIBitmap>::adopt(new UDIBitmap(*other.m_handle))
                       : nullptr;
        m_changed = other.m_changed;
    }
    return *this;
}

UBitmap::~UBitmap() = default;

void UBitmap::markChanged()
{
    m_changed = true;
    changed(1);
}

UDIBitmap* UBitmap::getHandle()
{
    if (!m_handle)
        (void)createHandle();
    return m_handle && m_handle->hasPixels() ? m_handle.get() : nullptr;
}

bool UBitmap::createHandle()
{
    if (m_size.x > 0 && m_size.y > 0) {
        auto picture = Orvantide::IPtr<UDIBitmap>::adopt(new UDIBitmap(m_size, 32, nullptr));
        if (picture->hasPixels())
            m_handle = std::move(picture);
    }
    return true;
}

URect UBitmap::getBounds()
{
    return getHandle() ? URect{0, 0, m_size.x, m_size.y} : URect{};
}

int32_t UBitmap::getBitDepth()
{
    const UDIBitmap* picture = getHandle();
    return picture ? picture->getDepth() : 0;
}

void UBitmap::buildMask(UBitmap& source, const UColor& color)
{
    m_mask.reset();
    if (UDIBitmap* picture = source.getHandle()) {
        Orvantide::IPtr<UDIBitmap> scratch;
        const platform::ConstPixelView view = bitmapPixels(*picture, scratch);
        if (!view.isEmpty())
            m_mask = std::make_unique<platform::Mask>(platform::makeTransparencyMask(view, keyOf(color)));
    }
    markChanged();
}

void UBitmap::setTransparentColor(const UColor& color)
{
    m_transparentColor = std::make_unique<UColor>(color);
    markChanged();
}

void UBitmap::clearTransparentColor()
{
    m_transparentColor.reset();
}

void UBitmap::clearTransparency()
{
    clearTransparentColor();
    m_mask.reset();
    markChanged();
}

bool UBitmap::copyFromDevice(IBitmapDevice& device, const URect& src, const URect& dst)
{
    platform::Painter* painter = device.getPainter();
    UDIBitmap* picture = getHandle();
    if (!painter || !picture)
        return false;
    platform::PixelView view = bitmapPixelsForWriting(*picture);
    if (view.isEmpty())
        return false;
    platform::Painter into(view);
    copyOrStretch(into, platform::ConstPixelView(painter->target()), src, dst);
    markChanged();
    return true;
}

bool UBitmap::copyFromBitmap(UBitmap& other, const URect& src, const URect& dst)
{
    UDIBitmap* from = other.getHandle();
    UDIBitmap* picture = getHandle();
    if (!from || !picture)
        return false;
    platform::PixelView view = bitmapPixelsForWriting(*picture);
    Orvantide::IPtr<UDIBitmap> scratch;
    const platform::ConstPixelView source = bitmapPixels(*from, scratch);
    if (view.isEmpty() || source.isEmpty())
        return false;
    if (from == picture) {
        // A copy within one picture reads what it has not yet overwritten.
        scratch = Orvantide::IPtr<UDIBitmap>::adopt(new UDIBitmap(*from));
        Orvantide::IPtr<UDIBitmap> unused;
        platform::Painter into(view);
        copyOrStretch(into, bitmapPixels(*scratch, unused), src, dst);
    } else {
        platform::Painter into(view);
        copyOrStretch(into, source, src, dst);
    }
    markChanged();
    return true;
}

bool UBitmap::fill(const UColor& color)
{
    UDIBitmap* picture = getHandle();
    if (!picture)
        return false;
    platform::PixelView view = bitmapPixelsForWriting(*picture);
    if (view.isEmpty())
        return false;
    platform::Painter painter(view);
    painter.fillRect(view.bounds(), keyOf(color));
    markChanged();
    return true;
}

Orvantide::IPtr<UBitmap> UBitmap::copySection(const URect& area)
{
    if (area.isEmpty() || !getHandle())
        return nullptr;
    auto section = Orvantide::IPtr<UBitmap>::adopt(new UBitmap(UPoint{area.getWidth(), area.getHeight()}));
    (void)section->createHandle();
    if (!section->getHandle())
        return nullptr;
    (void)section->copyFromBitmap(*this, area, URect{0, 0, area.getWidth(), area.getHeight()});
    if (m_transparentColor)
        section->setTransparentColor(*m_transparentColor);
    return section;
}

bool UBitmap::draw(IBitmapDevice& device, const URect& src, const URect& dst, int32_t mode)
{
    const int32_t kind = mode & 0xFFFF;
    if (kind == kModeDisabled || kind == kModeDisabledDefault)
        return drawDisabled(device, src, dst, kind == kModeDisabledDefault);
    return drawNormal(device, src, dst, mode);
}

bool UBitmap::resize(UPoint newSize)
{
    UDIBitmap* picture = getHandle();
    auto resized = Orvantide::IPtr<UDIBitmap>::adopt(new UDIBitmap(newSize, 32, nullptr));
    if (picture && resized->hasPixels()) {
        Orvantide::IPtr<UDIBitmap> scratch;
        platform::Painter into(bitmapPixelsForWriting(*resized));
        into.stretch(platform::Rect{0, 0, newSize.x, newSize.y}, bitmapPixels(*picture, scratch),
                     platform::Rect{0, 0, picture->getWidth(), picture->getHeight()});
        m_handle = std::move(resized);
    } else {
        m_handle = nullptr;
    }
    m_size = newSize;
    markChanged();
    return true;
}

bool UBitmap::drawNormal(IBitmapDevice& device, const URect& src, const URect& dst, int32_t mode)
{
    platform::Painter* painter = device.getPainter();
    UDIBitmap* picture = getHandle();
    if (!picture) {
        if (painter) {
            const platform::Pen saved = painter->pen();
            platform::Pen outline;
            outline.color = device.getOutlineColor();
            painter->setPen(outline);
            painter->frameRect(toPlatformRect(dst));
            painter->setPen(saved);
        }
        return true;
    }
    if (!painter)
        return false;
    Orvantide::IPtr<UDIBitmap> scratch;
    const platform::ConstPixelView view = bitmapPixels(*picture, scratch);
    if (view.isEmpty())
        return false;
    if (!m_mask && !m_transparentColor && (mode & 0xFFFF) != kModeTransparent) {
        copyOrStretch(*painter, view, src, dst);
        return true;
    }
    if (!m_mask) {
        if (picture->getDepth() == 32 && picture->hasTransparentColor()) {
            // Its own transparent colour already cleared those pixels' alpha.
            painter->blend(toPlatformRect(dst), view, toPlatformRect(src), 255);
            return true;
        }
        const UColor key = m_transparentColor ? *m_transparentColor : device.getDefaultTransparentColor();
        painter->copyKeyed(toPlatformRect(dst), view, toPlatformRect(src), keyOf(key));
        return true;
    }
    painter->drawWithMask(platform::Point{dst.left, dst.top}, view, *m_mask, platform::Point{src.left, src.top},
                          platform::Size{dst.getWidth(), dst.getHeight()});
    return true;
}

Orvantide::IPtr<UDIBitmap> UBitmap::makeDisabledPicture(const URect& src, const UColor* key)
{
    UDIBitmap* picture = getHandle();
    if (!picture || src.isEmpty())
        return nullptr;
    const int32_t width = src.getWidth();
    const int32_t height = src.getHeight();
    auto result = Orvantide::IPtr<UDIBitmap>::adopt(new UDIBitmap(UPoint{width, height}, 32, nullptr));
    if (!result->hasPixels())
        return nullptr;
    const bool deep = picture->getDepth() == 32;
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = result->getMemoryRow(height - 1 - y);
        for (int32_t x = 0; x < width; ++x) {
            uint32_t argb = picture->getPixelArgb(src.left + x, src.top + y);
            if (deep)
                argb = platform::unpremultiplied(argb);
            const uint32_t a = argb >> 24;
            const uint32_t r = (argb >> 16) & 0xFF;
            const uint32_t g = (argb >> 8) & 0xFF;
            const uint32_t b = argb & 0xFF;
            uint8_t* p = row + 4 * x;
            const bool matches = key && r == key->red8() && g == key->green8() && b == key->blue8();
            if (matches) {
                p[0] = uint8_t(b);
                p[1] = uint8_t(g);
                p[2] = uint8_t(r);
                p[3] = 0;
                continue;
            }
            const uint32_t grey = (b + g + r) / (deep && !key ? 11 : 33);
            p[0] = p[1] = p[2] = uint8_t(grey);
            p[3] = uint8_t(deep ? a / 4 : 80);
        }
    }
    // The unkeyed 32-bit look stays as computed; the blend that draws it saturates.
    if (!deep || key)
        result->premultiplyAlpha();
    return result;
}

bool UBitmap::drawDisabled(IBitmapDevice& device, const URect& src, const URect& dst, bool useDefaultColor)
{
    UColor fallback;
    const UColor* key = m_transparentColor.get();
    if (!key && useDefaultColor) {
        fallback = device.getDefaultTransparentColor();
        key = &fallback;
    }
    Orvantide::IPtr<UDIBitmap> look = makeDisabledPicture(src, key);
    if (!look)
        return false;
    return look->alphaBlend(device, URect{0, 0, look->getWidth(), look->getHeight()}, dst, 255, 6);
}

bool UBitmap::alphaBlend(IBitmapDevice& device, const URect& src, const URect& dst, uint8_t alpha, int32_t mode)
{
    (void)mode;
    if (alpha == 0)
        return true;
    platform::Painter* painter = device.getPainter();
    UDIBitmap* picture = getHandle();
    if (!painter || !picture)
        return false;
    Orvantide::IPtr<UDIBitmap> scratch;
    const platform::ConstPixelView view = bitmapPixels(*picture, scratch);
    if (view.isEmpty())
        return false;
    if (picture->getDepth() == 32)
        painter->blend(toPlatformRect(dst), view, toPlatformRect(src), alpha);
    else
        painter->blendOpaque(toPlatformRect(dst), view, toPlatformRect(src), alpha);
    return true;
}
