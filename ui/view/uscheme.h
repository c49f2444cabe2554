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

    static constexpr int32_t kToolTipBackground = 32;
    static constexpr int32_t kToolTipText = 33;
    static constexpr int32_t kMetricGrip = 6;

    static UScheme& defaultScheme();

    // Opaque colours; an unknown brush gives the menu-bar grey.
    platform::Color brushColor(int32_t brush) const;
    platform::Color textColor() const { return platform::rgb(0, 0, 0); }
    platform::Color mdiClientColor() const { return platform::rgb(128, 128, 128); }
    platform::Color windowColor() const { return platform::rgb(240, 240, 240); }
    platform::Color buttonFaceColor() const { return platform::rgb(212, 208, 200); }
    // Document-window captions: background and title, active and inactive.
    platform::Color captionColor(bool active) const { return active ? platform::rgb(10, 36, 106) : platform::rgb(128, 128, 128); }
    platform::Color captionTextColor(bool active) const { return active ? platform::rgb(255, 255, 255) : platform::rgb(212, 208, 200); }
    // Sizes by metric number in pixels; 6 is the size grip's square.
    int32_t metric(int32_t number) const { return number == kMetricGrip ? 16 : 0; }
    // The family and pixel size of a font number.
    std::string fontFamily(int32_t font) const;
    double fontSize(int32_t font) const;
};
