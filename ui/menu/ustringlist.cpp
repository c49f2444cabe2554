#include "ui/menu/ustringlist.h"

#include <algorithm>

#include "foundation/object/cmclassinfo.h"
#include "foundation/text/ftranslationtable.h"
#include "foundation/value/uintvalue.h"
#include "foundation/value/uvalue.h"
#include "ui/draw/udrawport.h"
#include "ui/menu/usystemmenu.h"
#include "ui/view/uscheme.h"

CM_REGISTER_CLASS(UStringList, 0)

namespace ustringlist_detail {

constexpr uint64_t kKeepsSelection = 0x400000;
constexpr uint64_t kRowDragging = 0x2000000;
constexpr uint64_t kColumnHeader = 0x8;
constexpr const char* kSeparatorRow = "~-~";

// One row: the selected one in the scheme's selection colours (30, 31), the others on the list
// background (28) in the list font's colour; "~-~" a line through the middle.
void drawRow(UDrawDevice& device, const UScheme& scheme, const UFont& listFont, const std::string& text,
             const platform::Rect& rect, bool selected, bool current)
{
    device.setFill(scheme.getBrush(selected ? 30 : 28));
    device.fillRect(rect);
    if (text == kSeparatorRow) {
        const int32_t y = rect.y + rect.height / 2;
        device.setPen(scheme.getPen(selected ? 31 : 29));
        device.moveTo({rect.x, y});
        device.lineTo({rect.right() - 1, y});
        return;
    }
    UFont font(listFont);
    if (selected)
        font.setColor(udraw::fromPlatform(scheme.getColor(31)));
    if (current)
        font.addStyle(UFont::kBold);
    font.setTextMode(0);
    device.setFont(font);
    const platform::Rect textRect{rect.x + 3, rect.y, std::max(rect.width - 3, 0), rect.height};
    device.drawStringInRect(text, textRect, UDrawDevice::kAlignLeft, 0);
}

// The menu engine shows the rows of a pop-up list: every row is as wide as the list and one row
// high, whatever its text.
class PopupRowPainter : public platform::MenuPainter {
public:
    PopupRowPainter(const UStringList& list, int32_t width) : m_list(list), m_width(width) {}

    platform::Size measureEntry(const platform::MenuEntry&) override { return {m_width, m_list.getRowHeight()}; }
    void drawEntry(platform::Surface& target, const platform::MenuEntry& entry, const platform::Rect& rect,
                   uint32_t state) override
    {
        UDrawPort port(target);
        const int32_t row = entry.id - 1;
        drawRow(port, m_list.getScheme(), m_list.getListFont(), m_list.getShownString(row), rect,
                (state & platform::kMenuStateHighlighted) != 0, entry.checked || row == m_list.getMarkedRow());
    }
    void drawFrame(platform::Surface& target, const platform::Rect& rect) override
    {
        UDrawPort port(target);
        port.setFill(m_list.getScheme().getBrush(28));
        port.fillRect(rect);
        port.setPen(m_list.getScheme().getPen(6));
        port.frameRect(rect);
    }

private:
    const UStringList& m_list;
    int32_t m_width;
};

} // namespace ustringlist_detail

UStringList::UStringList() : m_selection(new UIntValue(-1, -1)) {}

UStringList::UStringList(const URect& frame, uint64_t matrixFlags, uint32_t options, const char* title)
    : UView(frame, title), m_selection(new UIntValue(0, 1)), m_options(options)
{
    using namespace ustringlist_detail;
    m_matrixFlags = matrixFlags & ~(kKeepsSelection | kRowDragging);
    if (title && *title)
        m_matrixFlags |= kColumnHeader;
    const UScheme& scheme = getScheme();
    m_rowHeight = std::max(scheme.getMetric(7), 1);
    URect whole = getFrame();
    whole.bottom -= whole.getHeight() % m_rowHeight;
    (void)setFrame(whole, true);
    m_font = scheme.getFont(9);
    // Nothing selected in an empty list.
    m_selection->setMin(-1);
    m_selection->setMax(-1);
}

UStringList::UStringList(const UStringList& other)
    : UView(other), m_rows(other.m_rows), m_ids(other.m_ids), m_markedRow(other.m_markedRow),
      m_selection(new UIntValue(*other.m_selection)), m_font(other.m_font),
      m_rowHeight(other.m_rowHeight), m_matrixFlags(other.m_matrixFlags), m_options(other.m_options)
{
}

UStringList::~UStringList()
{
    m_selection->releaseReference();
}

void UStringList::rowsChanged()
{
    m_selection->setMax(getCount() - 1);
    invalidate();
}

