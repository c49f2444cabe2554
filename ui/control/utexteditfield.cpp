#include "ui/control/utexteditfield.h"

#include <cstdlib>

#include "platform/clipboard.h"
#include "platform/codepage.h"

namespace texteditfield_detail {

// One code point of strict UTF-8 at `at`, which moves past it; -1 for a malformed sequence (an
// overlong form, a surrogate, a value past U+10FFFF, a stray or missing continuation byte), after
// which `at` has moved past the first byte only, so the next character is read on its own.
int32_t nextCodePoint(std::string_view text, size_t& at)
{
    const auto byte = [&text](size_t i) { return static_cast<uint8_t>(text[i]); };
    const uint8_t first = byte(at);
    if (first < 0x80) {
        ++at;
        return first;
    }
    int32_t count = 0;
    uint32_t value = 0;
    uint32_t minimum = 0;
    if ((first & 0xE0) == 0xC0) {
        count = 1;
        value = first & 0x1F;
        minimum = 0x80;
    } else if ((first & 0xF0) == 0xE0) {
        count = 2;
        value = first & 0x0F;
        minimum = 0x800;
    } else if ((first & 0xF8) == 0xF0) {
        count = 3;
        value = first & 0x07;
        minimum = 0x10000;
    } else {
        ++at;
        return -1;
    }
    if (at + size_t(count) >= text.size()) {
        ++at;
        return -1;
    }
    for (int32_t i = 1; i <= count; ++i) {
        const uint8_t next = byte(at + size_t(i));
        if ((next & 0xC0) != 0x80) {
            ++at;
            return -1;
        }
        value = (value << 6) | (next & 0x3F);
    }
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        ++at;
        return -1;
    }
    at += size_t(count) + 1;
    return static_cast<int32_t>(value);
}

// The code-page byte of a character the field takes, 0 for one it drops without a word (controls:
// NUL, line breaks and the rest), -1 for one it refuses (the code page has no byte for it).
int32_t byteOfCharacter(int32_t character)
{
    if (character < 0)
        return -1;
    if (character < 0x20 || character == 0x7F)
        return 0;
    // The C1 controls stand in for the code page's unassigned bytes; they are no text to type.
    if (character >= 0x80 && character <= 0x9F)
        return -1;
    if (character == '?')
        return '?';
    const char byte = platform::unicodeToAnsi(static_cast<char32_t>(character));
    return byte == platform::kReplacementChar ? -1 : static_cast<uint8_t>(byte);
}

bool isWordCharacter(char c)
{
    return c != ' ';
}

// The letter of a Ctrl chord, upper case; 0 when the key is none.
char chordLetter(const UKeyCode& key)
{
    if (key.keyIndex >= UKeyCode::kLetterA && key.keyIndex < UKeyCode::kLetterA + 26)
        return static_cast<char>('A' + (key.keyIndex - UKeyCode::kLetterA));
    if (key.keyIndex == 0 && key.character >= 'a' && key.character <= 'z')
        return static_cast<char>(key.character - 32);
    if (key.keyIndex == 0 && key.character >= 'A' && key.character <= 'Z')
        return static_cast<char>(key.character);
    return 0;
}

} // namespace texteditfield_detail

UTextEditField::UTextEditField()
{
    m_widths.fill(-1);
    m_offsets.assign(1, 0);
}

// --- text and selection

void UTextEditField::setText(std::string_view text)
{
    m_text.assign(text);
    m_caret = m_anchor = length();
    m_undo.reset();
    m_typingRun = false;
    m_modified = false;
    textChanged();
}

std::string UTextEditField::readBack() const
{
    return m_text.substr(0, size_t(kTextLimit));
}

void UTextEditField::select(int32_t first, int32_t last)
{
    const int32_t n = length();
    m_anchor = std::clamp(first, 0, n);
    m_caret = std::clamp(last < 0 ? n : last, 0, n);
    m_typingRun = false;
    ++m_viewRevision;
    keepCaretInView();
}

// --- limits and mask

void UTextEditField::setMaxLength(int32_t maximum)
{
    m_maxLength = maximum < 0 ? -1 : maximum;
}

int32_t UTextEditField::limit() const
{
    return m_maxLength < 0 ? kTextLimit : std::min(m_maxLength, kTextLimit);
}

bool UTextEditField::truncate()
{
    if (m_maxLength < 0 || length() <= m_maxLength)
        return false;
    m_text.resize(size_t(m_maxLength));
    m_caret = std::min(m_caret, m_maxLength);
    m_anchor = std::min(m_anchor, m_maxLength);
    m_modified = true;
    textChanged();
    return true;
}

