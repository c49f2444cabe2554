#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/draw.h"

// The painters of the shipped skin's pictures. Each draws a whole picture of the size the manifest
// gives, its frames side by side or stacked, with integer geometry and no antialiasing, so that every
// run gives the same pixels. Uses platform and the code-drawn pictures of ui/draw and ui/colour only.
namespace skinpainters {

struct Request {
    int32_t width = 0;
    int32_t height = 0;
    int32_t frames = 1;
    bool vertical = false;   // frames stacked from the top rather than side by side
    int32_t part = 0;        // which picture of a painter that draws a numbered set
};

// False for an unknown painter, a size the painter cannot draw or frames that do not divide the size.
bool paint(const std::string& painter, const Request& request, platform::Surface& into);
// Every painter name, in a fixed order.
std::vector<std::string> painterNames();

// One "bitmap" line of the manifest.
struct ManifestBitmap {
    std::string name;
    std::string file;      // relative to the skin's folder, "/" separated
    std::string painter;
    Request request;
};
// The bitmaps of a manifest's text; false with the line number in error at the first bad bitmap line.
bool readManifestBitmaps(const std::string& text, std::vector<ManifestBitmap>& bitmaps, std::string& error);

} // namespace skinpainters
