#pragma once

#include <cstdint>

#include "platform/draw.h"
#include "ui/draw/udrawdevice.h"
#include "ui/draw/utransform2d.h"

class UOffscreen;
class UPhysicalDrawDevice;

// The device a view draws through, for one draw routine: it maps the view's coordinates to the
// device's (origin and integer zoom), keeps drawing inside the view's visible area, forwards every
// operation to its device, and at its end restores the device's clip (and copies an offscreen
// to the window). Without a device it draws nothing. One thread at a time, as the device.
class UDrawPort : public UDrawDevice {
    CM_DECLARE_CLASS(UDrawPort, UDrawDevice)
public:
    // A port over the whole surface: origin (0, 0), the surface its visible area.
    explicit UDrawPort(platform::Surface& surface);
    // A port for a view: `origin` is the view's (0, 0) on the device, `visibleArea` the part of the
    // view that shows (view coordinates), `scrollPosition` the origin of the view's bounds, which
    // applyViewOffset takes away. A reference to the device is held; null draws nothing.
    UDrawPort(UDrawDevice* device, platform::Point origin, const platform::Rect& visibleArea,
              platform::Point scrollPosition = {}, platform::Color viewColor = platform::rgb(240, 240, 240));
    // Draws into the offscreen when it is valid and at the end copies the drawn area (only
    // `targetRect`, in view coordinates, when given) onto `window` with `copyMode`; an invalid
    // offscreen becomes an extra clip on `window` instead (its area, in device coordinates).
    UDrawPort(UDrawDevice* window, UOffscreen* offscreen, platform::Point origin, const platform::Rect& visibleArea,
              const platform::Rect* targetRect, int16_t copyMode);
    // A shallow copy: the same device (with a reference of its own), transform and areas.
    UDrawPort(const UDrawPort& other);
    UDrawPort& operator=(const UDrawPort&) = delete;
    ~UDrawPort() override;

    // The least interface the window layer draws the view tree with: the origin is the
    // transform's offset; the clip is the device's, in device coordinates.
    platform::Point origin() const { return m_transform.offset(); }
    void setOrigin(platform::Point origin) { m_transform.setOffset(origin); }
    platform::Rect clip() const;
    void setClip(const platform::Rect& deviceRect);
    using UDrawDevice::fillRect;
    using UDrawDevice::frameRect;
    void fillRect(const platform::Rect& rect, platform::Color color);
    // A one-pixel outline inside the rectangle in that colour.
    void frameRect(const platform::Rect& rect, platform::Color color);

    UDrawDevice* device() const { return m_device; }
    const platform::Rect& visibleArea() const { return m_visibleArea; }

    void removeViewOffset();
    void applyViewOffset();
    UTransform2D& getTransform() { return m_transform; }
    void scaleZoom(platform::Point factors);
    platform::Point getZoom() const { return m_transform.zoom(); }
    void prepareFont();
    void prepareFill();

    void lineTo(platform::Point point) override;
    void moveTo(platform::Point point) override;
    void moveBy(platform::Point distance) override;
    void drawLineSegments(const int32_t* coordinates, int32_t count) override;
    void eraseRect(const platform::Rect& rect) override;
    void frameRect(const platform::Rect& rect) override;
    void fillRect(const platform::Rect& rect) override;
    void frameRoundRect(const platform::Rect& rect, int32_t corner) override;
    void invertRect(const platform::Rect& rect) override;
    void frameEllipse(const platform::Rect& rect) override;
    void fillEllipse(const platform::Rect& rect) override;
    void framePolygon(const std::vector<platform::Point>& points) override;
    void fillPolygon(const std::vector<platform::Point>& points) override;
    void drawPolyline(const std::vector<platform::Point>& points) override;
    void setPenColorIndex(int32_t entry) override;
    void setPen(const UPen& pen) override;
    UPen getPen() const override;
    void setFillColorIndex(int32_t entry) override;
    void setFill(const UBrush& brush) override;
    UBrush getFill() const override;
    void setFont(const UFont& font) override;
    UFont getFont() const override;
    void drawString(std::string_view text, platform::Point point) override;
    void drawStringInRect(std::string_view text, const platform::Rect& rect, int32_t alignment,
                          int32_t margin) override;
    void drawChar(char character, platform::Point point) override;
    int32_t getStringWidth(std::string_view text) override;
    void getStringBounds(std::string_view text, platform::Rect& bounds) override;
    void getFontMetrics(int32_t& height, int32_t& ascent, int32_t& descent, int32_t& leading) override;
    void drawBitmap(UBitmap* bitmap, const platform::Rect& source, const platform::Rect& rect, int32_t mode) override;
    void drawBitmapAt(UBitmap* bitmap, platform::Point point, int32_t mode) override;
    void scrollRect(const platform::Rect& rect, platform::Point distance) override;
    void drawBitmapSection(UBitmap* bitmap, const platform::Rect& section, const platform::Rect& rect,
                           int32_t mode, int32_t option) override;
    void strokePath(const platform::Path& path, bool build) override;
    void fillPath(const platform::Path& path, bool build) override;
    void clipToPath(const platform::Path& path) override;
    // The rectangle inside the visible area, mapped, becomes the device's clip.
    bool clipRect(const platform::Rect& rect) override;
    // The device's clip in the port's own coordinates.
    void getClip(platform::Rect& clip) override;

private:
    void begin(platform::Point origin, const platform::Rect& visibleArea);
    std::vector<platform::Point> mapped(const std::vector<platform::Point>& points) const;
    platform::Path mapped(const platform::Path& path) const;

    UDrawDevice* m_device = nullptr;                  // reference held
    UDrawDevice* m_window = nullptr;                  // the copy target of an offscreen; reference held
    bool m_offsetApplied = false;
    bool m_copyToWindow = false;
    platform::Rect m_savedClip;
    platform::Rect m_visibleArea;
    UTransform2D m_transform;
    bool m_hasTargetRect = false;
    platform::Rect m_targetRect;
    int16_t m_copyMode = 0;
    platform::Point m_scrollPosition;
    platform::Color m_viewColor = platform::rgb(240, 240, 240);
};
