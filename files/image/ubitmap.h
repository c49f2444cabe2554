#pragma once

#include <cstdint>
#include <memory>

#include "files/image/ucolor.h"
#include "files/image/upoint.h"
#include "files/image/urect.h"
#include "foundation/object/cmobject.h"

// The picture part of a bitmap: its size, an optional transparent colour and the changed mark.
// Subclasses hold the pixels; drawing onto devices is added by the drawing layer. One thread at a
// time.
class UBitmap : public CmObject {
    CM_DECLARE_CLASS(UBitmap, CmObject)
public:
    UBitmap() = default;
    explicit UBitmap(UPoint size) : m_size(size) {}
    UBitmap(const UBitmap& other);
    UBitmap& operator=(const UBitmap& other);
    ~UBitmap() override = default;

    virtual int32_t getWidth() const { return m_size.x; }
    virtual int32_t getHeight() const { return m_size.y; }
    virtual int32_t getDepth() const { return 0; }
    virtual URect getRect() const { return URect{0, 0, m_size.x, m_size.y}; }
    const UPoint& getSize() const { return m_size; }
    void setSize(UPoint size) { m_size = size; }

    virtual void setTransparentColor(const UColor& color);
    virtual void clearTransparentColor();
    virtual bool hasTransparency() const { return m_transparentColor != nullptr; }
    // Null when none is set.
    const UColor* getTransparentColor() const { return m_transparentColor.get(); }

    // A pixel block of the default depth; false when the bitmap cannot hold one.
    virtual bool createDefaultBlock() { return false; }
    // False when the bitmap cannot be filled at its depth.
    virtual bool fill(const UColor& color) { (void)color; return false; }
    // A new bitmap with the part of this one inside the rectangle, or null.
    virtual Orvantide::IPtr<UBitmap> copyRect(const URect& rect) const { (void)rect; return nullptr; }

    bool isChanged() const { return m_changed; }
    void setChanged(bool changed) { m_changed = changed; }

protected:
    UPoint m_size{1, 1};
    std::unique_ptr<UColor> m_transparentColor;
    bool m_changed = false;
};
