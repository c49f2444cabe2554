#include "ui/lists/ustringlistkinds.h"

#include <algorithm>

#include "foundation/object/cmclassinfo.h"
#include "foundation/text/ftranslationtable.h"
#include "foundation/value/uintvalue.h"
#include "foundation/value/ustringlistvalue.h"
#include "ui/draw/udrawport.h"
#include "ui/draw/uphysicaldrawdevice.h"
#include "ui/lists/ucolumnlist.h"
#include "ui/lists/umatrixview.h"
#include "ui/view/uscheme.h"

CM_REGISTER_CLASS(CmStringWithId, 0)
CM_REGISTER_CLASS(UStringListWithTranslation, 0)
CM_CLASS_WITHOUT_RECORD(UListBox)

// --- the translating list

UStringListWithTranslation::UStringListWithTranslation(const URect& frame, int32_t matrixFlags, const char* title)
    : UStringList(frame, static_cast<uint64_t>(static_cast<int64_t>(matrixFlags)), 0, title)
{
}

void UStringListWithTranslation::addString(const char* text, bool translate, const char* second)
{
    const std::string plain = text ? text : "";
    const std::string shown = translate ? std::string(FTranslationTable::instance().translate(plain.c_str())) : plain;
    const std::string source = translate ? plain : std::string(second ? second : "");
    const int32_t id = static_cast<int32_t>(m_sources.size());
    m_sources.push_back(source);
    (void)insertRow(sortedPlace(shown, false), shown, id);
}

std::string UStringListWithTranslation::getString(int32_t row, bool shown) const
{
    if (row < 0 || row >= getCount())
        return {};
    if (shown)
        return UStringList::getString(row);
    const int32_t id = getRowId(row);
    return id >= 0 && id < countSources() ? m_sources[size_t(id)] : std::string();
}

void UStringListWithTranslation::removeAll()
{
    m_sources.clear();
    UStringList::removeAll();
}

// --- the list box

bool UListBoxDef::drawCell(UDrawPort& port, const URect& cell, int32_t column, int32_t row)
{
    if (column != 0)
        return false;
    const std::string text = m_box.choiceText(m_box.getMin() + row);
    port.drawStringInRect(text, {cell.left, cell.top, cell.getWidth(), cell.getHeight()}, UDrawDevice::kAlignLeft, 0);
    return true;
}

bool UListBoxDef::selectRow(int32_t row)
{
    // The box itself selecting the value's row.
    if (m_box.isRefreshing())
        return true;
    m_box.setFromList(true);
    m_box.getValueObject()->setValueAndSend(m_box.getMin() + row);
    return true;
}

const char* UListBoxDef::getRowItem(int32_t row)
{
    m_text = m_box.choiceText(m_box.getMin() + row);
    return m_text.c_str();
}

UListBox::UListBox(const URect& frame, int32_t matrixFlags, const char* title, UValue* value)
    : UControl(frame, title, value)
{
    const UScheme& scheme = UScheme::currentScheme();
    Orvantide::IPtr<UColumnList> columns;
    if (title && *title) {
        columns = Orvantide::IPtr<UColumnList>::adopt(new UColumnList(3));
        (void)columns->addColumn(100, title);
    }
    const uint64_t flags = static_cast<uint64_t>(static_cast<int64_t>(matrixFlags));
    m_table = new UMatrixView(URect(0, 0, frame.getWidth(), frame.getHeight()), flags, new UListBoxDef(*this),
                              columns.get(), 16, 0);
    (void)addView(m_table);
    m_table->setAutosizeFlags(0xF00);
    m_table->setRowMetric(std::max(scheme.getMetric(7), 1));
    refresh((matrixFlags & 0x200000) != 0);
    m_table->showCell(0, getValue() - getMin());
}

UListBox::~UListBox() = default;

std::string UListBox::choiceText(int32_t choice) const
{
    Orvantide::String text;
    getValueObject()->stringForValue(choice, text);
    return text.getText() ? std::string(text.getText()) : std::string();
}

void UListBox::refresh(bool select)
{
    UValue* value = getValueObject();
    const int32_t minimum = value->getMin();
    const int32_t maximum = value->getMax();
    int32_t count = maximum - minimum + 1;
    if (auto* list = castTo<UStringListValue>(value))
        count = list->countItems();
    // Rows the table selects here by itself must not set the value.
    m_refreshing = true;
    (void)m_table->setRowCount(std::max(count, 0));
    const int32_t row = value->getValue() - minimum;
    if (select && row >= 0 && row < m_table->getRowCount() && m_table->getFirstSelectedRow() != row)
        m_table->selectRow(row);
    m_refreshing = false;
    const UFont font = UScheme::currentScheme().getFont(9);
    int32_t widest = 0;
    for (int32_t choice = minimum; choice <= maximum && choice - minimum < 100000; ++choice)
        widest = std::max(widest, measureTextWidth(font, choiceText(choice).c_str()));
    if (UColumnList* columns = m_table->getColumnList())
        if (UColumn* column = columns->getVisibleColumn(0))
            if (widest + 6 > column->width)
                (void)columns->setColumnWidth(column->number, widest + 6);
}

void UListBox::update(CmObject* sender, int32_t message)
{
    if (sender == getValueObject() && message == 1) {
        refresh(true);
        if (!m_fromList)
            redrawControl();
        m_fromList = false;
        changed(1);
        return;
    }
    UControl::update(sender, message);
}
