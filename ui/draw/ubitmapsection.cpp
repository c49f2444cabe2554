#include "ui/draw/ubitmapsection.h"

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(UBitmapSection, 0)

UBitmapSection::UBitmapSection(UBitmap* source, const URect& section) : UDelegatedBitmap(source), m_section(section)
{
    m_size = UPoint{section.getWidth(), section.getHeight()};
}

UBitmapSection::UBitmapSection(const UBitmapSection& other) : UDelegatedBitmap(other), m_section(other.m_section) {}

UBitmapSection::~UBitmapSection() = default;

URect UBitmapSection::inSource(const URect& rect) const
{
    URect moved = rect;
    moved.offset(m_section.left, m_section.top);
    return moved;
}

bool UBitmapSection::draw(IBitmapDevice& device, const URect& src, const URect& dst, int32_t mode)
{
    return m_target && m_target->draw(device, inSource(src), dst, mode);
}

bool UBitmapSection::copyFromBitmap(UBitmap& other, const URect& src, const URect& dst)
{
    return m_target && m_target->copyFromBitmap(other, src, inSource(dst));
}

bool UBitmapSection::copyFromDevice(IBitmapDevice& device, const URect& src, const URect& dst)
{
    return m_target && m_target->copyFromDevice(device, src, inSource(dst));
}
