#include "ui/lists/umatrixkeyview.h"

#include "foundation/object/cmclassinfo.h"
#include "project/gkeycommand.h"
#include "ui/lists/ucolumnlist.h"

CM_REGISTER_CLASS(UMatrixKeyView, 0)

namespace umatrixkeyview_detail {
// What the key list passes on as its scroll bar width.
constexpr int32_t kKeyListBarWidth = 16;
} // namespace umatrixkeyview_detail

UMatrixKeyView::UMatrixKeyView(const URect& frame, uint64_t flags, UMatrixDef* definition, UColumnList* columns)
    : UMatrixView(frame, flags, definition, columns, umatrixkeyview_detail::kKeyListBarWidth, 0)
{
}

bool UMatrixKeyView::keyDown(const UKey& key)
{
    const int32_t packed = key.packNormalised();
    if (m_keyCommands && packed != 0) {
        int32_t row = 0;
        for (const GKeyCommand* entry : *m_keyCommands) {
            if (entry && entry->getPackedKey() == packed) {
                deselectAll();
                URect cell;
                const int32_t column = getColumnList() ? getColumnList()->getVisibleIndex(0) : -1;
                if (column >= 0 && cellRect(column, row, cell) && getContentView())
                    (void)getContentView()->makeRectVisible(cell, false);
                selectRow(row);
                return true;
            }
            ++row;
        }
    }
    // The list is its own scroll view: the page keys page it.
    if (key.modifiers == 0 && (key.keyIndex == UKeyCode::kPageUp || key.keyIndex == UKeyCode::kPageDown))
        return scrollByPage(key.keyIndex == UKeyCode::kPageUp ? -2 : 2);
    return UMatrixView::keyDown(key);
}
