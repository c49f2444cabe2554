#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/draw.h"

// The program's own pictures, drawn by code so that every build makes the same bytes: the 32 x 32
// cursors of identifiers 1 to 21 as cursor files (1 to 18 the named cursors, 19 to 21 the drag
// cursors), the question, warning, information and program icons as 32-bit pictures, and the knob
// film strip and joypad handle of the built-in look, the "standard" bitmap font strip and the
// shaped-window background, and the states of the bitmap check box and radio button. The skin generator
// writes them out as the program's resource files. Uses platform only.
class UBuiltinPictures {
public:
    static constexpr int32_t kFirstCursor = 1;
    // Shown while something is dragged: the hot spot at the arrow's tip, the same in all three so
    // that a change of cursor never moves the point that drops.
    static constexpr int32_t kDragCopyCursor = 19;
    static constexpr int32_t kDragMoveCursor = 20;
    static constexpr int32_t kDragNoDropCursor = 21;
    static constexpr int32_t kLastCursor = 21;
    static constexpr int32_t kCursorSide = 32;
    static constexpr int32_t kIconSide = 32;

    enum Icon : int32_t { kQuestion = 0, kWarning = 1, kInformation = 2, kProgram = 3, kIconCount = 4 };

    // The knob film strip: kKnobFrames frames of kKnobSide square side by side, the pointer turning
    // from the lower left (first) over the top to the lower right (last).
    static constexpr int32_t kKnobFrames = 31;
    static constexpr int32_t kKnobSide = 32;
    static constexpr int32_t kJoypadHandleSide = 16;
    static constexpr const char* kKnobFilmStripFile = "knobfilmstrip.png";
    static constexpr const char* kJoypadHandleFile = "joypadhandle.png";
    // The bitmap check box and radio button: six kMarkSide squares stacked from the top (off, off
    // pressed, off disabled, on, on pressed, on disabled), on the dialog colour.
    static constexpr int32_t kMarkSide = 14;
    static constexpr int32_t kMarkStates = 6;
    static constexpr const char* kCheckBoxFile = "checkbox.png";
    static constexpr const char* kRadioButtonFile = "radiobutton.png";

    // The "standard" characters 0x20 .. 0x7E in one row of kFontCells cells, white glyphs on the
    // transparent colour.
    static constexpr int32_t kFontCells = 95;
    static constexpr int32_t kFontCellWidth = 7;
    static constexpr int32_t kFontCellHeight = 12;
    static constexpr const char* kBitmapFontFile = "bitmapfont_standard.png";
    // A rounded window background; everything outside the rounded rectangle is the transparent colour.
    static constexpr int32_t kShapedWindowWidth = 200;
    static constexpr int32_t kShapedWindowHeight = 120;
    static constexpr int32_t kShapedWindowCorner = 40;
    static constexpr const char* kShapedWindowFile = "shapedwindow.png";
    static constexpr platform::Color kTransparentColor = 0xFFFF00FF;

    // A cursor file with one 32 x 32 image; empty outside kFirstCursor .. kLastCursor.
    static std::vector<uint8_t> cursorFile(int32_t identifier);
    // The icon drawn on a transparent surface of kIconSide; false for an unknown icon.
    static bool drawIcon(int32_t icon, platform::Surface& into);
    // The opaque strip, kKnobFrames * kKnobSide by kKnobSide; false when the surface cannot be had.
    static bool drawKnobFilmStrip(platform::Surface& into);
    // An opaque square handle of kJoypadHandleSide.
    static bool drawJoypadHandle(platform::Surface& into);
    // The opaque kMarkSide by kMarkStates * kMarkSide strips.
    static bool drawCheckBoxStates(platform::Surface& into);
    static bool drawRadioButtonStates(platform::Surface& into);
    // The opaque font strip, kFontCells * kFontCellWidth by kFontCellHeight.
    static bool drawBitmapFontStrip(platform::Surface& into);
    // The opaque background, kShapedWindowWidth by kShapedWindowHeight.
    static bool drawShapedWindow(platform::Surface& into);
    // The resource file name of an icon ("" for an unknown one).
    static const char* iconFileName(int32_t icon);
    // Every file the generator writes, in order.
    static std::vector<std::string> generatedFileNames();
};
