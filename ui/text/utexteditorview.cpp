#include "ui/text/utexteditorview.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>

#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/startup/fterminator.h"
#include "foundation/text/cmbuffer.h"
#include "foundation/dialog/ialerthandler.h"
#include "foundation/text/ftranslationtable.h"
#include "platform/clipboard.h"
#include "platform/codepage.h"
#include "project/gcommand.h"
#include "project/gcommandmanager.h"
#include "project/gkeycommand.h"
#include "ui/control/uscrollbar.h"
#include "ui/control/uscrollvalue.h"
#include "ui/control/utexteditcell.h"
#include "ui/draw/ucursor.h"
#include "ui/draw/udrawport.h"
#include "ui/draw/uphysicaldrawdevice.h"
#include "ui/text/utexteditorbuffer.h"
#include "ui/view/uscheme.h"
#include "ui/window/ucontroller.h"
#include "ui/window/utimer.h"
#include "ui/window/uwindow.h"

CM_CLASS_WITHOUT_RECORD(UTextEditorView)

// The edit field's rule for typed text: strict UTF-8, one code-page byte per character (see
// utexteditfield.cpp).
namespace texteditfield_detail {
int32_t nextCodePoint(std::string_view text, size_t& at);
int32_t byteOfCharacter(int32_t character);
} // namespace texteditfield_detail

namespace texteditorview_detail {

constexpr int32_t kSchemeBackground = 28;
constexpr int32_t kSelectionBack = 25;
constexpr int32_t kSelectionText = 27;
constexpr int32_t kScrollBarMetric = 6;
constexpr int32_t kCursorText = 2;
constexpr int32_t kTabSpaces = 4;
constexpr int32_t kVerticalTag = 1;
constexpr int32_t kHorizontalTag = 2;

struct CommandName {
    const char* category;
    const char* name;
};

// Registered extra commands; the list owns them.
std::vector<Orvantide::IPtr<GCommand>>& extraCommands()
{
    static std::vector<Orvantide::IPtr<GCommand>> commands;
    return commands;
}

bool endTextEditors()
{
    UTextEditorView::clearTextEditorCommands();
    return true;
}

const FTerminator s_textEditorTerminator(&endTextEditors, "UTextEditorView");

platform::Rect toPort(const URect& r)
{
    return {r.left, r.top, std::max(0, r.getWidth()), std::max(0, r.getHeight())};
}

bool sameName(const FString& a, const char* b)
{
    const char* text = a.getText();
    return text && std::strcmp(text, b) == 0;
}

UTextEditorValue* editorValueOf(UValue* value)
{
    return value && value->isA("UTextEditorValue") ? static_cast<UTextEditorValue*>(value) : nullptr;
}

} // namespace texteditorview_detail

// --- construction

UTextEditorView::UTextEditorView(const URect& frame, UValue* value, int32_t options)
    : UControl(frame, nullptr, value), m_options(options)
{
    if (!value) {
        auto fresh = Orvantide::IPtr<UValue>::adopt(new UTextEditorValue);
        setValueObject(fresh.get());
    }
    initEditor();
}

UTextEditorViewWithBuffer::UTextEditorViewWithBuffer(const URect& frame, UTextEditorBuffer* buffer, int32_t options)
    : UTextEditorView(frame, Orvantide::IPtr<UValue>::adopt(new UTextEditorValue(buffer)).get(), options)
{
}

void UTextEditorView::initEditor()
{
    m_font = UFont(1, 12);
    m_backColor = udraw::fromPlatform(UScheme::currentScheme().getColor(texteditorview_detail::kSchemeBackground));
    if (UTextEditorValue* value = texteditorview_detail::editorValueOf(getValueObject()))
        value->getBuffer()->setView(this);
    setWantsFocus(true);

    const int32_t thickness = std::max(1, getScheme().getMetric(texteditorview_detail::kScrollBarMetric));
    auto makeBar = [&](bool vertical, int32_t tag) {
        auto scroll = Orvantide::IPtr<UScrollValue>::adopt(new UScrollValue);
        scroll->setMin(0);
        scroll->setMax(0);
        scroll->setTarget(this, tag, false);
        const URect f = vertical ? URect(getWidth() - thickness, 0, getWidth(), getHeight())
                                 : URect(0, getHeight() - thickness, getWidth(), getHeight());
        auto* bar = new UScrollBar(f, vertical, scroll.get());
        (void)addView(bar);   // the view takes our reference
        (vertical ? m_vvalue : m_hvalue) = scroll.get();
        return bar;
    };
    m_vbar = makeBar(true, texteditorview_detail::kVerticalTag);
    if (!(m_options & kWrapLines))
        m_hbar = makeBar(false, texteditorview_detail::kHorizontalTag);

    m_model.setEditHook([this](int32_t position, int32_t removed, int32_t inserted) {
        textEdited(position, removed, inserted);
    });
    measureFont();
    placeBars();
    reload();
}

