#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "foundation/object/cmobject.h"
#include "platform/draw.h"

class UBitmap;
class UDrawDevice;
class UFont;

// A font painted into a skin bitmap: a grid of equal cells, cell n at column n mod columns, row
// n div columns, chosen per 8-bit character through a character list (a character listed twice
// takes its last cell). Text is drawn by copying cells, scaled when the drawn height differs from
// the cell height. Double-byte user-interface languages draw through a system fallback font when
// one is set, since a bitmap cannot hold their characters. UI thread.
class UBitmapFont : public CmObject {
    CM_DECLARE_CLASS(UBitmapFont, CmObject)
public:
    static constexpr int16_t kNoGlyph = -1;

    UBitmapFont() = default;
    // The "standard" character list with cell-wide advances.
    UBitmapFont(UBitmap* bitmap, int32_t columns);
    // An advance of 0 or less means the cell width.
    UBitmapFont(UBitmap* bitmap, std::string_view characters, int32_t columns, int32_t advance);
    UBitmapFont(const UBitmapFont& other);
    UBitmapFont& operator=(const UBitmapFont&) = delete;
    ~UBitmapFont() override;

    // The character list of a set name ("standard", "extended", "capitals"); any other text is its
    // own list.
    static std::string characterSet(std::string_view name);

    int32_t getCellWidth() const { return m_cellWidth; }
    int32_t getCellHeight() const { return m_cellHeight; }
    int32_t getDrawWidth() const { return m_drawWidth; }
    int32_t getColumns() const { return m_columns; }
    UBitmap* getBitmap() const { return m_bitmap; }
    int16_t getGlyph(uint8_t character) const { return m_glyphIndex[character]; }
    int16_t getAdvance(uint8_t character) const { return m_advance[character]; }
    const UFont* getFallbackFont() const { return m_fallbackFont.get(); }

    // Keeps the cell's proportions; a height of 0 or less, or a font without cells, is ignored.
    void setHeight(int32_t height);
    void setAdvance(uint8_t character, int32_t width);
    void setAdvanceScaled(uint8_t character, double factor);
    void setFallbackFont(const UFont& font);

    virtual int32_t getTextWidth(std::string_view text) const;
    virtual int32_t getHeight() const { return m_drawHeight; }
    virtual void drawString(std::string_view text, UDrawDevice& port, const platform::Rect& rect, int32_t alignment,
                            int32_t margin, int32_t mode);
    virtual void drawBitmapString(std::string_view text, UDrawDevice& port, const platform::Rect& rect,
                                  int32_t alignment, int32_t margin, int32_t mode);
    virtual void drawGlyphs(std::string_view text, UDrawDevice& port, platform::Point point, int32_t mode);
    virtual void drawSystemString(std::string_view text, UDrawDevice& port, const platform::Rect& rect,
                                  int32_t alignment, int32_t margin, int32_t mode);

private:
    void build(std::string_view characters, int32_t advance);

    int32_t m_cellWidth = 0;
    int32_t m_cellHeight = 0;
    int32_t m_drawWidth = 0;
    int32_t m_drawHeight = 0;
    UBitmap* m_bitmap = nullptr;   // one reference
    int16_t m_columns = 0;
    std::array<int16_t, 256> m_glyphIndex{};
    std::array<int16_t, 256> m_advance{};
    std::unique_ptr<UFont> m_fallbackFont;
};

// A new font (one reference, the caller's) of a set name or character list; null without a bitmap
// or with fewer than one column.
UBitmapFont* createBitmapFont(UBitmap* bitmap, std::string_view characterSet, int32_t columns, int32_t advance);
