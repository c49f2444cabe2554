#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/draw.h"

namespace platform {
class Settings;
}

// Where the frame window stands between runs: the stored value "Framewindow", exactly 20 bytes:
// maximised flag, left, top, width, height, each a 32-bit little-endian integer (signed but the
// flag). A value of another length, or with a width or height outside 1..16384, is ignored.
struct UFramePlacement {
    bool maximized = false;
    platform::Rect rect;

    static constexpr const char* kValueName = "Framewindow";
    static constexpr size_t kStoredSize = 20;

    std::vector<uint8_t> encode() const;
    static std::optional<UFramePlacement> decode(const std::vector<uint8_t>& bytes);

    // From the store under the key; nothing when absent or ignored.
    static std::optional<UFramePlacement> read(platform::Settings& store, const std::string& key);
    [[nodiscard]] bool write(platform::Settings& store, const std::string& key) const;

    // A rectangle wholly outside the screens shrunk by 50 pixels on every side is moved so that its
    // top-left corner is (0, 0); its size stays.
    static platform::Rect keptOnScreen(const platform::Rect& rect, const std::vector<platform::Rect>& screens);
};