UTextEditorView::~UTextEditorView()
{
    stopBlinking();
    if (s_focused == this)
        s_focused = nullptr;
    m_model.setEditHook({});
    if (m_vvalue)
        m_vvalue->setTarget(nullptr, 0, false);
    if (m_hvalue)
        m_hvalue->setTarget(nullptr, 0, false);
    if (UTextEditorValue* value = texteditorview_detail::editorValueOf(getValueObject()))
        if (value->getBuffer()->getView() == this)
            value->getBuffer()->clearView();
}

// --- text and value

void UTextEditorView::setText(const char* text)
{
    m_model.setText(text ? std::string_view(text) : std::string_view());
    m_topRow = 0;
    m_scrollX = 0;
    changedView();
}

void UTextEditorView::getText(CmBuffer* buffer, bool stripCR) const
{
    (void)stripCR;   // the text never holds a carriage return
    if (!buffer)
        return;
    FByteBuffer& bytes = buffer->getBuffer();
    const int32_t n = m_model.length();
    if (n == 0) {
        (void)bytes.setSize(0);
        return;
    }
    const std::string text = m_model.text();
    FByteBuffer fresh;
    if (!fresh.setSize(uint32_t(n) + 1) || !fresh.setLength(uint32_t(n) + 1))
        return;
    std::memcpy(fresh.getData(), text.data(), size_t(n));
    fresh.getData()[n] = 0;
    bytes.takeOver(fresh);
}

void UTextEditorView::reload()
{
    UValue* value = getValueObject();
    if (UTextEditorValue* editorValue = texteditorview_detail::editorValueOf(value)) {
        UTextEditorBuffer* buffer = editorValue->getBuffer();
        setText(buffer->getText().c_str());
        setCaret(buffer->getCursor());
        return;
    }
    Orvantide::String text;
    if (value)
        value->toString(text);
    setText(text.getText());
}

void UTextEditorView::commit()
{
    UValue* value = getValueObject();
    if (UTextEditorValue* editorValue = texteditorview_detail::editorValueOf(value)) {
        UTextEditorBuffer* buffer = editorValue->getBuffer();
        getText(buffer, true);
        buffer->setCursor(0);
        value->sendChange();
        return;
    }
    if (value)
        value->setString(m_model.text().c_str());
}

bool UTextEditorView::setBuffer(UTextEditorBuffer* buffer, bool commitFirst)
{
    UTextEditorValue* value = texteditorview_detail::editorValueOf(getValueObject());
    if (!value)
        return false;
    if (commitFirst)
        commit();
    if (value->getBuffer()->getView() == this)
        value->getBuffer()->clearView();
    value->setBuffer(buffer);
    value->getBuffer()->setView(this);
    reload();
    return true;
}

UTextEditorBuffer* UTextEditorView::getBuffer() const
{
    UTextEditorValue* value = texteditorview_detail::editorValueOf(getValueObject());
    return value ? value->getBuffer() : nullptr;
}

void UTextEditorView::setFont(const UFont* font)
{
    if (!font)
        return;
    m_font = *font;
    measureFont();
    relayout();
    changedView();
}

void UTextEditorView::setBackgroundColor(const UColor* color)
{
    if (!color)
        return;
    m_backColor = *color;
    invalidate();
}

// --- selection

void UTextEditorView::setSelection(int32_t start, int32_t end)
{
    const int32_t n = m_model.length();
    // -1 as in the native control: the start alone empties the selection, the end means the end.
    if (start < 0) {
        m_model.select(m_model.caret(), m_model.caret());
    } else {
        m_model.select(start, end < 0 ? n : end);
    }
    m_desiredX = -1;
    changedView();
}

bool UTextEditorView::getSelection(int32_t* start, int32_t* end) const
{
    if (start)
        *start = m_model.selectionStart();
    if (end)
        *end = m_model.selectionEnd();
    return true;
}

bool UTextEditorView::getSelectedText(CmBuffer* buffer) const
{
    if (!buffer || !m_model.hasSelection())
        return false;
    const std::string text = m_model.selectedText();
    FByteBuffer fresh;
    if (!fresh.setSize(uint32_t(text.size()) + 1) || !fresh.setLength(uint32_t(text.size()) + 1))
        return false;
    std::memcpy(fresh.getData(), text.data(), text.size());
    fresh.getData()[text.size()] = 0;
    buffer->getBuffer().takeOver(fresh);
    return !text.empty();
}

void UTextEditorView::selectCurrentLine()
{
    const int32_t line = m_model.lineFromChar(m_model.selectionEnd());
    m_model.select(m_model.lineStart(line), m_model.lineEnd(line));
    changedView();
}

void UTextEditorView::setCaret(int32_t position)
{
    m_model.select(position, position);
    m_desiredX = -1;
    changedView();
}

void UTextEditorView::selectAll()
{
    m_model.select(0, m_model.length());
    changedView();
}

// --- search

bool UTextEditorView::findText(const char* text, int32_t flags)
{
    m_searchText = text ? text : "";
    m_searchFlags = flags;
    return findNext();
}

