#include "ui/window/uframeplacement.h"

#include "platform/settings.h"

namespace {

void put32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

uint32_t get32(const std::vector<uint8_t>& in, size_t at)
{
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= uint32_t{in[at + static_cast<size_t>(i)]} << (8 * i);
    return value;
}

constexpr int32_t kMaxSide = 16384;

} // namespace

std::vector<uint8_t> UFramePlacement::encode() const
{
    std::vector<uint8_t> out;
    out.reserve(kStoredSize);
    put32(out, maximized ? 1u : 0u);
    put32(out, static_cast<uint32_t>(rect.x));
    put32(out, static_cast<uint32_t>(rect.y));
    put32(out, static_cast<uint32_t>(rect.width));
    put32(out, static_cast<uint32_t>(rect.height));
    return out;
}

std::optional<UFramePlacement> UFramePlacement::decode(const std::vector<uint8_t>& bytes)
{
    if (bytes.size() != kStoredSize)
        return std::nullopt;
    UFramePlacement placement;
    placement.maximized = get32(bytes, 0) != 0;
    placement.rect.x = static_cast<int32_t>(get32(bytes, 4));
    placement.rect.y = static_cast<int32_t>(get32(bytes, 8));
    placement.rect.width = static_cast<int32_t>(get32(bytes, 12));
    placement.rect.height = static_cast<int32_t>(get32(bytes, 16));
    const auto sane = [](int32_t side) { return side >= 1 && side <= kMaxSide; };
    // Far-away corners would overflow right() and bottom().
    const auto near = [](int32_t at) { return at > -(1 << 24) && at < (1 << 24); };
    if (!sane(placement.rect.width) || !sane(placement.rect.height) || !near(placement.rect.x) || !near(placement.rect.y))
        return std::nullopt;
    return placement;
}

std::optional<UFramePlacement> UFramePlacement::read(platform::Settings& store, const std::string& key)
{
    std::vector<uint8_t> bytes;
    if (!store.getBytes(key, kValueName, bytes))
        return std::nullopt;
    return decode(bytes);
}

bool UFramePlacement::write(platform::Settings& store, const std::string& key) const
{
    return store.setBytes(key, kValueName, encode());
}

platform::Rect UFramePlacement::keptOnScreen(const platform::Rect& rect, const std::vector<platform::Rect>& screens)
{
    for (const platform::Rect& screen : screens) {
        const platform::Rect inner{screen.x + 50, screen.y + 50, screen.width - 100, screen.height - 100};
        if (!inner.isEmpty() && !rect.intersected(inner).isEmpty())
            return rect;
    }
    return {0, 0, rect.width, rect.height};
}
