#include "ui/lists/geditmodifierview.h"

#include <cstdio>

#include "foundation/object/cmclassinfo.h"
#include "foundation/text/ftranslationtable.h"
#include "foundation/value/uintvalue.h"
#include "ui/control/geditmodifierpool.h"
#include "ui/control/ucontrol.h"
#include "ui/control/utextbutton.h"
#include "ui/control/utextdisplay.h"
#include "ui/dialog/ualert.h"
#include "ui/draw/udrawport.h"
#include "ui/lists/ustringlist.h"
#include "ui/lists/ucolumnlist.h"
#include "ui/lists/umatrixview.h"
#include "ui/view/uframe.h"
#include "ui/view/uscheme.h"
#include "ui/view/useparatorview.h"
#include "ui/view/utextview.h"
#include "ui/window/windowupdatelock.h"

CM_REGISTER_CLASS(GEditModifierMatrixDef, 0)
CM_REGISTER_CLASS(GEditModifierView, 0)

namespace geditmodifierview_detail {

const char* tr(const char* text) { return FTranslationTable::instance().translate(text); }

int32_t schemeMetric(const UScheme& scheme, const char* name)
{
    const int32_t item = UScheme::findMetricItem(name);
    return item >= 0 ? scheme.getMetric(item) : 0;
}

} // namespace geditmodifierview_detail

using namespace geditmodifierview_detail;

// --- the table

std::string GEditModifierMatrixDef::cellText(int32_t column, int32_t row) const
{
    if (!m_group || row < 0 || row >= m_group->countActions())
        return {};
    if (column == 0)
        return tr(m_group->getActionName(row));
    const int32_t word = m_group->getModifiersAt(row);
    return word != 0 ? GEditModifierView::modifierText(word) : std::string(tr("(none)"));
}

bool GEditModifierMatrixDef::drawCell(UDrawPort& port, const URect& cell, int32_t column, int32_t row)
{
    const std::string text = cellText(column, row);
    if (!text.empty())
        port.drawStringInRect(text, {cell.left, cell.top, cell.getWidth(), cell.getHeight()}, UDrawDevice::kAlignLeft, 4);
    return true;
}

// --- the editor

GEditModifierView::GEditModifierView(const URect& frame, GEditModifierPool* pool) : UView(frame, nullptr), m_pool(Orvantide::IPtr<GEditModifierPool>::share(pool))
{
    const UScheme& scheme = UScheme::currentScheme();
    const int32_t m = schemeMetric(scheme, "margin");
    const int32_t width = frame.getWidth();
    const int32_t height = frame.getHeight();
    const int32_t listBottom = height / 4 * 3;

    m_categoryList = new UStringList(URect(m, m, m + 150, listBottom), 0x380012, UStringList::kTranslate, tr("Categories"));
    m_categoryList->setAutosizeFlags(0xb00);
    if (m_pool)
        for (int32_t i = 0; i < m_pool->countGroups(); ++i)
            m_categoryList->addString(m_pool->getGroup(i)->getName().getText());
    m_categoryList->setSelection(0);
    m_categoryList->setTarget(this, kCategoryTag);
    (void)addView(m_categoryList);

    auto columns = Orvantide::IPtr<UColumnList>::adopt(new UColumnList(6));
    (void)columns->addColumn(150, "Action");
    (void)columns->addColumn(80, "Modifiers");
    m_tableDef = new GEditModifierMatrixDef;
    m_table = new UMatrixView(URect(m + 150, m, width - m, listBottom), 0x38001a, m_tableDef, columns.get(), -1, 0);
    m_table->setRowMetric(16);
    (void)addView(m_table);
    const int32_t tableWidth = m_table->getWidth();

    m_separator = new USeparatorView(m_categoryList, m_table, 0);
    m_separator->setFirstMinSize(tableWidth / 4);
    m_separator->setSecondMinSize(tableWidth / 6);
    (void)addView(m_separator);
    m_table->setAutosizeFlags(0xf00);
    setAutosizeFlags(0xf00);

    const int32_t left = m_categoryList->getFrame().left;
    const int32_t right = left + 150;
    const int32_t displayTop = m_categoryList->getFrame().bottom + m;
    const URect displayFrame(left, displayTop, right, displayTop + schemeMetric(scheme, "datafieldheight"));
    m_modifierDisplay = new UTextDisplay(displayFrame, 3, nullptr, "");
    m_modifierDisplay->setAutosizeFlags(0x800);
    (void)addView(m_modifierDisplay);

    const int32_t buttonTop = displayFrame.bottom + m;
    m_assignButton = new UTextButton(URect(left, buttonTop, right, buttonTop + schemeMetric(scheme, "buttonheight")), 0,
                                     nullptr, tr("Assign"));
    m_assignButton->setTarget(this, kAssignTag);
    m_assignButton->setAutosizeFlags(0x800);
    (void)addView(m_assignButton);

    auto* box = new UFrame(URect(right + m, displayFrame.top, width - m, m_assignButton->getFrame().bottom), 3);
    box->setAutosizeFlags(0xd00);
    const URect inside = box->getBounds();
    auto* hint = new UTextView(URect(m, m, inside.getWidth(), inside.getHeight() - m),
                               tr("Press the 'Assign' Button while Holding Down Modifier Keys"), 1, nullptr);
    const int32_t messageFont = UScheme::findFontItem("message");
    if (messageFont >= 0)
        hint->setFont(scheme.getFont(messageFont));
    hint->setAutosizeFlags(0xf00);
    (void)box->addView(hint);
    (void)addView(box);

    if (m_pool)
        m_pool->addDependent(this);
    setGroup(m_pool ? m_pool->getGroup(0) : nullptr);
}

