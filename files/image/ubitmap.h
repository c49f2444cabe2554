#pragma once

#include <cstdint>
#include <memory>

#include "files/image/ucolor.h"
#include "files/image/upoint.h"
#include "files/image/urect.h"
#include "foundation/object/cmobject.h"
#include "platform/draw.h"

class UDIBitmap;

// What a bitmap draws on: the drawing layer's native devices (screen, offscreen, printer) implement
// it. A device without pixels to draw on answers a null painter.
class IBitmapDevice {
public:
    virtual platform::Painter* getPainter() = 0;
    // The current scheme's default transparent colour.
    virtual UColor getDefaultTransparentColor() = 0;
    // Colour-table entry 0: the outline of a bitmap without a picture.
    virtual platform::Color getOutlineColor() = 0;

protected:
    ~IBitmapDevice() = default;
};

// The framework's picture: a size, an optional transparent colour, an optional mask, and a 32-bit
// picture (the handle) made on first need. Subclasses may hold their own pixels or take the picture
// elsewhere. Every change of picture, mask or transparent colour sets the changed mark and tells
// the dependents (changed with 1). One thread at a time.
class UBitmap : public CmObject {
    CM_DECLARE_CLASS(UBitmap, CmObject)
public:
    // Draw modes (the low 16 bits of a mode).
    static constexpr int32_t kModeTransparent = 3;
    static constexpr int32_t kModeNormal = 4;
    static constexpr int32_t kModeDisabled = 5;
    static constexpr int32_t kModeDisabledDefault = 8;

    UBitmap();
    explicit UBitmap(UPoint size);
    // Never shares the picture: the copy has pixels of its own.
    UBitmap(const UBitmap& other);
    UBitmap& operator=(const UBitmap& other);
    ~UBitmap() override;

    virtual bool isValid() const { return true; }
    // The picture, made blank at the bitmap's size when there is none; null when none can be had.
    virtual UDIBitmap* getHandle();
    // (0, 0, width, height); all 0 when no picture can be had.
    virtual URect getBounds();
    virtual int32_t getWidth() const { return m_size.x; }
    virtual int32_t getHeight() const { return m_size.y; }
    virtual int32_t getDepth() const { return 0; }
    // Bits per pixel of the picture; 0 without one.
    virtual int32_t getBitDepth();
    virtual URect getRect() const { return URect{0, 0, m_size.x, m_size.y}; }
    const UPoint& getSize() const { return m_size; }
    void setSize(UPoint size) { m_size = size; }

    // The mask of the source's pixels of that colour; a mask, once made, is kept until
    // clearTransparency, buildMask or the end of the bitmap.
    virtual void buildMask(UBitmap& source, const UColor& color);
    bool hasMask() const { return m_mask != nullptr; }

    virtual void setTransparentColor(const UColor& color);
    virtual void clearTransparentColor();
    // Drops the transparent colour and the mask.
    virtual void clearTransparency();
    virtual bool hasTransparency() const { return m_transparentColor != nullptr; }
    virtual bool hasTransparentColor() const { return m_transparentColor != nullptr; }
    // Null when none is set.
    virtual const UColor* getTransparentColor() const { return m_transparentColor.get(); }

    // A blank 32-bit picture of the bitmap's size; true in all cases, as callers expect.
    virtual bool createHandle();
    // Copies or (sizes differing) stretches the source rectangle into this picture.
    virtual bool copyFromDevice(IBitmapDevice& device, const URect& src, const URect& dst);
    virtual bool copyFromBitmap(UBitmap& other, const URect& src, const URect& dst);
    // A new bitmap holding the area, or null for an empty area or without a picture.
    virtual Orvantide::IPtr<UBitmap> copySection(const URect& area);
    virtual bool draw(IBitmapDevice& device, const URect& src, const URect& dst, int32_t mode);
    // Stretches the picture to the new size (the good filter).
    virtual bool resize(UPoint newSize);

    bool drawNormal(IBitmapDevice& device, const URect& src, const URect& dst, int32_t mode);
    bool drawDisabled(IBitmapDevice& device, const URect& src, const URect& dst, bool useDefaultColor);
    bool alphaBlend(IBitmapDevice& device, const URect& src, const URect& dst, uint8_t alpha, int32_t mode);

    // The disabled look of the source rectangle as a 32-bit picture, computed on straight values;
    // null when no picture can be had. The key colour decides as drawDisabled says.
    Orvantide::IPtr<UDIBitmap> makeDisabledPicture(const URect& src, const UColor* key);

    // A pixel block of the default depth; false when the bitmap cannot hold one.
    virtual bool createDefaultBlock() { return false; }
    // False when the bitmap cannot be filled at its depth.
    virtual bool fill(const UColor& color);
    // A new bitmap with the part of this one inside the rectangle, or null.
    virtual Orvantide::IPtr<UBitmap> copyRect(const URect& rect) const { (void)rect; return nullptr; }

    bool isChanged() const { return m_changed; }
    void setChanged(bool changed) { m_changed = changed; }
    // Sets the changed mark and tells the dependents.
    void markChanged();

protected:
    UPoint m_size{1, 1};
    std::unique_ptr<UColor> m_transparentColor;
    std::unique_ptr<platform::Mask> m_mask;
    Orvantide::IPtr<UDIBitmap> m_handle;   // the picture a plain bitmap makes for itself
    bool m_changed = false;
};

// A picture's top-to-bottom ARGB32 view: the picture itself at 32 bits, else a 32-bit copy kept in
// `scratch`. Empty when there are no pixels.
platform::ConstPixelView bitmapPixels(const UDIBitmap& picture, Orvantide::IPtr<UDIBitmap>& scratch);
platform::PixelView bitmapPixelsForWriting(UDIBitmap& picture);
