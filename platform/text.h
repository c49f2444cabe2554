#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/draw.h"

// Text in one font face: found by face name through fontconfig (FreeType underneath), measured
// and drawn by cairo on ARGB32 pixels. A face name fontconfig does not know gives DejaVu Sans.
// Text is UTF-8; a malformed sequence is measured and drawn as U+FFFD, never passed on. Glyph
// shapes and advances are cached per font. A Font belongs to one thread at a time.
namespace platform {

struct FontMetrics {
    int32_t ascent = 0;    // pixels above the baseline
    int32_t descent = 0;   // pixels below it
    int32_t height = 0;    // line spacing: ascent + descent + externalLeading
    int32_t externalLeading = 0;   // the face's advised gap between lines
};

struct FontDescription {
    std::string face = "DejaVu Sans";
    double pixelSize = 13;   // pixels per em, 1 to 1000
    int32_t weight = 400;    // 100 to 900: 400 regular, 700 bold
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
};

// Adds the fonts of a folder of the program's own for every later `open`; false when the folder
// cannot be read.
bool addFontFolder(const std::string& folder);

class Font {
public:
    Font();
    ~Font();
    Font(Font&&) noexcept;
    Font& operator=(Font&&) noexcept;

    // The installed face nearest to the family, weight and slant (fontconfig's match; a family it
    // does not hold gives DejaVu Sans) at `pixelSize` pixels per em; false when no face is installed
    // or the size is not in 1 to 1000.
    [[nodiscard]] bool open(std::string_view family, double pixelSize, bool bold = false, bool italic = false);
    [[nodiscard]] bool open(const FontDescription& description);
    const FontDescription& description() const;
    bool isOpen() const { return m_state != nullptr; }
    // The family fontconfig matched.
    const std::string& familyName() const;
    FontMetrics metrics() const;

    // The advance width of the text in whole pixels (rounded up); 0 when not open.
    int32_t measure(std::string_view utf8) const;
    // Draws with the left of the baseline at (x, baselineY), clipped to the surface and to `clip`
    // when given, blended over what is there. False when not open.
    // The colour is straight 0xAARRGGBB (not premultiplied). Underline and strike-out run along
    // the text's advance, at the face's own position and thickness.
    bool draw(PixelView target, int32_t x, int32_t baselineY, std::string_view utf8, Color color,
              const Rect* clip = nullptr) const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// The text with every malformed UTF-8 sequence (and every NUL) replaced by U+FFFD.
std::string sanitizedUtf8(std::string_view text);

} // namespace platform
