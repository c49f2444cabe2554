#pragma once

#include <cstdint>

#include "foundation/graphics/upoint.h"
#include "foundation/graphics/urect.h"
#include "ui/control/ucontrol.h"

class UBitmap;
class UDrawDevice;

// Two values edited at once with one handle over a rectangle: the handle's horizontal position is
// the x value, its vertical one (0 at the top) the y value. A Ctrl-click returns both to the
// centre position; Shift moves at a tenth of the mouse's speed, Alt only x, Shift with Alt only y.
// The joypad depends on both values until either goes (it is forgotten then) or the joypad does.
// A pad no larger than its handle has nowhere to move it: drags leave the values alone.
// UI thread only; the drag runs inside the mouse-down call on the window system's tracking poll.
class UJoyPad : public UControl {
    CM_DECLARE_CLASS(UJoyPad, UControl)
public:
    enum Style : uint32_t {
        kTransparent = 0x100,
        kNotUseXReversed = 0x200,
        kNotUseYReversed = 0x400,
        kBorder = 0x8000,
    };
    static constexpr int32_t kDefaultHandleSize = 16;
    static constexpr int32_t kBorderInset = 2;
    static constexpr double kFineFactor = 0.1;

    UJoyPad();
    // Either value may be null (that axis is not edited); both are retained.
    UJoyPad(const URect& frame, UValue* xValue, UValue* yValue, uint32_t style);
    UJoyPad(const UJoyPad& other);
    ~UJoyPad() override;
    UJoyPad& operator=(const UJoyPad&) = delete;

    UValue* getXValue() const { return m_x; }
    UValue* getYValue() const { return m_y; }
    uint32_t getStyle() const { return m_style; }
    bool isXReversed() const;
    bool isYReversed() const;
    // The position a Ctrl-click restores (normalized).
    void setCentre(float x, float y);
    float getDrawnX() const { return m_drawnX; }
    float getDrawnY() const { return m_drawnY; }
    // The handle's normalized position now, reversal applied (0 without the value).
    float positionX() const;
    float positionY() const;

    // --- the joypad's own operations
    virtual int32_t getHandleSize() const { return m_handleSize; }
    virtual void setHandleSize(int32_t size) { m_handleSize = size; }
    virtual void initGeometry();
    virtual void drawBackground(UDrawDevice& port, const URect& rect, bool partial);
    virtual void drawHandle(UDrawDevice& port, const URect& handle, bool partial);
    // In view coordinates; a pad smaller than its handle keeps the handle at the top-left.
    virtual void getHandleRect(URect& out, float x, float y) const;

    // --- overrides
    void update(CmObject* sender, int32_t message) override;
    int32_t notify(FMessage& message) override;
    void draw(UDrawPort& port, const platform::Rect& update) override;
    void drawBefore(UDrawPort& port, const URect& rect) override;
    bool updateRect(const URect& rect) override;
    bool onMouseDown(platform::Point point) override;
    void updateBounds() override;

private:
    void bindAxis(UValue*& slot, UValue* value);
    void forgetAxis(UValue*& slot);
    bool bothEnabled() const;
    void dragLoop(const Orvantide::Point& click, const Orvantide::Point& grab);

    uint32_t m_style = 0;
    int32_t m_handleSize = kDefaultHandleSize;
    float m_centreX = 0.5f;
    float m_centreY = 0.5f;
    float m_drawnX = 0.0f;
    float m_drawnY = 0.0f;
    UValue* m_x = nullptr;   // retained, observed
    UValue* m_y = nullptr;   // retained, observed
    bool m_drawnEnabled = false;
};

// A joypad drawn from a background picture and a handle picture.
class UBitmapJoyPad : public UJoyPad {
    CM_DECLARE_CLASS(UBitmapJoyPad, UJoyPad)
public:
    UBitmapJoyPad() = default;
    // The pictures may be null; both are retained. With a handle picture the handle size is the
    // larger of its sides.
    UBitmapJoyPad(const URect& frame, UValue* xValue, UValue* yValue, UBitmap* handle, UBitmap* background,
                  const UPoint& backgroundOffset, uint32_t style);
    UBitmapJoyPad(const UBitmapJoyPad& other);
    ~UBitmapJoyPad() override;
    UBitmapJoyPad& operator=(const UBitmapJoyPad&) = delete;

    UBitmap* getHandleImage() const { return m_handle; }
    UBitmap* getBackgroundImage() const { return m_background; }

    void drawBackground(UDrawDevice& port, const URect& rect, bool partial) override;
    void drawHandle(UDrawDevice& port, const URect& handle, bool partial) override;

private:
    void retainPictures();

    UBitmap* m_background = nullptr;   // retained
    UBitmap* m_handle = nullptr;       // retained
    UPoint m_offset;
};
