#include "ui/lists/uselectallnoneview.h"

#include "foundation/message/fmessage.h"
#include "foundation/object/cmbitset.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/text/ftranslationtable.h"
#include "ui/lists/umatrixview.h"
#include "ui/menu/umenu.h"

CM_REGISTER_CLASS(USelectAllNoneView, 0)

namespace uselectallnoneview_detail {

// Attached on all four sides, so that it follows the target's size.
constexpr uint32_t kFollowAllSides = 0xf00;

const char* translated(const char* text)
{
    const char* translation = FTranslationTable::instance().translate(text);
    return translation ? translation : text;
}

} // namespace uselectallnoneview_detail

USelectAllNoneView::USelectAllNoneView(UView* target, CmBitSet* set)
    : UView(target ? target->getFrame() : URect(), nullptr), m_target(target), m_set(set)
{
    setAutosizeFlags(static_cast<int16_t>(uselectallnoneview_detail::kFollowAllSides));
}

UMenu* USelectAllNoneView::menuOf(FMessage& message)
{
    if (auto* menu = castTo<UMenu>(message.getObjectArg("Menu")))
        return menu;
    return castTo<UMenu>(message.getObjectArg("ContextMenu"));
}

void USelectAllNoneView::count(int32_t& selected, int32_t& size) const
{
    selected = 0;
    size = 0;
    if (m_set) {
        size = m_set->size();
        for (int32_t bit = 0; bit < size; ++bit)
            selected += m_set->test(bit) ? 1 : 0;
        return;
    }
    if (auto* matrix = castTo<UMatrixView>(m_target)) {
        size = matrix->getRowCount();
        for (int32_t row = 0; row < size; ++row)
            selected += matrix->isRowSelected(row) ? 1 : 0;
    }
}

int32_t USelectAllNoneView::notify(FMessage& message)
{
    if (message.hasName("ContextMenu")) {
        UMenu* menu = menuOf(message);
        if (!menu || !message.getObjectArg("Where"))
            return -1;
        int32_t selected = 0;
        int32_t size = 0;
        count(selected, size);
        if (menu->countItems() > 0)
            (void)menu->addSeparator();
        if (UMenuItem* all = menu->addNewItem(uselectallnoneview_detail::translated("Select All"), kSelectAllTag, this))
            all->setEnabled(selected != size);
        if (UMenuItem* none = menu->addNewItem(uselectallnoneview_detail::translated("Select None"), kSelectNoneTag, this))
            none->setEnabled(selected != 0);
        return 2;
    }
    if (message.hasName("MenuSelect")) {
        const int64_t tag = message.getInt64Arg("Tag");
        auto* matrix = castTo<UMatrixView>(m_target);
        if (tag == kSelectAllTag || tag == kSelectNoneTag) {
            const bool on = tag == kSelectAllTag;
            if (m_set) {
                for (int32_t bit = 0; bit < m_set->size(); ++bit)
                    (void)m_set->set(bit, on);
            } else if (matrix) {
                if (on)
                    matrix->selectAll();
                else
                    matrix->deselectAll();
            }
            if (m_target)
                m_target->invalidate();
        }
        return 1;
    }
    return 0;
}