bool UTextEditorView::findNext()
{
    if (m_searchText.isEmpty())
        return false;
    const std::string_view what(m_searchText.getText());
    const int32_t start = m_model.selectionEnd();
    int32_t found = m_model.find(what, start, -1, m_searchFlags);
    if (found < 0 && start > 0)
        found = m_model.find(what, 0, -1, m_searchFlags);
    if (found < 0) {
        runWarningAlert(translateText("Text not found."));
        return false;
    }
    m_model.select(found, found + int32_t(what.size()));
    m_desiredX = -1;
    changedView();
    return true;
}

// --- editing

std::string UTextEditorView::toCodePage(std::string_view utf8, int32_t& refused) const
{
    std::string out;
    out.reserve(utf8.size());
    refused = 0;
    size_t at = 0;
    const auto plain = [](uint8_t c) { return (c >= 0x20 && c < 0x7F) || c == '\n' || c == '\r' || c == '\t'; };
    while (at < utf8.size()) {
        // Runs of plain ASCII need no decoding: the common case of large pastes.
        size_t run = at;
        while (run < utf8.size() && plain(static_cast<uint8_t>(utf8[run])))
            ++run;
        if (run > at) {
            out.append(utf8.data() + at, run - at);
            at = run;
            continue;
        }
        if (static_cast<uint8_t>(utf8[at]) < 0x80) {
            ++at;   // another control character: dropped
            continue;
        }
        const int32_t byte = texteditfield_detail::byteOfCharacter(texteditfield_detail::nextCodePoint(utf8, at));
        if (byte > 0)
            out.push_back(char(byte));
        else if (byte < 0)
            ++refused;
    }
    return out;
}

void UTextEditorView::showRefusal(int32_t refused)
{
    if (refused <= 0)
        return;
    m_refused += refused;
    m_refusalPeriods = kRefusalPeriods;
    invalidate();
}

bool UTextEditorView::typeText(const char* utf8)
{
    if (!utf8)
        return false;
    int32_t refused = 0;
    const std::string bytes = toCodePage(utf8, refused);
    showRefusal(refused);
    if (bytes.empty())
        return false;
    const bool changed = m_model.replaceSelection(bytes, true);
    m_desiredX = -1;
    changedView();
    return changed;
}

bool UTextEditorView::undo()
{
    const bool done = m_model.undo();
    m_desiredX = -1;
    changedView();
    return done;
}

bool UTextEditorView::redo()
{
    const bool done = m_model.redo();
    m_desiredX = -1;
    changedView();
    return done;
}

bool UTextEditorView::copy() const
{
    if (!m_model.hasSelection())
        return false;
    std::string utf8;
    if (!platform::ansiToUtf8(m_model.selectedText(), utf8))
        return false;
    platform::ClipboardBackend& clipboard = platform::clipboard();
    return clipboard.clear() && clipboard.setData(platform::kClipboardText, utf8);
}

bool UTextEditorView::cut()
{
    if (!copy())
        return false;
    (void)m_model.replaceSelection({}, false);
    changedView();
    return true;
}

bool UTextEditorView::paste()
{
    std::string utf8;
    if (!platform::clipboard().getData(platform::kClipboardText, utf8))
        return false;
    int32_t refused = 0;
    std::string bytes = toCodePage(utf8, refused);
    utf8.clear();
    utf8.shrink_to_fit();
    showRefusal(refused);
    if (bytes.empty())
        return false;
    m_model.endTypingRun();
    const bool changed = m_model.replaceSelection(bytes, false);
    m_desiredX = -1;
    changedView();
    return changed;
}

void UTextEditorView::registerTextEditorCommand(const char* category, const char* name)
{
    auto command = Orvantide::IPtr<GCommand>::adopt(new GCommand(category, name, nullptr));
    texteditorview_detail::extraCommands().push_back(std::move(command));
}

void UTextEditorView::clearTextEditorCommands()
{
    texteditorview_detail::extraCommands().clear();
}

// --- layout

void UTextEditorView::measureFont()
{
    m_fontSpec = m_font.getFaceName() ? m_font.createFont() : platform::FontDescription();
    UFontEngine& fonts = UFontEngine::standard();
    const platform::FontMetrics metrics = fonts.metrics(m_fontSpec);
    m_lineHeight = std::max(1, metrics.height);
    m_ascent = metrics.ascent;
    for (int c = 0; c < 256; ++c) {
        if (c < 0x20 || c == 0x7F) {
            m_widths[c] = 0;
            continue;
        }
        const char ch = char(c);
        m_widths[c] = std::max(0, fonts.measure(m_fontSpec, std::string_view(&ch, 1)));
    }
    m_layoutWidth = -1;
}

int32_t UTextEditorView::advance(char c, int32_t x) const
{
    if (c == '\t') {
        const int32_t stop = std::max(1, charWidth(' ') * texteditorview_detail::kTabSpaces);
        return (x / stop + 1) * stop;
    }
    return x + charWidth(c);
}

URect UTextEditorView::textRect() const
{
    const int32_t right = getWidth() - (m_vbar ? m_vbar->getWidth() : 0) - kMargin;
    const int32_t bottom = getHeight() - (m_hbar ? m_hbar->getHeight() : 0) - kMargin;
    return URect(kMargin, kMargin, std::max(kMargin, right), std::max(kMargin, bottom));
}

