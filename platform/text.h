#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/draw.h"

// Text in one font face: found by family name through fontconfig, measured and drawn by cairo on
// ARGB32 surfaces. Text is UTF-8; a malformed sequence is measured and drawn as U+FFFD, never
// passed on. A Font belongs to one thread at a time.
namespace platform {

struct FontMetrics {
    int32_t ascent = 0;    // pixels above the baseline
    int32_t descent = 0;   // pixels below it
    int32_t height = 0;    // line spacing
};

class Font {
public:
    Font();
    ~Font();
    Font(Font&&) noexcept;
    Font& operator=(Font&&) noexcept;

    // The installed face nearest to `family` (fontconfig's match, so a missing family still gives a
    // face) at `pixelSize` pixels per em; false when no face is installed or the size is not in
    // 1 to 1000.
    [[nodiscard]] bool open(std::string_view family, double pixelSize, bool bold = false, bool italic = false);
    bool isOpen() const { return m_state != nullptr; }
    // The family fontconfig matched.
    const std::string& familyName() const;
    FontMetrics metrics() const;

    // The advance width of the text in whole pixels (rounded up); 0 when not open.
    int32_t measure(std::string_view utf8) const;
    // Draws with the left of the baseline at (x, baselineY), clipped to the surface and to `clip`
    // when given, blended over what is there. False when not open.
    bool draw(Surface& target, int32_t x, int32_t baselineY, std::string_view utf8, Color color,
              const Rect* clip = nullptr) const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// The text with every malformed UTF-8 sequence (and every NUL) replaced by U+FFFD.
std::string sanitizedUtf8(std::string_view text);

} // namespace platform
