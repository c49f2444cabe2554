#include "ui/lists/ustringlist.h"

#include <algorithm>

#include "foundation/object/cmclassinfo.h"
#include "foundation/object/fhostclasses.h"
#include "foundation/text/ftranslationtable.h"
#include "foundation/value/uintvalue.h"
#include "foundation/value/uvalue.h"
#include "ui/control/uformlayouter.h"
#include "ui/control/utextedit.h"
#include "ui/draw/udrawport.h"
#include "ui/draw/uphysicaldrawdevice.h"
#include "ui/lists/ucolumnlist.h"
#include "ui/lists/umatrixclient.h"
#include "ui/menu/upopuprows.h"
#include "ui/view/uscheme.h"

CM_REGISTER_CLASS(UStringList, 0)
CM_REGISTER_CLASS(UStringListDef, 0)

namespace ustringlist_detail {

constexpr uint64_t kKeepsSelection = 0x400000;
constexpr uint64_t kRowDragging = 0x2000000;
constexpr uint64_t kColumnHeader = 0x8;
constexpr const char* kSeparatorRow = "~-~";
// A column is this much wider than its widest text.
constexpr int32_t kTextPadding = 6;

void installStringListFactory()
{
    UFormLayouter::setStringListFactory(&makeFormStringList);
}

const int32_t s_stringListFactory = registerStartupFunction(0, &installStringListFactory);

} // namespace ustringlist_detail

UView* makeFormStringList(const URect& frame, uint64_t matrixFlags)
{
    return new UStringList(frame, matrixFlags, 0, nullptr);
}

// --- the definition

bool UStringListDef::drawCell(UDrawPort& port, const URect& cell, int32_t column, int32_t row)
{
    (void)column;
    if (!m_list || row < 0 || row >= m_list->getCount())
        return true;
    const std::string text = m_list->getString(row);
    if (text == ustringlist_detail::kSeparatorRow) {
        const int32_t y = (cell.bottom - cell.top) / 2 + cell.top;
        port.setPen(UPen(port.getFont().getColor()));
        port.moveTo({cell.left, y});
        port.lineTo({cell.right, y});
        return true;
    }
    UFont font(m_list->getListFont());
    font.setColor(port.getFont().getColor());
    if (row == m_list->getMarkedRow())
        font.addStyle(UFont::kBold);
    font.setTextMode(0);
    port.setFont(font);
    const std::string shown = m_translate ? m_list->getShownString(row) : text;
    port.drawStringInRect(shown, {cell.left + 3, cell.top, std::max(cell.getWidth() - 3, 0), cell.getHeight()},
                          UDrawDevice::kAlignLeft, 0);
    return true;
}

bool UStringListDef::onCellClick(const URect& cell, int32_t column, int32_t row, bool byKeyboard)
{
    (void)column;
    UMatrixView* view = getMatrixView();
    if (row < 0 || !m_list || !view)
        return false;
    const uint32_t options = m_list->getOptions();
    bool edit = false;
    if (options & UStringList::kEditOnDoubleClick) {
        UViewHost* host = UView::host();
        edit = byKeyboard || (host && host->isDoubleClick());
    } else if (options & UStringList::kEditOnClick) {
        edit = true;
    }
    if (!edit || row >= m_list->getCount() || !view->getClient())
        return false;
    const std::string text = m_list->getString(row);
    auto* field = new UTextEdit(cell, UTextEdit::kNoSizeToFit, nullptr, -1, text.c_str());
    field->setFont(m_list->getListFont());
    field->setBrush(m_list->getScheme().getBrush(28));
    field->setTarget(this, 0);
    m_editedRow = row;
    m_editValue = Orvantide::IPtr<UValue>::share(field->getValueObject());
    view->getClient()->setEditView(field, true);
    return true;
}

void UStringListDef::update(CmObject* sender, int32_t message)
{
    // Only the open field's value: the table passes its scroll values' notices on as well.
    auto* value = castTo<UValue>(sender);
    if (!value || message != 1 || value != m_editValue.get() || !m_list) {
        UMatrixDef::update(sender, message);
        return;
    }
    // Into the row the field was opened over: the selection may have moved since, or never been
    // there when clicks do not select.
    const int32_t row = m_editedRow;
    m_editedRow = -1;
    m_editValue = nullptr;
    Orvantide::String text;
    value->toString(text);
    if (m_list->setString(row, text.getText() ? text.getText() : ""))
        m_list->setSelection(row);
}

const char* UStringListDef::getRowItem(int32_t row)
{
    if (!m_list || row < 0 || row >= m_list->getCount())
        return nullptr;
    m_item = m_list->getString(row);
    return m_item.c_str();
}

// --- the list

UMatrixDef* UStringList::makeDefinition(uint32_t options)
{
    return new UStringListDef(nullptr, (options & kTranslate) != 0);
}

