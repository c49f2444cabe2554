#pragma once

#include <cstdint>
#include <string>

#include "platform/draw.h"

// The least default scheme: the brushes and fonts the frame's strip and the MDI client use, by the
// scheme's numbers. The schemes issue completes this class. UI thread.
class UScheme {
public:
    static constexpr int32_t kMenuBarBrush = 34;
    static constexpr int32_t kMenuFont = 1;

    static UScheme& defaultScheme();

    // Opaque colours; an unknown brush gives the menu-bar grey.
    platform::Color brushColor(int32_t brush) const;
    platform::Color textColor() const { return platform::rgb(0, 0, 0); }
    platform::Color mdiClientColor() const { return platform::rgb(128, 128, 128); }
    // The family and pixel size of a font number.
    std::string fontFamily(int32_t font) const;
    double fontSize(int32_t font) const;
};