int32_t UTextEditorView::wrapWidth() const
{
    return (m_options & kWrapLines) ? std::max(1, textRect().getWidth()) : INT_MAX;
}

void UTextEditorView::layoutLines(int32_t firstLine, int32_t lastLine, std::vector<int32_t>& out) const
{
    const int32_t width = wrapWidth();
    for (int32_t line = firstLine; line <= lastLine; ++line) {
        const int32_t start = m_model.lineStart(line);
        out.push_back(start);
        if (width == INT_MAX)
            continue;
        const int32_t end = m_model.lineEnd(line);
        int32_t rowStart = start;
        int32_t lastBreak = -1;
        int32_t x = 0;
        for (int32_t i = start; i < end; ++i) {
            const char c = m_model.at(i);
            int32_t next = advance(c, x);
            if (next > width && i > rowStart && c != ' ') {
                // Break after the last blank of the row, or else before this character.
                const int32_t at = lastBreak > rowStart ? lastBreak : i;
                out.push_back(at);
                rowStart = at;
                lastBreak = -1;
                x = 0;
                for (int32_t j = at; j < i; ++j)
                    x = advance(m_model.at(j), x);
                next = advance(c, x);
                if (next > width && i > rowStart) {
                    out.push_back(i);
                    rowStart = i;
                    x = 0;
                    next = advance(c, 0);
                }
            }
            x = next;
            if (c == ' ' || c == '\t')
                lastBreak = i + 1;
        }
    }
}

void UTextEditorView::relayout()
{
    m_rows.clear();
    m_rows.reserve(size_t(m_model.lineCount()));
    layoutLines(0, m_model.lineCount() - 1, m_rows);
    m_layoutWidth = wrapWidth();
    m_topRow = std::clamp(m_topRow, 0, std::max(0, rowCount() - 1));
}

void UTextEditorView::textEdited(int32_t position, int32_t removed, int32_t inserted)
{
    if (m_rows.empty() || m_layoutWidth != wrapWidth()) {
        relayout();
        return;
    }
    // The lines the edit touched are laid out again; the rows after them move.
    const int32_t delta = inserted - removed;
    const int32_t firstLine = m_model.lineFromChar(position);
    const int32_t lastLine = m_model.lineFromChar(position + inserted);
    const int32_t from = m_model.lineStart(firstLine);
    const int32_t oldEnd = m_model.lineEnd(lastLine) - delta;
    const auto first = std::lower_bound(m_rows.begin(), m_rows.end(), from);
    const auto last = std::upper_bound(first, m_rows.end(), oldEnd);
    for (auto it = last; it != m_rows.end(); ++it)
        *it += delta;
    std::vector<int32_t> fresh;
    layoutLines(firstLine, lastLine, fresh);
    const auto at = m_rows.erase(first, last);
    m_rows.insert(at, fresh.begin(), fresh.end());
    m_topRow = std::clamp(m_topRow, 0, std::max(0, rowCount() - 1));
}

int32_t UTextEditorView::rowStart(int32_t row) const
{
    if (m_rows.empty() || row < 0)
        return 0;
    if (row >= rowCount())
        return m_model.length();
    return m_rows[size_t(row)];
}

int32_t UTextEditorView::rowEnd(int32_t row) const
{
    if (row + 1 >= rowCount())
        return m_model.length();
    const int32_t next = m_rows[size_t(row + 1)];
    return next > 0 && m_model.at(next - 1) == '\n' ? next - 1 : next;
}

int32_t UTextEditorView::rowOf(int32_t position) const
{
    if (m_rows.empty())
        return 0;
    const auto it = std::upper_bound(m_rows.begin(), m_rows.end(), position);
    return std::max(0, int32_t(it - m_rows.begin()) - 1);
}

int32_t UTextEditorView::xOf(int32_t row, int32_t position) const
{
    int32_t x = 0;
    const int32_t end = std::min(position, rowEnd(row));
    for (int32_t i = rowStart(row); i < end; ++i)
        x = advance(m_model.at(i), x);
    return x;
}

int32_t UTextEditorView::positionInRow(int32_t row, int32_t x) const
{
    const int32_t start = rowStart(row);
    const int32_t end = rowEnd(row);
    int32_t left = 0;
    for (int32_t i = start; i < end; ++i) {
        const int32_t right = advance(m_model.at(i), left);
        if (x < (left + right) / 2)
            return i;
        left = right;
    }
    // The end of a wrapped row is the start of the next one: stay before its last character.
    if (row + 1 < rowCount() && end > start && m_model.at(end - 1) != '\n' && m_model.at(end) != '\n')
        return end - 1;
    return end;
}

int32_t UTextEditorView::visibleRows() const
{
    return std::max(1, textRect().getHeight() / m_lineHeight);
}

Orvantide::Point UTextEditorView::caretPoint() const
{
    const URect area = textRect();
    const int32_t row = rowOf(m_model.caret());
    return {area.left - m_scrollX + xOf(row, m_model.caret()), area.top + (row - m_topRow) * m_lineHeight};
}