UStringList::UStringList() : m_selection(new UIntValue(-1, -1))
{
    m_selection->addDependent(this);
}

UStringList::UStringList(const URect& frame, uint64_t matrixFlags, uint32_t options, const char* title)
    : UMatrixView(frame,
                  (matrixFlags & ~(ustringlist_detail::kKeepsSelection | ustringlist_detail::kRowDragging)) |
                      (title && *title ? ustringlist_detail::kColumnHeader : 0),
                  makeDefinition(options), nullptr, 16, 0),
      m_selection(new UIntValue(0, 1)), m_options(options)
{
    static_cast<UStringListDef*>(getMatrixDef())->setList(this);
    const UScheme& scheme = getScheme();
    const int32_t rowHeight = std::max(scheme.getMetric(7), 1);
    URect whole = getFrame();
    whole.bottom -= whole.getHeight() % rowHeight;
    (void)setFrame(whole, true);
    m_font = scheme.getFont(9);
    if (title && *title) {
        auto columns = Orvantide::IPtr<UColumnList>::adopt(new UColumnList(3));
        (void)columns->addColumn(100, title, -1, 0, nullptr);
        setColumnList(columns.get());
    }
    setRowMetric(rowHeight);
    // Nothing selected in an empty list.
    m_selection->setMin(-1);
    m_selection->setMax(-1);
    m_selection->addDependent(this);
}

UStringList::UStringList(const UStringList& other)
    : UMatrixView(other), m_rows(other.m_rows), m_ids(other.m_ids), m_markedRow(other.m_markedRow),
      m_selection(new UIntValue(*other.m_selection)), m_font(other.m_font), m_options(other.m_options)
{
    auto* definition = new UStringListDef(this, (m_options & kTranslate) != 0);
    setMatrixDef(definition);
    setRowMetric(other.getRowHeight());
    (void)setRowCount(getCount());
    m_selection->addDependent(this);
    showSelection();
}

UStringList::~UStringList()
{
    m_selection->removeDependent(this);
    m_selection->releaseReference();
}

void UStringList::rowsChanged()
{
    m_selection->setMax(getCount() - 1);
    if (getClient())
        (void)setRowCount(getCount());
    invalidate();
}

void UStringList::widenFor(const std::string& text)
{
    if (!getHorizontalBar())
        return;
    UColumnList* columns = getColumnList();
    UColumn* column = columns ? columns->getVisibleColumn(0) : nullptr;
    if (!column)
        return;
    const int32_t width = measureTextWidth(m_font, text.c_str()) + ustringlist_detail::kTextPadding;
    if (width > column->width)
        (void)columns->setColumnWidth(column->number, width);
}

bool UStringList::insertRow(int32_t index, const std::string& text, int32_t id)
{
    if (index < 0 || index > getCount())
        return false;
    m_rows.insert(m_rows.begin() + index, text);
    m_ids.insert(m_ids.begin() + index, id);
    rowsChanged();
    widenFor(text);
    return true;
}

void UStringList::addString(const char* text)
{
    (void)insertRow(getCount(), text ? text : "", 0);
}

void UStringList::insertString(int32_t index, const char* text)
{
    (void)insertRow(index, text ? text : "", 0);
}

int32_t UStringList::sortedPlace(const std::string& key, bool byTranslation) const
{
    for (int32_t row = 0; row < getCount(); ++row) {
        const std::string rowKey = byTranslation ? getShownString(row) : m_rows[size_t(row)];
        if (rowKey > key)
            return row;
    }
    return getCount();
}

void UStringList::addStringSorted(const char* text)
{
    const std::string plain = text ? text : "";
    const bool translate = (m_options & kTranslate) != 0;
    const std::string key = translate ? std::string(FTranslationTable::instance().translate(plain.c_str())) : plain;
    (void)insertRow(sortedPlace(key, translate), plain, 0);
}

void UStringList::setStrings(const std::vector<std::string>& texts)
{
    removeAll();
    m_rows = texts;
    m_ids.assign(texts.size(), 0);
    rowsChanged();
    if (!getHorizontalBar())
        return;
    size_t widest = texts.size();
    int32_t widestWidth = -1;
    for (size_t i = 0; i < texts.size(); ++i) {
        const int32_t width = measureTextWidth(m_font, texts[i].c_str());
        if (width > widestWidth) {
            widestWidth = width;
            widest = i;
        }
    }
    if (widest < texts.size())
        widenFor(texts[widest]);
}

int32_t UStringList::getRowId(int32_t index) const
{
    return index < 0 || index >= getCount() ? 0 : m_ids[size_t(index)];
}

