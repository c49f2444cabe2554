#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/draw.h"

// Pointer shapes: the system's standard shapes and shapes made from AND and XOR masks. A Cursor is
// a value the display shows (Display::setCursor); the backend makes its native cursor on first
// use and keeps it with the Cursor. UI thread.
namespace platform {

enum class SystemCursor : uint8_t {
    Arrow,
    Cross,
    No,
    Help,
    IBeam,
    SizeWE,
    SizeNS,
    SizeNWSE,
    SizeNESW,
    SizeAll,
    Wait,
    ArrowAlt,   // the second arrow of the system table
};
constexpr int32_t kSystemCursorCount = 12;

// What one pixel of a mask cursor does to the screen.
enum class CursorPixel : uint8_t { Black, White, Transparent, Inverted };

class Cursor {
public:
    explicit Cursor(SystemCursor shape) : m_shape(shape) {}
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;
    ~Cursor();

    // Masks as Windows keeps them: one bit a pixel, the leftmost the highest bit, rows padded to
    // 16 bits. AND 0 XOR 0 black, 0 1 white, 1 0 transparent, 1 1 inverted. The width must be a
    // multiple of 8 up to 256, the height 1 to 256, the hot spot inside; else nullptr and the
    // reason in `error`.
    static std::unique_ptr<Cursor> fromMasks(const uint8_t* andMask, const uint8_t* xorMask, int32_t width,
                                             int32_t height, Point hotSpot, std::string& error);
    static int32_t maskRowBytes(int32_t width) { return (width + 15) / 16 * 2; }

    bool isSystem() const { return m_width == 0; }
    SystemCursor shape() const { return m_shape; }
    int32_t width() const { return m_width; }
    int32_t height() const { return m_height; }
    Point hotSpot() const { return m_hotSpot; }
    CursorPixel pixel(int32_t x, int32_t y) const;
    // The masks in SDL's form (data 1 mask 1 black, 0 1 white, 0 0 transparent, 1 0 inverted),
    // rows of width / 8 bytes.
    const std::vector<uint8_t>& sdlData() const { return m_data; }
    const std::vector<uint8_t>& sdlMask() const { return m_mask; }

    // The backend's cursor, made on first use.
    struct Native {
        virtual ~Native() = default;
    };
    Native* native() const { return m_native.get(); }
    void setNative(std::unique_ptr<Native> native) const { m_native = std::move(native); }

private:
    Cursor() = default;
    SystemCursor m_shape = SystemCursor::Arrow;
    int32_t m_width = 0;
    int32_t m_height = 0;
    Point m_hotSpot;
    std::vector<uint8_t> m_data;
    std::vector<uint8_t> m_mask;
    mutable std::unique_ptr<Native> m_native;
};

} // namespace platform