int32_t UTextEditorView::positionAt(const Orvantide::Point& point) const
{
    const URect area = textRect();
    const int32_t offset = point.y - area.top;
    const int32_t row =
        std::clamp(m_topRow + (offset < 0 ? -1 : offset / m_lineHeight), 0, std::max(0, rowCount() - 1));
    return positionInRow(row, point.x - area.left + m_scrollX);
}

void UTextEditorView::scrollToRow(int32_t row)
{
    const int32_t top = std::clamp(row, 0, std::max(0, rowCount() - visibleRows()));
    if (top == m_topRow)
        return;
    m_topRow = top;
    updateBars();
    invalidate();
}

void UTextEditorView::placeBars()
{
    const int32_t w = getWidth();
    const int32_t h = getHeight();
    if (m_vbar) {
        const int32_t t = m_vbar->getWidth();
        (void)m_vbar->setFrame(URect(w - t, 0, w, h - (m_hbar ? m_hbar->getHeight() : 0)), false);
    }
    if (m_hbar) {
        const int32_t t = m_hbar->getHeight();
        (void)m_hbar->setFrame(URect(0, h - t, w - (m_vbar ? m_vbar->getWidth() : 0), h), false);
    }
    updateBars();
}

void UTextEditorView::updateBars()
{
    m_settingBars = true;
    if (m_vvalue) {
        const int32_t visible = visibleRows();
        m_vvalue->setVisible(visible);
        m_vvalue->setLineStep(1);
        m_vvalue->setPageStep(std::max(1, visible - 1));
        m_vvalue->setMax(std::max(0, rowCount() - visible));
        m_vvalue->setValue(m_topRow);
    }
    if (m_hvalue) {
        const int32_t visible = std::max(1, textRect().getWidth());
        m_hvalue->setVisible(visible);
        m_hvalue->setLineStep(std::max(1, charWidth(' ') * 2));
        m_hvalue->setPageStep(std::max(1, visible - visible / 8));
        m_hvalue->setMax(std::max(0, m_widest - visible + charWidth(' ')));
        m_hvalue->setValue(m_scrollX);
    }
    m_settingBars = false;
}

void UTextEditorView::keepCaretInView()
{
    const int32_t row = rowOf(m_model.caret());
    const int32_t visible = visibleRows();
    if (row < m_topRow)
        m_topRow = row;
    else if (row >= m_topRow + visible)
        m_topRow = row - visible + 1;
    m_topRow = std::clamp(m_topRow, 0, std::max(0, rowCount() - 1));
    if (!(m_options & kWrapLines)) {
        const int32_t x = xOf(row, m_model.caret());
        const int32_t width = std::max(1, textRect().getWidth());
        m_widest = std::max(m_widest, x + 1);
        if (x < m_scrollX)
            m_scrollX = std::max(0, x - width / 4);
        else if (x >= m_scrollX + width)
            m_scrollX = x - width + width / 4;
    } else {
        m_scrollX = 0;
    }
}

void UTextEditorView::changedView()
{
    m_caretShown = true;
    keepCaretInView();
    updateBars();
    invalidate();
    updateTextInputArea();
}

void UTextEditorView::moveCaret(int32_t to, bool extend)
{
    m_model.select(extend ? m_model.anchor() : to, to);
    m_desiredX = -1;
}

void UTextEditorView::verticalMove(int32_t rows, bool extend)
{
    const int32_t row = rowOf(m_model.caret());
    const int32_t x = m_desiredX >= 0 ? m_desiredX : xOf(row, m_model.caret());
    const int32_t target = std::clamp(row + rows, 0, std::max(0, rowCount() - 1));
    int32_t to = positionInRow(target, x);
    if (row + rows < 0)
        to = 0;
    else if (row + rows >= rowCount())
        to = m_model.length();
    moveCaret(to, extend);
    m_desiredX = x;
}

// --- keys

bool UTextEditorView::commandKey(const UKey& key)
{
    GCommandManager* manager = GCommandManager::existing();
    if (!manager)
        return false;
    GKeyCommand* bound = manager->findKeyCommand(key);
    if (!bound)
        return false;
    namespace detail = texteditorview_detail;
    static const detail::CommandName passed[] = {{"Edit", "Find"}, {"Edit", "Find Next"}, {"File", "Save"}};
    bool handOn = false;
    for (const detail::CommandName& c : passed)
        handOn = handOn || (detail::sameName(bound->getCategory(), c.category) && detail::sameName(bound->getName(), c.name));
    for (const auto& command : detail::extraCommands())
        handOn = handOn || (detail::sameName(bound->getCategory(), command->getCategory().getText()) &&
                            detail::sameName(bound->getName(), command->getName().getText()));
    if (handOn && manager->handleKey(key))
        return true;
    return false;
}

