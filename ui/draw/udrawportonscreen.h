#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/draw.h"
#include "ui/draw/udrawport.h"

// A back buffer of one of the program's own windows and where it lies on the screen.
struct UScreenBuffer {
    platform::PixelView pixels;
    platform::Point screenOrigin;
};

// Drawing in screen coordinates across windows (drag feedback, a rubber band without a view): the
// operations land in the back buffers of the program's own windows under the area, never on other
// programs. The window system installs the provider of its buffers and presents them afterwards.
// UI thread.
class UScreenDrawDevice : public UDrawDevice {
    CM_DECLARE_CLASS(UScreenDrawDevice, UDrawDevice)
public:
    using BufferProvider = std::vector<UScreenBuffer> (*)();
    // Shows the buffers after a device drew into them.
    using Presenter = void (*)();
    static void setBufferProvider(BufferProvider provider, Presenter presenter = nullptr)
    {
        s_provider = provider;
        s_presenter = presenter;
    }

    // The buffers the provider answers now; none without a provider.
    UScreenDrawDevice();
    UScreenDrawDevice(const UScreenDrawDevice&) = delete;
    UScreenDrawDevice& operator=(const UScreenDrawDevice&) = delete;
    ~UScreenDrawDevice() override;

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
    UPen getPen() const override { return m_pen; }
    void setFillColorIndex(int32_t entry) override;
    void setFill(const UBrush& brush) override;
    UBrush getFill() const override { return m_fill; }
    void setFont(const UFont& font) override;
    UFont getFont() const override { return m_font; }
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
    bool clipRect(const platform::Rect& rect) override;
    void getClip(platform::Rect& clip) override { clip = m_clip; }

private:
    struct Target;
    template <class F> void each(F&& f);

    static inline BufferProvider s_provider = nullptr;
    static inline Presenter s_presenter = nullptr;
    std::vector<std::unique_ptr<Target>> m_targets;
    platform::Rect m_screen;
    platform::Rect m_clip;
    UPen m_pen;
    UBrush m_fill;
    UFont m_font;
};

// A port in screen coordinates clipped to an area of the screen.
class UDrawPortOnScreen : public UDrawPort {
public:
    explicit UDrawPortOnScreen(const platform::Rect& screenArea);
};