bool UStringList::insertRow(int32_t index, const std::string& text, int32_t id)
{
    if (index < 0 || index > getCount())
        return false;
    m_rows.insert(m_rows.begin() + index, text);
    m_ids.insert(m_ids.begin() + index, id);
    rowsChanged();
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
    if (row < 0 || row >= getCount())
        return;
    setSelection(row);
    invalidate();
}

void UStringList::deselectRow(int32_t row)
{
    (void)row;
    deselectAll();
}

void UStringList::deselectAll()
{
    if (m_selection->getValue() != -1) {
        setSelection(-1);
        invalidate();
    }
}

bool UStringList::setString(int32_t index, const char* text)
{
    if (index < 0 || index >= getCount())
        return false;
    m_rows[size_t(index)] = text ? text : "";
    invalidate();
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
}

void UStringList::removeAll()
{
    m_rows.clear();
    m_ids.clear();
    rowsChanged();
    if (m_selection->getValue() != -1)
        m_selection->setValue(-1);
}

std::string UStringList::getString(int32_t index) const
{
    return index < 0 || index >= getCount() ? std::string() : m_rows[size_t(index)];
}

void UStringList::setSelection(int32_t index)
{
    m_selection->setValue(index);
    m_selection->sendChange();
}

void UStringList::setTarget(CmObject* target, int32_t tag)
{
    m_selection->setTarget(target, tag, false);
}

int32_t UStringList::popup(platform::Point screen, int32_t height)
{
    if (m_rows.empty())
        return -1;
    const int32_t current = m_selection->getValue();
    platform::MenuList list;
    list.entries.reserve(m_rows.size());
    for (int32_t row = 0; row < getCount(); ++row) {
        platform::MenuEntry entry;
        entry.id = row + 1;
        entry.separator = m_rows[size_t(row)] == ustringlist_detail::kSeparatorRow;
        entry.checked = row == current;
        list.entries.push_back(std::move(entry));
    }
    // A list of a fixed height shows whole rows and scrolls through the rest.
    if (height > 0)
        list.scrollHeight = std::max((height - 2 * platform::kMenuBorder) / std::max(m_rowHeight, 1), 1) * m_rowHeight;
    ustringlist_detail::PopupRowPainter painter(*this, std::max(getFrame().getWidth() - 2 * platform::kMenuBorder, 1));
    // The list may be the caller's only hold on itself.
    addReference();
    const int32_t id = USystemMenu::track(list, screen, {}, &painter);
    const int32_t chosen = id == platform::kMenuNone ? -1 : id - 1;
    if (chosen >= 0 && chosen < getCount())
        setSelection(chosen);
    releaseReference();
    return chosen;
}

void UStringList::draw(UDrawPort& port, const platform::Rect& update)
{
    (void)update;
    const UScheme& scheme = getScheme();
    const int32_t width = getWidth();
    port.setFill(scheme.getBrush(28));
    port.fillRect({0, 0, width, getHeight()});
    const int32_t selected = m_selection->getValue();
    for (int32_t row = 0; row < getCount() && row * m_rowHeight < getHeight(); ++row)
        ustringlist_detail::drawRow(port, scheme, m_font, getShownString(row),
                                    {0, row * m_rowHeight, width, m_rowHeight}, row == selected, row == m_markedRow);
}

bool UStringList::onMouseDown(platform::Point point)
{
    if (point.y < 0 || m_rowHeight <= 0)
        return false;
    const int32_t row = point.y / m_rowHeight;
    if (row >= getCount())
        return false;
    setSelection(row);
    bool edit = false;
    if (m_options & kEditOnDoubleClick) {
        UViewHost* host = UView::host();
        edit = host && host->isDoubleClick();
    } else if (m_options & kEditOnClick) {
        edit = true;
    }
    if (edit)
        startEditing(row);
    return true;
}

void UStringList::startEditing(int32_t row)
{
    if (!s_editorHook || row < 0 || row >= getCount())
        return;
    if (m_editor) {
        UView* old = m_editor;
        m_editor = nullptr;
        (void)removeSubview(old);
    }
    UView* editor = s_editorHook(*this, URect(0, row * m_rowHeight, getWidth(), (row + 1) * m_rowHeight),
                                 m_rows[size_t(row)]);
    if (!editor)
        return;
    (void)addView(editor);
    m_editor = editor;
    if (UViewHost* host = UView::host())
        host->setFocusView(editor);
}

void UStringList::update(CmObject* sender, int32_t message)
{
    auto* value = castTo<UValue>(sender);
    if (value && message == 1 && value->getTag() == kEditTag) {
        const int32_t row = m_selection->getValue();
        Orvantide::String text;
        value->toString(text);
        if (setString(row, text.getText() ? text.getText() : ""))
            setSelection(row);
        return;
    }
    UView::update(sender, message);
}
