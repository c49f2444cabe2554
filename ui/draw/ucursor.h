#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/object/cmobject.h"
#include "platform/cursor.h"

namespace platform {
class Display;
}

// The least pointer shape: one of the twelve system shapes or one made from AND and XOR masks,
// shown over the program's windows. The drawing issue completes this class (skin cursors).
// UI thread.
class UCursor : public CmObject {
    CM_DECLARE_CLASS(UCursor, CmObject)
public:
    // The shared cursor of a system shape 0 to 11; null outside that range.
    static UCursor* systemCursor(int32_t index);
    // Null with the reason in `error` when the masks do not make a cursor.
    static UCursor* fromMasks(const uint8_t* andMask, const uint8_t* xorMask, int32_t width, int32_t height,
                              platform::Point hotSpot, std::string& error);

    UCursor() = default;   // the arrow

    const platform::Cursor& cursor() const { return *m_cursor; }
    // Shows this shape over every window of the display.
    void set(platform::Display& display) const;

private:
    explicit UCursor(std::unique_ptr<platform::Cursor> cursor) : m_cursor(std::move(cursor)) {}
    std::unique_ptr<platform::Cursor> m_cursor = std::make_unique<platform::Cursor>(platform::SystemCursor::Arrow);
};