std::string UStringList::getShownString(int32_t index) const
{
    if (index < 0 || index >= getCount())
        return {};
    const std::string& text = m_rows[size_t(index)];
    if (!(m_options & kTranslate) || text == ustringlist_detail::kSeparatorRow)
        return text;
    const char* translated = FTranslationTable::instance().translate(text.c_str());
    return translated ? std::string(translated) : text;
}

void UStringList::setMarkedRow(int32_t row)
{
    if (row == m_markedRow)
        return;
    m_markedRow = row;
    invalidate();
}

void UStringList::selectRow(int32_t row)
{
    // A single-selection table first deselects the others: no -1 is announced on the way.
    const bool wasMirroring = m_mirroring;
    m_mirroring = true;
    UMatrixView::selectRow(row);
    m_mirroring = wasMirroring;
    if (m_mirroring || row < 0 || row >= getCount() || !isRowSelected(row))
        return;
    m_mirroring = true;
    m_selection->setValue(row);
    m_selection->sendChange();
    m_mirroring = false;
}

void UStringList::deselectRow(int32_t row)
{
    UMatrixView::deselectRow(row);
    if (!m_mirroring && m_selection->getValue() != -1) {
        m_mirroring = true;
        m_selection->setValue(-1);
        m_selection->sendChange();
        m_mirroring = false;
    }
}

void UStringList::deselectAll()
{
    // The table calls deselectRow for each row; one announcement is enough.
    const bool wasMirroring = m_mirroring;
    m_mirroring = true;
    UMatrixView::deselectAll();
    m_mirroring = wasMirroring;
    if (!m_mirroring && m_selection->getValue() != -1) {
        m_mirroring = true;
        m_selection->setValue(-1);
        m_selection->sendChange();
        m_mirroring = false;
    }
}

void UStringList::showSelection()
{
    if (m_mirroring || !getClient())
        return;
    const int32_t row = m_selection->getValue();
    const int32_t first = getFirstSelectedRow();
    if (first == row && (row < 0 || (getFlags() & kSingleSelection)))
        return;
    m_mirroring = true;
    for (int32_t r = std::max(first, 0); r < getRowCount(); ++r)
        if (r != row && isRowSelected(r))
            UMatrixView::deselectRow(r);
    if (row >= 0 && row < getRowCount()) {
        if (!isRowSelected(row))
            UMatrixView::selectRow(row);
        setFocusAndAnchorRow(row);
    }
    m_mirroring = false;
}

bool UStringList::setString(int32_t index, const char* text)
{
    if (index < 0 || index >= getCount())
        return false;
    m_rows[size_t(index)] = text ? text : "";
    redrawRow(index);
    widenFor(m_rows[size_t(index)]);
    return true;
}

void UStringList::removeAt(int32_t index)
{
    if (index < 0 || index >= getCount())
        return;
    m_rows.erase(m_rows.begin() + index);
    m_ids.erase(m_ids.begin() + index);
    // The maximum first: a selection past the new end moves down to it.
    rowsChanged();
    if (m_selection->getValue() == index)
        m_selection->setValue(-1);
    showSelection();
}

void UStringList::removeAll()
{
    m_rows.clear();
    m_ids.clear();
    rowsChanged();
    if (m_selection->getValue() != -1)
        m_selection->setValue(-1);
    showSelection();
}

std::string UStringList::getString(int32_t index) const
{
    return index < 0 || index >= getCount() ? std::string() : m_rows[size_t(index)];
}

void UStringList::setSelection(int32_t index)
{
    m_selection->setValue(index);
    showSelection();
    m_selection->sendChange();
}

void UStringList::setTarget(CmObject* target, int32_t tag)
{
    m_selection->setTarget(target, tag, false);
}

void UStringList::setFont(const UFont& font)
{
    m_font = font;
    invalidate();
}

UView* UStringList::getEditor() const
{
    return getClient() ? getClient()->getEditView() : nullptr;
}

int32_t UStringList::popup(platform::Point screen, int32_t height)
{
    if (m_rows.empty())
        return -1;
    std::vector<std::string> shown;
    shown.reserve(m_rows.size());
    for (int32_t row = 0; row < getCount(); ++row)
        shown.push_back(getShownString(row));
    UPopupRowsLook look;
    look.scheme = &getScheme();
    look.font = m_font;
    look.rowHeight = getRowHeight();
    look.markedRow = m_markedRow;
    // The list may be the caller's only hold on itself.
    addReference();
    const int32_t chosen =
        popupStringRows(shown, m_selection->getValue(), getFrame().getWidth(), height, screen, look);
    if (chosen >= 0 && chosen < getCount())
        setSelection(chosen);
    releaseReference();
    return chosen;
}

void UStringList::update(CmObject* sender, int32_t message)
{
    if (sender == m_selection) {
        showSelection();
        return;
    }
    UMatrixView::update(sender, message);
}