bool UTextEditorView::runEditCommand(const char* name)
{
    if (std::strcmp(name, "Undo") == 0)
        (void)undo();
    else if (std::strcmp(name, "Redo") == 0)
        (void)redo();
    else if (std::strcmp(name, "Cut") == 0)
        (void)cut();
    else if (std::strcmp(name, "Copy") == 0)
        (void)copy();
    else if (std::strcmp(name, "Paste") == 0)
        (void)paste();
    else if (std::strcmp(name, "Select All") == 0)
        selectAll();
    else if (std::strcmp(name, "Select None") == 0)
        setCaret(m_model.caret());
    else
        return false;
    return true;
}

bool UTextEditorView::keyDown(const UKey& key)
{
    if (commandKey(key))
        return true;
    if ((m_options & kAnnounceTyping) && !key.isModifierKey())
        if (CmObject* target = getValueObject()->getTarget()) {
            auto message = Orvantide::IPtr<FMessage>::adopt(new FMessage("TextEditTyping"));
            message->setObjectArg("View", this);
            (void)target->notify(*message);
        }
    if (GCommandManager* manager = GCommandManager::existing())
        if (GKeyCommand* bound = manager->findKeyCommand(key))
            if (texteditorview_detail::sameName(bound->getCategory(), "Edit") && bound->getName().getText() &&
                runEditCommand(bound->getName().getText()))
                return true;
    return editKey(key);
}

bool UTextEditorView::editKey(const UKey& key)
{
    const bool shift = (key.modifiers & UKeyCode::kShift) != 0;
    const bool ctrl = (key.modifiers & UKeyCode::kCtrl) != 0;
    const bool other = (key.modifiers & (UKeyCode::kAlt | UKeyCode::kMeta)) != 0;
    if (other)
        return false;
    const auto letter = [&](char c) { return ctrl && !shift && key.keyIndex == UKeyCode::kLetterA + (c - 'A'); };
    const int32_t caret = m_model.caret();
    switch (key.keyIndex) {
    case UKeyCode::kLeft:
        if (!shift && !ctrl && m_model.hasSelection())
            moveCaret(m_model.selectionStart(), false);
        else
            moveCaret(ctrl ? m_model.wordLeft(caret) : std::max(0, caret - 1), shift);
        break;
    case UKeyCode::kRight:
        if (!shift && !ctrl && m_model.hasSelection())
            moveCaret(m_model.selectionEnd(), false);
        else
            moveCaret(ctrl ? m_model.wordRight(caret) : std::min(m_model.length(), caret + 1), shift);
        break;
    case UKeyCode::kUp:
        verticalMove(-1, shift);
        break;
    case UKeyCode::kDown:
        verticalMove(1, shift);
        break;
    case UKeyCode::kPageUp:
    case UKeyCode::kPageDown: {
        const int32_t page = std::max(1, visibleRows() - 1);
        const int32_t rows = key.keyIndex == UKeyCode::kPageUp ? -page : page;
        m_topRow = std::clamp(m_topRow + rows, 0, std::max(0, rowCount() - visibleRows()));
        verticalMove(rows, shift);
        break;
    }
    case UKeyCode::kHome:
        moveCaret(ctrl ? 0 : rowStart(rowOf(caret)), shift);
        break;
    case UKeyCode::kEnd:
        moveCaret(ctrl ? m_model.length() : rowEnd(rowOf(caret)), shift);
        break;
    case UKeyCode::kBackspace:
        if (ctrl && !m_model.hasSelection())
            m_model.select(m_model.wordLeft(caret), caret);
        (void)m_model.deleteBackward();
        break;
    case UKeyCode::kDelete:
        if (shift)
            (void)cut();
        else
            (void)m_model.deleteForward();
        break;
    case UKeyCode::kInsert:
        if (ctrl)
            (void)copy();
        else if (shift)
            (void)paste();
        else
            return false;
        break;
    case UKeyCode::kReturn:
    case UKeyCode::kEnter:
        if (ctrl)
            return false;
        (void)m_model.replaceSelection("\n", true);
        break;
    case UKeyCode::kTab:
        if (ctrl || shift)
            return false;
        (void)m_model.replaceSelection("\t", true);
        break;
    default:
        if (letter('A'))
            selectAll();
        else if (letter('C'))
            (void)copy();
        else if (letter('X'))
            (void)cut();
        else if (letter('V'))
            (void)paste();
        else if (letter('Z'))
            (void)undo();
        else if (letter('Y') || (ctrl && shift && key.keyIndex == UKeyCode::kLetterA + ('Z' - 'A')))
            (void)redo();
        else if (!ctrl && (key.character >= 0x20 || key.keyIndex == UKeyCode::kSpace ||
                           (key.keyIndex >= UKeyCode::kDigit0 && key.keyIndex < UKeyCode::kLetterA + 26)))
            return true;   // the character itself arrives as typed text
        else
            return false;
        return true;
    }
    changedView();
    return true;
}

// --- the window system's typed text

bool UTextEditorView::deliverTextInput(const char* utf8)
{
    if (s_focused)
        return s_focused->typeText(utf8);
    return UTextEditCell::deliverTextInput(utf8);
}

