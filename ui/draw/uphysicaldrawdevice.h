#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "files/image/ubitmap.h"
#include "ui/draw/udrawdevice.h"

// Measures and draws 8-bit (CP1252) text for a native device. The standard engine uses the
// platform's fonts; tests put in engines of their own. UI thread.
class UFontEngine {
public:
    virtual ~UFontEngine() = default;
    virtual platform::FontMetrics metrics(const platform::FontDescription& font) = 0;
    virtual int32_t measure(const platform::FontDescription& font, std::string_view text) = 0;
    virtual void draw(platform::PixelView target, const platform::Rect& clip, const platform::FontDescription& font,
                      platform::Point baseline, std::string_view text, platform::Color color) = 0;

    static UFontEngine& standard();
};

// The native drawing device: draws into pixels it does not own (a window's back buffer, an
// offscreen's surface) with the platform painter. It keeps copies of the pen, fill and font it is
// given; the text colour is the font's. A font without a face name keeps the face, size and style
// realised before (the default device font until then); open faces stay with the font engine. The
// painter gets a pen or clip only when it differs from the one it has. Empty rectangles and an
// empty clip draw nothing; strings whose start lies outside -32768..32767 are not drawn. UI thread.
class UPhysicalDrawDevice : public UDrawDevice, public IBitmapDevice {
    CM_DECLARE_CLASS(UPhysicalDrawDevice, UDrawDevice)
public:
    explicit UPhysicalDrawDevice(platform::PixelView target, UFontEngine* fonts = nullptr);
    UPhysicalDrawDevice(const UPhysicalDrawDevice& other);
    ~UPhysicalDrawDevice() override;

    platform::PixelView target() const { return m_target; }
    platform::Painter& painter() { return *m_painter; }
    void setFontEngine(UFontEngine* fonts) { m_fonts = fonts ? fonts : &UFontEngine::standard(); }
    // The colour table that colour indexes choose from; entries past its end are black.
    void setColorTable(std::vector<platform::Color> table) { m_colorTable = std::move(table); }
    platform::Color colorAt(int32_t entry) const;
    // The colour eraseRect fills with (white unless set); the fill stays as it was.
    void setViewColor(platform::Color color) { m_viewColor = color; }
    // The text colour (setFont sets it to the font's).
    void setTextColor(platform::Color color) { m_textColor = color; }
    platform::Color textColor() const { return m_textColor; }
    // Hooks of a device that paints in sessions; nothing to do on plain pixels.
    virtual void beginDrawing() {}
    virtual void endDrawing() {}
    // What each kind of drawing needs in force first; false when the clip is empty (draw nothing).
    bool prepareFont() { return applyClip(); }
    bool prepareFill() { return applyClip(); }
    bool preparePen();
    bool applyClip() { return !m_painter->clip().isEmpty(); }
    // Back to the defaults: pen colour entry 0 (solid, width 1, copy), fill colour entry 1, no
    // clip; the painter's pen is set again on next use.
    void resetState();
    // Lines are cut to [min, max] before they are drawn: the smaller of the clip's left and top
    // less 5, the larger of its right and bottom plus 10.
    virtual int32_t getMinCoordinate() const;
    virtual int32_t getMaxCoordinate() const;

    // The source area of the bitmap blended onto the destination area of the device with a
    // constant alpha, truncating integer formulas per colour channel (the destination's alpha byte
    // stays). A 24-bit source mixes a * s + (255 - a) * d; a 32-bit source is premultiplied and
    // covers d by its own alpha; channels that pass 255 (a source that is not premultiplied)
    // saturate. A 24- or 32-bit picture of the destination's size is read directly, anything else
    // is first stretched into a reused 32-bit buffer. False for an empty destination or a bitmap
    // without pixels.
    static bool blendBitmap(UPhysicalDrawDevice& device, const platform::Rect& destination, UBitmap& bitmap,
                            const platform::Rect& source, uint8_t alpha);
    void drawBitmapBlended(UBitmap* bitmap, const platform::Rect& destination, const platform::Rect& source,
                           uint8_t alpha, int32_t mode);
    // Frees the buffer blending keeps between calls (shut-down).
    static void releaseBlendBuffers();

    // What bitmaps draw on.
    platform::Painter* getPainter() override { return m_target.isEmpty() ? nullptr : m_painter.get(); }
    UColor getDefaultTransparentColor() override;
    platform::Color getOutlineColor() override { return colorAt(0); }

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
    void setFill(const UBrush& brush) override { m_fill = brush; }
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
    // A right edge left of the left edge moves the left edge to it (likewise bottom and top).
    bool clipRect(const platform::Rect& rect) override;
    void getClip(platform::Rect& clip) override { clip = m_painter->clip(); }
    // The clip as last set, before it meets the pixels; (-30000, -30000) to (30000, 30000) by default.
    const platform::Rect& clipRectangle() const { return m_clipRect; }

protected:
    // For a device whose pixels are made after it (an offscreen's own buffer).
    void retarget(platform::PixelView target);

private:
    static constexpr platform::Rect kNoClip{-30000, -30000, 60000, 60000};

    void fillWithBrush(const platform::Rect& rect);
    void fillWithPattern(const platform::Rect& rect, UBitmap& pattern);
    void applyPen(const platform::Pen& pen);

    platform::PixelView m_target;
    std::unique_ptr<platform::Painter> m_painter;
    UFontEngine* m_fonts;
    UPen m_pen;
    UBrush m_fill;
    UFont m_font;
    platform::FontDescription m_fontSpec;   // what text is measured and drawn with
    std::vector<platform::Color> m_colorTable;
    platform::Rect m_clipRect = kNoClip;
    platform::Color m_viewColor = platform::rgb(255, 255, 255);
    platform::Color m_textColor = platform::rgb(0, 0, 0);
};

// Text measuring without a window: a small device of its own, made on first use (or by
// initMeasuringContext) and dropped by releaseMeasuringContext. Each call sets the font first.
// A null text measures 0 and makes nothing. UI thread.
int32_t measureTextWidth(const UFont& font, const char* text);
// (0, 0, width, font height).
void measureTextBounds(const UFont& font, const char* text, platform::Rect& bounds);
void measureFontMetrics(const UFont& font, platform::FontMetrics& metrics);
void initMeasuringContext();
void releaseMeasuringContext();
bool hasMeasuringContext();
// The measuring device (made when missing), for a font engine of one's own.
UPhysicalDrawDevice& measuringDevice();