GEditModifierView::~GEditModifierView()
{
    if (m_pool)
        m_pool->removeDependent(this);
}

std::string GEditModifierView::modifierText(int32_t word)
{
    static constexpr std::pair<int32_t, const char*> kNames[] = {{4, "Ctrl"}, {8, "Meta"}, {2, "Alt"}, {1, "Shift"}};
    std::string text;
    for (const auto& [bit, name] : kNames) {
        if ((word & bit) == 0)
            continue;
        if (!text.empty())
            text += '+';
        text += tr(name);
    }
    return text;
}

GEditModifiers* GEditModifierView::getGroup() const { return m_tableDef ? m_tableDef->getGroup() : nullptr; }

void GEditModifierView::setGroup(GEditModifiers* group)
{
    if (!m_table || !m_tableDef)
        return;
    m_tableDef->setGroup(group);
    WindowUpdateLock lock(m_table, true);
    m_table->setRowCount(group ? group->countActions() : 0);
    m_table->selectRow(0);
    m_table->redrawRow(-1);
}

void GEditModifierView::assignModifiers(int32_t word)
{
    GEditModifiers* group = getGroup();
    if (!group || !m_table)
        return;
    const int32_t row = m_table->getFirstSelectedRow();
    if (row < 0 || row >= group->countActions())
        return;
    if (word != 0) {
        for (int32_t other = 0; other < group->countActions(); ++other) {
            if (other == row || group->getModifiersAt(other) != word)
                continue;
            char message[1024];
            std::snprintf(message, sizeof message,
                          FTranslationTable::instance().translateFormat("This modifier combination is used by %s.\nDo you want to overwrite it?"),
                          tr(group->getActionName(other)));
            if (runAlert(message, tr("Overwrite"), tr("Cancel"), nullptr) != 1)
                return;
            (void)group->setModifiersAt(other, 0);
            m_table->redrawRow(other);
            break;
        }
    }
    (void)group->setModifiersAt(row, word);
    m_table->redrawRow(row);
}

void GEditModifierView::redrawTable()
{
    if (m_table)
        m_table->redrawRow(-1);
}

void GEditModifierView::update(CmObject* sender, int32_t message)
{
    if (!sender)
        return;
    if (sender == m_pool.get()) {
        redrawTable();
        return;
    }
    if (!sender->isA("UValue")) {
        UView::update(sender, message);
        return;
    }
    auto* value = static_cast<UValue*>(sender);
    if (value->getTag() == kCategoryTag) {
        const int32_t row = value->getValue();
        if (row >= 0 && m_pool && m_categoryList)
            setGroup(m_pool->findGroup(m_categoryList->getString(row).c_str()));
    } else if (value->getTag() == kAssignTag) {
        if (value->getValue() >= 0)
            assignModifiers(m_shownModifiers);
    }
}

void GEditModifierView::idle()
{
    const int32_t word = static_cast<int32_t>(UControl::currentModifiers());
    if (word == m_shownModifiers)
        return;
    m_shownModifiers = word;
    if (m_modifierDisplay)
        m_modifierDisplay->setText(modifierText(word).c_str());
}

void GEditModifierView::attached(UView* to)
{
    UView::attached(to);
    if (getWindow())
        setIdleEnabled(true);
}

void GEditModifierView::removed(UView* from)
{
    setIdleEnabled(false);
    UView::removed(from);
}