void UTextEditorView::updateTextInputArea()
{
    UController* controller = UController::instance();
    if (!m_hasFocus || !controller)
        return;
    auto* window = dynamic_cast<UWindow*>(getWindow());
    if (!window)
        return;
    const platform::WindowId native = window->nativeWindow() ? window->nativeWindow() : controller->getFrameWindow();
    Orvantide::Point caret = caretPoint();
    localToScreen(caret);
    const platform::Rect client = controller->display().windowRect(native);
    controller->display().setTextInputArea(native, {caret.x - client.x, caret.y - client.y, 1, m_lineHeight});
}

void UTextEditorView::startBlinking()
{
    if (m_blink)
        return;
    if (UController* controller = UController::instance())
        m_blink = controller->addTimer(this, 0, kBlinkMs);
}

void UTextEditorView::stopBlinking()
{
    if (!m_blink)
        return;
    if (UController* controller = UController::instance())
        controller->removeTimer(m_blink);
    m_blink = nullptr;
}

// --- overrides

void UTextEditorView::update(CmObject* sender, int32_t message)
{
    if (sender && (sender == m_vvalue || sender == m_hvalue)) {
        if (m_settingBars)
            return;
        if (sender == m_vvalue)
            m_topRow = std::clamp(m_vvalue->getValue(), 0, std::max(0, rowCount() - 1));
        else
            m_scrollX = std::max(0, m_hvalue->getValue());
        invalidate();
        return;
    }
    if (sender && sender == getValueObject() && message == UValue::kMessageChanged) {
        reload();
        return;
    }
    UControl::update(sender, message);
}

int32_t UTextEditorView::notify(FMessage& message)
{
    if (message.hasName("Timer")) {
        m_caretShown = !m_caretShown;
        if (m_refusalPeriods > 0)
            --m_refusalPeriods;
        invalidate();
        return 1;
    }
    if (message.hasName("MenuCanSelect")) {
        const int64_t tag = message.getInt64Arg("Tag");
        return tag >= 8 && tag <= 15 ? 1 : 0;
    }
    if (message.hasName("MenuSelect"))
        return 1;
    if (message.hasName("Wheel")) {
        // The text scrolls; the value is text and has no steps.
        const int32_t rows = int32_t(std::clamp<int64_t>(message.getInt64Arg("Distance"), -1000, 1000)) * kWheelRows;
        if (message.getInt64Arg("Axis") == 2) {
            if (!m_hvalue)
                return 0;
            m_scrollX = std::clamp(m_scrollX - rows * std::max(1, charWidth(' ')), 0, std::max(0, m_hvalue->getMax()));
            updateBars();
            invalidate();
        } else {
            scrollToRow(m_topRow - rows);
        }
        return 1;
    }
    return UControl::notify(message);
}

void UTextEditorView::draw(UDrawPort& port, const platform::Rect& update)
{
    const platform::Rect whole = bounds();
    port.fillRect(update.intersected(whole), udraw::toPlatform(m_backColor));
    const URect area = textRect();
    const platform::Rect saved = port.clip();
    (void)port.clipRect(texteditorview_detail::toPort(area));
    UScheme& scheme = getScheme();
    const platform::Color fore = udraw::toPlatform(m_font.getColor());
    const platform::Color selectedFore = scheme.getColor(texteditorview_detail::kSelectionText);
    const platform::Color selectedBack = scheme.getColor(texteditorview_detail::kSelectionBack);
    const int32_t selStart = m_model.selectionStart();
    const int32_t selEnd = m_model.selectionEnd();
    UFont font = m_font;
    font.setTextMode(0);

    const int32_t firstRow = std::max(0, m_topRow + (update.y - area.top) / m_lineHeight);
    const int32_t lastRow = std::min(rowCount() - 1, m_topRow + (update.y + update.height - area.top) / m_lineHeight);
    const int32_t left = area.left - m_scrollX;
    for (int32_t row = firstRow; row <= lastRow; ++row) {
        const int32_t top = area.top + (row - m_topRow) * m_lineHeight;
        const int32_t start = rowStart(row);
        const int32_t end = rowEnd(row);
        const std::string text = m_model.textRange(start, end);
        // x of each character's left edge, and of the row's end.
        std::vector<int32_t> xs(text.size() + 1, 0);
        for (size_t i = 0; i < text.size(); ++i)
            xs[i + 1] = advance(text[i], xs[i]);
        m_widest = std::max(m_widest, xs.back());
        const int32_t a = std::clamp(selStart, start, end) - start;
        const int32_t b = std::clamp(selEnd, start, end) - start;
        // A selected line end shows as a space's width.
        const bool lineEndSelected = selStart <= end && selEnd > end && end < m_model.length();
        if (a < b || lineEndSelected) {
            const int32_t x1 = xs[size_t(b)] + (lineEndSelected ? std::max(1, charWidth(' ')) : 0);
            port.fillRect({left + xs[size_t(a)], top, x1 - xs[size_t(a)], m_lineHeight}, selectedBack);
        }
        const auto run = [&](int32_t from, int32_t to, platform::Color color) {
            int32_t i = from;
            while (i < to) {
                if (text[size_t(i)] == '\t') {
                    ++i;
                    continue;
                }
                int32_t j = i;
                while (j < to && text[size_t(j)] != '\t')
                    ++j;
                font.setColor(udraw::fromPlatform(color));
                port.setFont(font);
                port.drawString(std::string_view(text).substr(size_t(i), size_t(j - i)),
                                {left + xs[size_t(i)], top + m_ascent});
                i = j;
            }
        };
        run(0, a, fore);
        run(a, b, selectedFore);
        run(b, int32_t(text.size()), fore);
    }
    if (m_hasFocus && m_caretShown) {
        const Orvantide::Point caret = caretPoint();
        port.fillRect({caret.x, caret.y, 1, m_lineHeight}, fore);
    }
    port.setClip(saved);
    if (m_options & kSunkenBorder)
        scheme.drawBevel(port, {0, 0, whole.width - 1, whole.height - 1}, true);
    // Refused characters: the editor is framed in the selection colour for a moment.
    if (m_refusalPeriods > 0)
        port.frameRect(whole, selectedBack);
}

