#pragma once

#include <cstdint>

#include "files/image/ubitmap.h"

// One frame of a film strip: a source bitmap of equal frames side by side (horizontal) or stacked,
// standing as a bitmap of the frame's size. Drawing and copying act on the current frame of the
// source; the picture, its depth and its transparency are the source's. A frame count below 1 is
// taken as 1; columns or rows the count does not divide belong to no frame. UI thread.
class UFilmStrip : public UBitmap {
    CM_DECLARE_CLASS(UFilmStrip, UBitmap)
public:
    // Holds a reference to the source (null gives an empty strip) and selects the first frame.
    UFilmStrip(UBitmap* source, int32_t frameCount, bool horizontal, uint32_t extraValue = 0,
               int32_t firstFrame = 0);
    UFilmStrip() : UFilmStrip(nullptr, 1, true) {}
    UFilmStrip(const UFilmStrip& other);
    UFilmStrip& operator=(const UFilmStrip&) = delete;
    ~UFilmStrip() override;

    UBitmap* getSource() const { return m_source; }
    int32_t getFrameCount() const { return m_frameCount; }
    bool isHorizontal() const { return m_horizontal; }
    int32_t getFrame() const { return m_frame; }
    uint32_t getExtraValue() const { return m_extraValue; }
    // Where the current frame starts in the source.
    UPoint getFrameOffset() const { return m_offset; }

    void setFrame(int32_t index);
    // The frame's rectangle in the source.
    URect getFrameRect(int32_t index) const;
    // The value is clamped to 0..1 and rounded to the nearest of the frames.
    URect getFrameRectForValue(float value) const;
    int32_t frameForValue(float value) const;
    // The first count × value frames (truncated), from the source's corner.
    URect getPartRect(float value) const;
    // That frame of the source at the point at its own size; the device's answer.
    bool drawFrame(IBitmapDevice& device, const UPoint& point, int32_t index, int32_t mode);
    bool drawFrameForValue(IBitmapDevice& device, const UPoint& point, float value, int32_t mode);
    // The part at the point (the origin when null), drawn normally.
    bool drawPart(IBitmapDevice& device, const UPoint* point, float value);

    UDIBitmap* getHandle() override;
    URect getBounds() override { return getRect(); }
    int32_t getWidth() const override { return frameWidth(); }
    int32_t getHeight() const override { return frameHeight(); }
    int32_t getDepth() const override;
    URect getRect() const override { return URect(frameWidth(), frameHeight()); }
    void setTransparentColor(const UColor& color) override;
    void clearTransparentColor() override;
    bool hasTransparency() const override;
    bool hasTransparentColor() const override;
    const UColor* getTransparentColor() const override;
    bool createDefaultBlock() override { return true; }
    bool copyFromDevice(IBitmapDevice& device, const URect& src, const URect& dst) override;
    bool copyFromBitmap(UBitmap& other, const URect& src, const URect& dst) override;
    Orvantide::IPtr<UBitmap> copyRect(const URect& rect) const override;
    bool draw(IBitmapDevice& device, const URect& src, const URect& dst, int32_t mode) override;
    // A strip keeps the source's size.
    bool resize(UPoint newSize) override;

private:
    int32_t sourceWidth() const { return m_source ? m_source->getWidth() : 0; }
    int32_t sourceHeight() const { return m_source ? m_source->getHeight() : 0; }
    int32_t frameWidth() const { return m_horizontal ? sourceWidth() / m_frameCount : sourceWidth(); }
    int32_t frameHeight() const { return m_horizontal ? sourceHeight() : sourceHeight() / m_frameCount; }
    URect moved(const URect& rect) const;

    UBitmap* m_source = nullptr; // referenced
    int32_t m_frameCount = 1;
    bool m_horizontal = true;
    int32_t m_frame = 0;
    uint32_t m_extraValue = 0;
    UPoint m_offset;
};