void UTextEditField::setPassword(bool password)
{
    if (password == m_password)
        return;
    m_password = password;
    textChanged();
}

std::string UTextEditField::shownText() const
{
    return m_password ? std::string(m_text.size(), '*') : m_text;
}

int32_t UTextEditField::room() const
{
    const int32_t kept = length() - (selectionEnd() - selectionStart());
    return std::max(0, limit() - kept);
}

// --- editing

void UTextEditField::saveUndo()
{
    m_undo = State{m_text, m_caret, m_anchor};
}

void UTextEditField::replaceSelection(std::string_view text, bool typing)
{
    if (!typing || !m_typingRun)
        saveUndo();
    m_typingRun = typing;
    const int32_t start = selectionStart();
    m_text.replace(size_t(start), size_t(selectionEnd() - start), text);
    m_caret = m_anchor = start + static_cast<int32_t>(text.size());
    m_modified = true;
    textChanged();
}

void UTextEditField::moveCaret(int32_t to, bool extend)
{
    m_caret = std::clamp(to, 0, length());
    if (!extend)
        m_anchor = m_caret;
    m_typingRun = false;
    ++m_viewRevision;
    keepCaretInView();
}

int32_t UTextEditField::wordLeft(int32_t from) const
{
    using texteditfield_detail::isWordCharacter;
    int32_t i = from;
    while (i > 0 && !isWordCharacter(m_text[size_t(i - 1)]))
        --i;
    while (i > 0 && isWordCharacter(m_text[size_t(i - 1)]))
        --i;
    return i;
}

int32_t UTextEditField::wordRight(int32_t from) const
{
    using texteditfield_detail::isWordCharacter;
    const int32_t n = length();
    int32_t i = from;
    while (i < n && isWordCharacter(m_text[size_t(i)]))
        ++i;
    while (i < n && !isWordCharacter(m_text[size_t(i)]))
        ++i;
    return i;
}

bool UTextEditField::key(const UKeyCode& key)
{
    const bool shift = (key.modifiers & UKeyCode::kShift) != 0;
    const bool ctrl = (key.modifiers & UKeyCode::kCtrl) != 0;
    const bool altOrMeta = (key.modifiers & (UKeyCode::kAlt | UKeyCode::kMeta)) != 0;
    if (altOrMeta)
        return false;
    switch (key.keyIndex) {
    case UKeyCode::kLeft:
        if (ctrl)
            moveCaret(wordLeft(m_caret), shift);
        else if (!shift && hasSelection())
            moveCaret(selectionStart(), false);
        else
            moveCaret(m_caret - 1, shift);
        return true;
    case UKeyCode::kRight:
        if (ctrl)
            moveCaret(wordRight(m_caret), shift);
        else if (!shift && hasSelection())
            moveCaret(selectionEnd(), false);
        else
            moveCaret(m_caret + 1, shift);
        return true;
    case UKeyCode::kHome:
        moveCaret(0, shift);
        return true;
    case UKeyCode::kEnd:
        moveCaret(length(), shift);
        return true;
    case UKeyCode::kBackspace:
        if (!hasSelection() && m_caret > 0)
            m_anchor = m_caret - 1;
        if (hasSelection())
            replaceSelection({}, false);
        return true;
    case UKeyCode::kDelete:
        if (shift && !ctrl) {
            (void)cut();
            return true;
        }
        if (!hasSelection() && m_caret < length())
            m_anchor = m_caret + 1;
        if (hasSelection())
            replaceSelection({}, false);
        return true;
    case UKeyCode::kInsert:
        if (ctrl && !shift)
            (void)copy();
        else if (shift && !ctrl)
            (void)paste();
        return true;
    default:
        break;
    }
    if (!ctrl)
        return false;
    switch (texteditfield_detail::chordLetter(key)) {
    case 'A':
        selectAll();
        return true;
    case 'X':
        (void)cut();
        return true;
    case 'C':
        (void)copy();
        return true;
    case 'V':
        (void)paste();
        return true;
    case 'Z':
        (void)undo();
        return true;
    default:
        return false;
    }
}

UTextEditField::Typed UTextEditField::type(std::string_view utf8)
{
    Typed typed;
    const int32_t space = room();
    std::string taken;
    size_t at = 0;
    while (at < utf8.size()) {
        const int32_t byte = texteditfield_detail::byteOfCharacter(texteditfield_detail::nextCodePoint(utf8, at));
        if (byte < 0) {
            ++typed.refused;
            continue;
        }
        if (byte == 0)
            continue;
        if (static_cast<int32_t>(taken.size()) >= space) {
            // A huge paste stops here: nothing after the limit could go in.
            typed.cut = true;
            break;
        }
        taken.push_back(static_cast<char>(byte));
    }
    if (!taken.empty())
        replaceSelection(taken, true);
    typed.inserted = static_cast<int32_t>(taken.size());
    return typed;
}

