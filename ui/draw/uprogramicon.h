#pragma once

#include "platform/draw.h"

struct FBuiltinResource;

// The program's own icon (the picture the skin generator writes), for the frame, the document
// windows and the task bar. UI thread.
class UProgramIcon {
public:
    // The icon as a premultiplied 32-bit surface; false, and `icon` left alone, when the resource
    // is missing or unreadable.
    [[nodiscard]] static bool load(platform::Surface& icon, const FBuiltinResource* module = nullptr);
};
