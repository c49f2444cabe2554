#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/view/ukey.h"

// The single-line field an edit cell opens over a text display while it is being edited: the text
// (Windows-1252 bytes, as the program stores text), the caret and the selection, one level of
// undo, the maximum length, the password mask and the horizontal scroll that keeps the caret in
// view. It knows nothing of windows or ports: the cell hands it keys and typed text, draws what it
// lays out, and asks it for the text when editing ends.
//
// Typed and pasted text arrives as UTF-8 and is taken character by character: a character the code
// page cannot hold (and malformed UTF-8) is refused and counted, never stored as a substitute;
// NULs, line breaks and the other control characters are dropped. The field never holds more than
// 254 characters that came from typing, so that nothing typed is lost when the text is read back.
//
// The clipboard is the platform's, as UTF-8 text; a password field never gives its text to it.
// UI thread.
class UTextEditField {
public:
    // The most characters a field takes from typing; what editing reads back is cut there too.
    static constexpr int32_t kTextLimit = 254;

    // The width in pixels of one character as drawn.
    using CharWidth = std::function<int32_t(uint8_t character)>;

    // What typed or pasted text did.
    struct Typed {
        int32_t inserted = 0;   // characters that went in
        int32_t refused = 0;    // characters outside the code page, and malformed bytes
        bool cut = false;       // the limit cut the text
    };

    UTextEditField();

    // --- text and selection
    // Replaces the whole text; caret at the end, no selection, no undo. A text longer than the
    // limit is kept whole, but takes no more characters until it is shorter.
    void setText(std::string_view text);
    const std::string& text() const { return m_text; }
    int32_t length() const { return static_cast<int32_t>(m_text.size()); }
    // At most the limit of characters: what editing reads back.
    std::string readBack() const;
    int32_t caret() const { return m_caret; }
    int32_t anchor() const { return m_anchor; }
    int32_t selectionStart() const { return std::min(m_caret, m_anchor); }
    int32_t selectionEnd() const { return std::max(m_caret, m_anchor); }
    bool hasSelection() const { return m_caret != m_anchor; }
    // Clamped to the text; the caret ends at `last`.
    void select(int32_t first, int32_t last);
    void selectAll() { select(0, length()); }
    // Whether typing changed the text since the last setText.
    bool isModified() const { return m_modified; }

    // --- limits and mask
    // -1: none but the field's own limit.
    void setMaxLength(int32_t maximum);
    int32_t maxLength() const { return m_maxLength; }
    // The number of characters typing may reach.
    int32_t limit() const;
    bool isFull() const { return length() >= limit(); }
    // Cuts a text longer than the maximum length; true when it did.
    bool truncate();
    void setPassword(bool password);
    bool isPassword() const { return m_password; }
    // What is drawn: one "*" per character in a password field.
    std::string shownText() const;

    // --- editing
    // Left, Right, Home, End (Shift selects, Ctrl moves by words), Backspace, Delete, Ctrl+A,
    // Ctrl+X, C, V and Z, Shift+Delete, Ctrl+Insert, Shift+Insert. True when the key is one of them.
    bool key(const UKeyCode& key);
    // Replaces the selection with the text's characters (UTF-8), as far as the limit allows.
    Typed type(std::string_view utf8);
    // Plain code-page characters (the keypad digits); nothing is refused.
    Typed typeAnsi(std::string_view text);
    bool cut();
    bool copy() const;
    Typed paste();
    // Back to the state before the last change; again restores it.
    bool undo();
    bool canUndo() const { return m_undo.has_value(); }
    // Grows with every change of the text, and of caret or selection.
    uint64_t textRevision() const { return m_textRevision; }
    uint64_t viewRevision() const { return m_viewRevision; }

    // --- layout: the field is `width` pixels wide; alignment bit 0x1 left, 0x2 right, else centred
    void setLayout(int32_t width, int32_t alignment, CharWidth measure);
    int32_t width() const { return m_width; }
    // The x of each character's left edge, and of the text's end, in field pixels.
    int32_t xOf(int32_t index) const;
    int32_t caretX() const { return xOf(m_caret); }
    int32_t textWidth() const { return m_offsets.empty() ? 0 : m_offsets.back(); }
    // How far the text is moved left to keep the caret in view.
    int32_t scroll() const { return m_scroll; }
    // The index whose caret position lies nearest to x (field pixels).
    int32_t indexAt(int32_t x) const;

private:
    struct State {
        std::string text;
        int32_t caret = 0;
        int32_t anchor = 0;
    };
    // The selection replaced by `text`; undo keeps the state before unless a run of typing goes on.
    void replaceSelection(std::string_view text, bool typing);
    void saveUndo();
    void moveCaret(int32_t to, bool extend);
    int32_t wordLeft(int32_t from) const;
    int32_t wordRight(int32_t from) const;
    int32_t room() const;
    void textChanged();
    void layOut();
    void keepCaretInView();
    int32_t charWidth(uint8_t character);

    std::string m_text;
    int32_t m_caret = 0;
    int32_t m_anchor = 0;
    int32_t m_maxLength = -1;
    bool m_password = false;
    bool m_modified = false;
    bool m_typingRun = false;   // the undo state is that before a run of typed characters
    std::optional<State> m_undo;
    uint64_t m_textRevision = 0;
    uint64_t m_viewRevision = 0;

    int32_t m_width = 0;
    int32_t m_alignment = 1;
    int32_t m_scroll = 0;
    CharWidth m_measure;
    std::array<int32_t, 256> m_widths;   // -1 until measured
    std::vector<int32_t> m_offsets;      // length() + 1 entries
};
