#include "ui/skin/ucolorthemebitmap.h"

#include <algorithm>

#include "files/image/udibitmap.h"
#include "foundation/object/cmclassinfo.h"

// Named for the class tests of skins; made only with a source, never from a class record.
CM_REGISTER_ABSTRACT_CLASS(UColorThemeBitmap, 0)

namespace {

uint32_t themeBitmapByte(float value)
{
    if (value < 0.0f)
        return 0;
    if (value > 1.0f)
        return 255;
    return uint32_t(value * 255.0f);
}

Orvantide::IPtr<UDIBitmap> themeBitmapDelegate(UDIBitmap* source)
{
    const UPoint size = source ? UPoint(source->getWidth(), source->getHeight()) : UPoint(1, 1);
    return Orvantide::IPtr<UDIBitmap>::adopt(new UDIBitmap(size, 32, nullptr));
}

} // namespace

UColorThemeBitmap::UColorThemeBitmap(UDIBitmap* source, std::string_view group)
    : UDelegatedBitmap(themeBitmapDelegate(source).get()), m_source(Orvantide::IPtr<UDIBitmap>::share(source)),
      m_group(group)
{
    retint();
}

UColorThemeBitmap::~UColorThemeBitmap() = default;

void UColorThemeBitmap::retint()
{
    float red = 0.0f, green = 0.0f, blue = 0.0f;
    if (s_lookup && !s_lookup(m_group.c_str(), red, green, blue))
        red = green = blue = 0.0f;
    tint(red, green, blue);
}

void UColorThemeBitmap::tint(float red, float green, float blue)
{
    auto* target = static_cast<UDIBitmap*>(m_target.get());
    if (!m_source || !m_source->hasPixels() || !target || !target->hasPixels())
        return;
    Orvantide::IPtr<UDIBitmap> scratch;
    const platform::ConstPixelView from = bitmapPixels(*m_source, scratch);
    const platform::PixelView to = bitmapPixelsForWriting(*target);
    const int32_t width = std::min(from.width, to.width);
    const int32_t height = std::min(from.height, to.height);
    for (int32_t y = 0; y < height; ++y) {
        const uint32_t* in = from.row(y);
        uint32_t* out = to.row(y);
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t pixel = in[x];
            const float grey = float((pixel & 0xff) + ((pixel >> 8) & 0xff) + ((pixel >> 16) & 0xff)) / 765.0f;
            out[x] = (pixel & 0xff000000u) | themeBitmapByte(red * grey) << 16 | themeBitmapByte(green * grey) << 8 |
                     themeBitmapByte(blue * grey);
        }
    }
    target->markChanged();
}
