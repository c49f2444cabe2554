#include "platform/cursor.h"

namespace platform {

Cursor::~Cursor() = default;

std::unique_ptr<Cursor> Cursor::fromMasks(const uint8_t* andMask, const uint8_t* xorMask, int32_t width,
                                          int32_t height, Point hotSpot, std::string& error)
{
    if (!andMask || !xorMask) {
        error = "a cursor needs both masks";
        return nullptr;
    }
    if (width < 8 || width > 256 || width % 8 != 0 || height < 1 || height > 256) {
        error = "a cursor is 8 to 256 pixels wide in steps of 8 and 1 to 256 high";
        return nullptr;
    }
    if (hotSpot.x < 0 || hotSpot.y < 0 || hotSpot.x >= width || hotSpot.y >= height) {
        error = "the hot spot lies outside the cursor";
        return nullptr;
    }
    std::unique_ptr<Cursor> cursor(new Cursor());
    cursor->m_width = width;
    cursor->m_height = height;
    cursor->m_hotSpot = hotSpot;
    const int32_t rowBytes = maskRowBytes(width);
    const int32_t sdlRow = width / 8;
    cursor->m_data.resize(size_t(sdlRow) * size_t(height));
    cursor->m_mask.resize(cursor->m_data.size());
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < sdlRow; ++x) {
            const uint8_t a = andMask[y * rowBytes + x];
            const uint8_t b = xorMask[y * rowBytes + x];
            // Windows AND/XOR to SDL data/mask: black 00→11, white 01→01, transparent 10→00,
            // inverted 11→10.
            cursor->m_data[size_t(y * sdlRow + x)] = uint8_t(~(a ^ b));
            cursor->m_mask[size_t(y * sdlRow + x)] = uint8_t(~a);
        }
    }
    return cursor;
}

CursorPixel Cursor::pixel(int32_t x, int32_t y) const
{
    if (isSystem() || x < 0 || y < 0 || x >= m_width || y >= m_height)
        return CursorPixel::Transparent;
    const size_t index = size_t(y * (m_width / 8) + x / 8);
    const uint8_t bit = uint8_t(0x80 >> (x % 8));
    const bool data = (m_data[index] & bit) != 0;
    const bool mask = (m_mask[index] & bit) != 0;
    if (mask)
        return data ? CursorPixel::Black : CursorPixel::White;
    return data ? CursorPixel::Inverted : CursorPixel::Transparent;
}

} // namespace platform
