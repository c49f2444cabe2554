#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/draw.h"

// The program's own pictures, drawn by code so that every build makes the same bytes: the 32 x 32
// cursors of identifiers 1 to 18 as cursor files, and the question, warning, information and
// program icons as 32-bit pictures. The skin generator writes them out as the program's resource
// files. Uses platform only.
class UBuiltinPictures {
public:
    static constexpr int32_t kFirstCursor = 1;
    static constexpr int32_t kLastCursor = 18;
    static constexpr int32_t kCursorSide = 32;
    static constexpr int32_t kIconSide = 32;

    enum Icon : int32_t { kQuestion = 0, kWarning = 1, kInformation = 2, kProgram = 3, kIconCount = 4 };

    // A cursor file with one 32 x 32 image; empty outside kFirstCursor .. kLastCursor.
    static std::vector<uint8_t> cursorFile(int32_t identifier);
    // The icon drawn on a transparent surface of kIconSide; false for an unknown icon.
    static bool drawIcon(int32_t icon, platform::Surface& into);
    // The resource file name of an icon ("" for an unknown one).
    static const char* iconFileName(int32_t icon);
    // Every file the generator writes, in order.
    static std::vector<std::string> generatedFileNames();
};
