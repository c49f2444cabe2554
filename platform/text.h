#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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
    // The system character set the face was asked for (0 the default Latin set, 2 symbol), kept
    // so that fontconfig prefers a face covering its language; pitch and family kept as asked.
    uint8_t charSet = 0;
    uint8_t pitchAndFamily = 0;
    // Grey edges; a symbol face draws with whole pixels only.
    bool antialias = true;
};

// The fontconfig language of a system character set ("ja", "ru", ...); empty for the default and
// symbol sets and for sets without one.
std::string_view languageOfCharSet(uint8_t charSet);

// A family fontconfig holds, with whether its faces are of fixed pitch.
struct FontFamily {
    std::string name;
    bool fixedPitch = false;
    // A face of the family holds every character of the Western code page (Windows-1252).
    bool coversWestern = false;
    // A face of symbols: fontconfig found a symbol character map.
    bool symbol = false;
    // fontconfig's generic class of the family: "serif", "sans-serif", "monospace", "cursive",
    // "fantasy", or empty when its rules name none.
    std::string generic;
    // coversWestern and generic are filled in.
    bool factsKnown = false;
};

// Every family of the current configuration, each once (its first name), in no particular order.
// One listing: coverage and generic class are filled only where already learnt (`factsKnown`);
// `completeFontFamily` learns them.
std::vector<FontFamily> listFontFamilies();
// Fills in coverage and generic class of a listed family; what is learnt holds until the fonts
// change. Running fontconfig's rules for a family costs a tenth of a millisecond the first time.
void completeFontFamily(FontFamily& family);
// Forgets what was learnt of the families and the rules' answers, as before the first listing
// (measurements of a first build).
void forgetFontFacts();

// The installed family fontconfig's rules put in place of a face it does not hold (a metric-
// compatible alias), before any generic fallback; empty when there is none.
std::string metricAlias(std::string_view face);

// Adds the fonts of a folder of the program's own for every later `open`; false when the folder
// cannot be read. Counted: each successful add wants one `removeFontFolder`.
bool addFontFolder(const std::string& folder);
// Drops the fonts of a folder once its last add is undone; false for a folder not added.
bool removeFontFolder(const std::string& folder);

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