bool UTextEditorView::onMouseDown(platform::Point point)
{
    const Orvantide::Point where{point.x, point.y};
    for (UScrollBar* bar : {m_vbar, m_hbar})
        if (bar && bar->getFrame().pointInside(where))
            return UControl::onMouseDown(point);
    UViewHost* host = UView::host();
    if (host && host->focusView() != this && acceptsFocus())
        host->setFocusView(this);
    const bool extend = (UControl::currentModifiers() & UKeyCode::kShift) != 0;
    const int32_t at = positionAt(where);
    if (host && host->isDoubleClick() && !extend) {
        int32_t start = 0, end = 0;
        m_model.wordAround(at, start, end);
        m_model.select(start, end);
        m_desiredX = -1;
        changedView();
        return true;
    }
    moveCaret(at, extend);
    changedView();
    // The selection follows the mouse while the button is held; beyond the top or bottom edge
    // the text scrolls a row per step.
    const URect area = textRect();
    while (getMouseButtons() != 0) {
        if (!UControl::trackingStep())
            break;
        Orvantide::Point mouse;
        getMousePosition(mouse);
        if (mouse.y < area.top && m_topRow > 0)
            --m_topRow;
        else if (mouse.y >= area.bottom && m_topRow + visibleRows() < rowCount())
            ++m_topRow;
        Orvantide::Point inside = mouse;
        inside.y = std::clamp(inside.y, area.top, area.bottom - 1);
        int32_t to = positionAt(inside);
        if (mouse.y < area.top && m_topRow == 0)
            to = 0;
        else if (mouse.y >= area.bottom && m_topRow + visibleRows() >= rowCount())
            to = m_model.length();
        m_model.select(m_model.anchor(), to);
        m_caretShown = true;
        updateBars();
        invalidate();
    }
    changedView();
    return true;
}

bool UTextEditorView::onMouseMove(platform::Point point)
{
    (void)point;
    return true;
}

bool UTextEditorView::updateCursor(platform::Point point)
{
    (void)point;
    UViewHost* host = UView::host();
    if (!host)
        return false;
    const auto cursor = Orvantide::IPtr<UCursor>::adopt(UCursor::get(texteditorview_detail::kCursorText));
    host->setCursor(this, cursor.get());
    return true;
}

bool UTextEditorView::onMouseLeave(platform::Point point)
{
    (void)point;
    return true;
}

void UTextEditorView::focusGained()
{
    m_hasFocus = true;
    s_focused = this;
    UController::setTextInputHook(&UTextEditorView::deliverTextInput);
    m_caretShown = true;
    startBlinking();
    updateTextInputArea();
    invalidate();
}

void UTextEditorView::focusLost()
{
    if (m_options & kCommitOnFocusLost)
        commit();
    m_hasFocus = false;
    if (s_focused == this)
        s_focused = nullptr;
    m_model.endTypingRun();
    stopBlinking();
    invalidate();
}

void UTextEditorView::windowMoved()
{
    UControl::windowMoved();
    updateTextInputArea();
}

void UTextEditorView::resizeSubviews(const URect& oldBounds)
{
    const int32_t caret = m_model.caret();
    const bool caretShown = rowOf(caret) >= m_topRow && rowOf(caret) < m_topRow + visibleRows();
    UControl::resizeSubviews(oldBounds);
    placeBars();
    if (m_layoutWidth != wrapWidth()) {
        // Keep the first shown character at the top, and the caret in view when it was.
        const int32_t topPosition = rowStart(m_topRow);
        relayout();
        m_topRow = rowOf(topPosition);
        if (caretShown)
            keepCaretInView();
    }
    updateBars();
    invalidate();
}

void UTextEditorView::removed(UView* from)
{
    if (m_options & kCommitOnRemove)
        commit();
    stopBlinking();
    if (s_focused == this)
        s_focused = nullptr;
    m_hasFocus = false;
    UControl::removed(from);
}

void UTextEditorView::attached(UView* to)
{
    measureFont();
    relayout();
    placeBars();
    reload();
    UControl::attached(to);
}
