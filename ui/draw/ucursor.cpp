#include "ui/draw/ucursor.h"

#include <array>

#include "foundation/object/cmclassinfo.h"
#include "platform/display.h"

CM_REGISTER_CLASS(UCursor, 0)

UCursor* UCursor::systemCursor(int32_t index)
{
    if (index < 0 || index >= platform::kSystemCursorCount)
        return nullptr;
    static std::array<std::unique_ptr<UCursor>, platform::kSystemCursorCount> s_cursors;
    auto& slot = s_cursors[static_cast<size_t>(index)];
    if (!slot)
        slot.reset(new UCursor(std::make_unique<platform::Cursor>(static_cast<platform::SystemCursor>(index))));
    return slot.get();
}

UCursor* UCursor::fromMasks(const uint8_t* andMask, const uint8_t* xorMask, int32_t width, int32_t height,
                            platform::Point hotSpot, std::string& error)
{
    std::unique_ptr<platform::Cursor> cursor = platform::Cursor::fromMasks(andMask, xorMask, width, height, hotSpot, error);
    return cursor ? new UCursor(std::move(cursor)) : nullptr;
}

void UCursor::set(platform::Display& display) const
{
    display.setCursor(m_cursor.get());
}