UTextEditField::Typed UTextEditField::typeAnsi(std::string_view text)
{
    Typed typed;
    std::string taken;
    const int32_t space = room();
    for (const char c : text) {
        const auto byte = static_cast<uint8_t>(c);
        if (byte < 0x20 || byte == 0x7F)
            continue;
        if (static_cast<int32_t>(taken.size()) >= space) {
            typed.cut = true;
            break;
        }
        taken.push_back(c);
    }
    if (!taken.empty())
        replaceSelection(taken, true);
    typed.inserted = static_cast<int32_t>(taken.size());
    return typed;
}

bool UTextEditField::copy() const
{
    if (m_password || !hasSelection())
        return false;
    std::string utf8;
    const std::string_view selected(m_text.data() + selectionStart(), size_t(selectionEnd() - selectionStart()));
    if (!platform::ansiToUtf8(selected, utf8))
        return false;
    platform::ClipboardBackend& clipboard = platform::clipboard();
    return clipboard.clear() && clipboard.setData(platform::kClipboardText, utf8);
}

bool UTextEditField::cut()
{
    if (!copy())
        return false;
    replaceSelection({}, false);
    return true;
}

UTextEditField::Typed UTextEditField::paste()
{
    std::string utf8;
    if (!platform::clipboard().getData(platform::kClipboardText, utf8))
        return {};
    m_typingRun = false;
    Typed typed = type(utf8);
    m_typingRun = false;
    return typed;
}

bool UTextEditField::undo()
{
    if (!m_undo)
        return false;
    State before{m_text, m_caret, m_anchor};
    m_text = std::move(m_undo->text);
    m_caret = m_undo->caret;
    m_anchor = m_undo->anchor;
    m_undo = std::move(before);
    m_typingRun = false;
    m_modified = true;
    textChanged();
    return true;
}

// --- layout

void UTextEditField::setLayout(int32_t width, int32_t alignment, CharWidth measure)
{
    m_width = std::max(0, width);
    m_alignment = alignment;
    m_measure = std::move(measure);
    m_widths.fill(-1);
    layOut();
    ++m_viewRevision;
}

int32_t UTextEditField::charWidth(uint8_t character)
{
    int32_t& width = m_widths[character];
    if (width < 0)
        width = m_measure ? std::max(0, m_measure(character)) : 0;
    return width;
}

void UTextEditField::layOut()
{
    const size_t n = m_text.size();
    m_offsets.resize(n + 1);
    m_offsets[0] = 0;
    int32_t x = 0;
    for (size_t i = 0; i < n; ++i) {
        x += charWidth(m_password ? uint8_t('*') : static_cast<uint8_t>(m_text[i]));
        m_offsets[i + 1] = x;
    }
    keepCaretInView();
}

void UTextEditField::textChanged()
{
    ++m_textRevision;
    ++m_viewRevision;
    layOut();
}

void UTextEditField::keepCaretInView()
{
    const int32_t total = textWidth();
    // One pixel beyond the text is the caret's at the end.
    if (total + 1 <= m_width) {
        m_scroll = 0;
        return;
    }
    const int32_t x = m_offsets[size_t(m_caret)];
    if (x - m_scroll < 0)
        m_scroll = x;
    else if (x - m_scroll > m_width - 1)
        m_scroll = x - (m_width - 1);
    m_scroll = std::clamp(m_scroll, 0, std::max(0, total + 1 - m_width));
}

int32_t UTextEditField::xOf(int32_t index) const
{
    index = std::clamp(index, 0, length());
    const int32_t total = textWidth();
    int32_t base = 0;
    if (total + 1 <= m_width) {
        if (m_alignment & 0x1)
            base = 0;
        else if (m_alignment & 0x2)
            base = m_width - total - 1;
        else
            base = (m_width - total) / 2;
    }
    return base + m_offsets[size_t(index)] - m_scroll;
}

int32_t UTextEditField::indexAt(int32_t x) const
{
    const int32_t n = length();
    int32_t best = 0;
    int32_t bestDistance = INT32_MAX;
    for (int32_t i = 0; i <= n; ++i) {
        const int32_t distance = std::abs(xOf(i) - x);
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}
