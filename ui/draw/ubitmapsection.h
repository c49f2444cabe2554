#pragma once

#include <cstdint>

#include "ui/draw/ubitmapkinds.h"

// One rectangle of another bitmap standing as a bitmap of its own, without a copy, so that many
// controls share one large skin picture. Drawing out of it and copying into it take rectangles in
// the section's own coordinates and move them to the section's place in the source. Retains the
// source (through the delegating base). UI thread.
class UBitmapSection : public UDelegatedBitmap {
    CM_DECLARE_CLASS(UBitmapSection, UDelegatedBitmap)
public:
    UBitmapSection() = default;
    UBitmapSection(UBitmap* source, const URect& section);
    UBitmapSection(const UBitmapSection& other);
    ~UBitmapSection() override;

    const URect& getSection() const { return m_section; }

    URect getBounds() override { return URect(getWidth(), getHeight()); }
    int32_t getWidth() const override { return m_section.getWidth(); }
    int32_t getHeight() const override { return m_section.getHeight(); }
    URect getRect() const override { return URect(getWidth(), getHeight()); }
    bool draw(IBitmapDevice& device, const URect& src, const URect& dst, int32_t mode) override;
    bool copyFromBitmap(UBitmap& other, const URect& src, const URect& dst) override;
    bool copyFromDevice(IBitmapDevice& device, const URect& src, const URect& dst) override;

private:
    URect inSource(const URect& rect) const;

    URect m_section;
};
