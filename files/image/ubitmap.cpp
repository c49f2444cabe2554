#include "files/image/ubitmap.h"

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(UBitmap, 0)

UBitmap::UBitmap(const UBitmap& other)
    : CmObject(other), m_size(other.m_size),
      m_transparentColor(other.m_transparentColor ? std::make_unique<UColor>(*other.m_transparentColor) : nullptr),
      m_changed(other.m_changed)
{
}

UBitmap& UBitmap::operator=(const UBitmap& other)
{
    if (this != &other) {
        m_size = other.m_size;
        m_transparentColor = other.m_transparentColor ? std::make_unique<UColor>(*other.m_transparentColor) : nullptr;
        m_changed = other.m_changed;
    }
    return *this;
}

void UBitmap::setTransparentColor(const UColor& color)
{
    m_transparentColor = std::make_unique<UColor>(color);
}

void UBitmap::clearTransparentColor()
{
    m_transparentColor.reset();
}
