#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/graphics/ubrush.h"
#include "foundation/graphics/ufont.h"
#include "foundation/graphics/upen.h"
#include "foundation/object/cmobject.h"
#include "platform/draw.h"
#include "platform/text.h"

class UBitmap;

// The device side of the foundation's drawing values: pens, brushes and fonts are converted where a
// device realises them. Palette colours go by their channels; the alpha byte is always opaque.
namespace udraw {
inline platform::Color toPlatform(const UColor& color)
{
    return 0xff000000u | color.getRGB();
}
inline UColor fromPlatform(platform::Color color)
{
    return UColor::UColorWithRGB(color & 0x00ffffffu);
}
inline platform::Pen toPlatform(const UPen& pen)
{
    platform::Pen out;
    out.color = toPlatform(pen.color);
    out.width = pen.width;
    out.dotted = pen.isDotted();
    out.mode = pen.drawMode == UPen::kMerge    ? platform::PenMode::Merge
             : pen.drawMode == UPen::kNotXor ? platform::PenMode::NotXor
                                               : platform::PenMode::Copy;
    return out;
}
// A pen of that colour, width and style: the common case of draw routines.
inline UPen makePen(platform::Color color, int32_t width = 1, bool dotted = false,
                    platform::PenMode mode = platform::PenMode::Copy)
{
    UPen pen(fromPlatform(color));
    pen.width = width;
    pen.lineStyle = dotted ? 1 : 0;
    pen.drawMode = mode == platform::PenMode::Merge ? UPen::kMerge
                 : mode == platform::PenMode::NotXor ? UPen::kNotXor
                                                      : UPen::kCopy;
    return pen;
}
// A brush of that colour covering `alpha` of what lies below (1 replaces it).
inline UBrush makeBrush(platform::Color color, float alpha = 1.0f)
{
    UBrush brush(fromPlatform(color));
    brush.alpha = alpha;
    return brush;
}
} // namespace udraw

// The drawing interface every view draws through. Native devices draw pixels; a draw port
// converts a view's coordinates and forwards to one. Alignment of drawStringInRect: the low four
// bits are horizontal (1 left, 2 right, else centred), the next four vertical (1 top, 2 bottom,
// else centred). UI thread.
class UDrawDevice : public CmObject {
    CM_DECLARE_CLASS(UDrawDevice, CmObject)
public:
    static constexpr int32_t kAlignLeft = 0x1;
    static constexpr int32_t kAlignRight = 0x2;
    static constexpr int32_t kAlignTop = 0x10;
    static constexpr int32_t kAlignBottom = 0x20;

    virtual void lineTo(platform::Point point) = 0;
    virtual void moveTo(platform::Point point) = 0;
    virtual void moveBy(platform::Point distance) = 0;
    // `count` ints of (x, y) pairs; every two points form one segment.
    virtual void drawLineSegments(const int32_t* coordinates, int32_t count) = 0;
    virtual void eraseRect(const platform::Rect& rect) = 0;
    virtual void frameRect(const platform::Rect& rect) = 0;
    virtual void fillRect(const platform::Rect& rect) = 0;
    virtual void frameRoundRect(const platform::Rect& rect, int32_t corner) = 0;
    virtual void invertRect(const platform::Rect& rect) = 0;
    virtual void frameEllipse(const platform::Rect& rect) = 0;
    virtual void fillEllipse(const platform::Rect& rect) = 0;
    virtual void framePolygon(const std::vector<platform::Point>& points) = 0;
    virtual void fillPolygon(const std::vector<platform::Point>& points) = 0;
    virtual void drawPolyline(const std::vector<platform::Point>& points) = 0;
    virtual void setPenColorIndex(int32_t entry) = 0;
    virtual void setPen(const UPen& pen) = 0;
    virtual UPen getPen() const = 0;
    virtual void setFillColorIndex(int32_t entry) = 0;
    virtual void setFill(const UBrush& brush) = 0;
    virtual UBrush getFill() const = 0;
    virtual void setFont(const UFont& font) = 0;
    virtual UFont getFont() const = 0;
    // From the left end of the baseline.
    virtual void drawString(std::string_view text, platform::Point point) = 0;
    virtual void drawStringInRect(std::string_view text, const platform::Rect& rect, int32_t alignment,
                                  int32_t margin) = 0;
    virtual void drawChar(char character, platform::Point point) = 0;
    virtual int32_t getStringWidth(std::string_view text) = 0;
    // (0, 0, width, font height).
    virtual void getStringBounds(std::string_view text, platform::Rect& bounds) = 0;
    virtual void getFontMetrics(int32_t& height, int32_t& ascent, int32_t& descent, int32_t& leading) = 0;
    // Bitmap drawing goes through the bitmap's own drawing; a device without it draws nothing.
    virtual void drawBitmap(UBitmap* bitmap, const platform::Rect& source, const platform::Rect& rect, int32_t mode) = 0;
    virtual void drawBitmapAt(UBitmap* bitmap, platform::Point point, int32_t mode) = 0;
    virtual void scrollRect(const platform::Rect& rect, platform::Point distance) = 0;
    virtual void drawBitmapSection(UBitmap* bitmap, const platform::Rect& section, const platform::Rect& rect,
                                   int32_t mode, int32_t option) = 0;
    // `build` false: the path is drawn as it stands.
    virtual void strokePath(const platform::Path& path, bool build) = 0;
    virtual void fillPath(const platform::Path& path, bool build) = 0;
    virtual void clipToPath(const platform::Path& path) = 0;
    // False when nothing remains visible.
    virtual bool clipRect(const platform::Rect& rect) = 0;
    virtual void getClip(platform::Rect& clip) = 0;
};
