#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The text of a multi-line editor, without any window: Windows-1252 bytes in a gap buffer with an
// index of line starts, the caret and the selection, undo and redo, word boundaries and search.
// Lines end with a line feed; setText and every insertion turn CR LF and a lone CR into one.
//
// Undo keeps at most kUndoLimit steps; a run of typed characters (each one inserted where the last
// ended, with nothing selected) is one step, and any other edit, caret move or selection ends the run.
// Observers hear of each change of the text through the edit hook (position, bytes removed, bytes
// inserted), after the text and the line index have changed. One thread (the UI thread).
class UTextModel {
public:
    static constexpr int32_t kUndoLimit = 500;
    // Search flags.
    static constexpr int32_t kMatchCase = 1;
    static constexpr int32_t kWholeWord = 2;

    using EditHook = std::function<void(int32_t position, int32_t removed, int32_t inserted)>;

    UTextModel();

    // --- text
    // Replaces everything; caret and selection at 0, undo and redo forgotten.
    void setText(std::string_view text);
    std::string text() const;
    // Bytes [from, to), clamped to the text.
    std::string textRange(int32_t from, int32_t to) const;
    int32_t length() const { return static_cast<int32_t>(m_buffer.size() - gapLength()); }
    char at(int32_t index) const;
    // The whole text in one piece (the gap moves to the end); valid until the next edit.
    std::string_view contiguous();
    // CR LF and lone CR become LF.
    static std::string normaliseLineEnds(std::string_view text);
    // Grows with every change of the text.
    uint64_t revision() const { return m_revision; }
    void setEditHook(EditHook hook) { m_editHook = std::move(hook); }

    // --- lines
    int32_t lineCount() const { return static_cast<int32_t>(m_lineStarts.size()); }
    // The line holding the position (clamped to the text).
    int32_t lineFromChar(int32_t position) const;
    // The first character of the line; the text's length past the last line.
    int32_t lineStart(int32_t line) const;
    // Where the line's line feed stands (the text's length for the last line).
    int32_t lineEnd(int32_t line) const;

    // --- caret and selection
    int32_t caret() const { return m_caret; }
    int32_t anchor() const { return m_anchor; }
    int32_t selectionStart() const { return m_caret < m_anchor ? m_caret : m_anchor; }
    int32_t selectionEnd() const { return m_caret < m_anchor ? m_anchor : m_caret; }
    bool hasSelection() const { return m_caret != m_anchor; }
    // Both clamped to the text; ends a typing run.
    void select(int32_t anchor, int32_t caret);
    std::string selectedText() const { return textRange(selectionStart(), selectionEnd()); }

    // --- editing; each answers whether the text changed
    // The selection replaced by the text (line ends normalised); typing joins a run of typing.
    bool replaceSelection(std::string_view text, bool typing = false);
    // The selection, or else the character before the caret.
    bool deleteBackward();
    // The selection, or else the character after the caret.
    bool deleteForward();
    bool undo();
    bool redo();
    bool canUndo() const { return !m_undo.empty(); }
    bool canRedo() const { return !m_redo.empty(); }
    int32_t undoDepth() const { return static_cast<int32_t>(m_undo.size()); }
    void endTypingRun() { m_typingRun = false; }

    // --- words
    // Letters and digits of the code page, and the underscore.
    static bool isWordCharacter(char c);
    int32_t wordLeft(int32_t from) const;
    int32_t wordRight(int32_t from) const;
    // The word (or run of other characters) around the position.
    void wordAround(int32_t position, int32_t& start, int32_t& end) const;

    // --- search
    // The first match lying inside [from, to) going down, the last one going up; `to` -1 is the
    // text's end. -1 when there is none.
    int32_t find(std::string_view what, int32_t from, int32_t to, int32_t flags, bool down = true);

private:
    struct Step {
        int32_t position = 0;
        std::string removed;
        std::string inserted;
        int32_t caretBefore = 0;
        int32_t anchorBefore = 0;
        int32_t caretAfter = 0;
        int32_t anchorAfter = 0;
    };

    size_t gapLength() const { return m_gapEnd - m_gapStart; }
    void moveGap(size_t to);
    void ensureGap(size_t needed);
    // The raw edit: text and line index, then the hook.
    void apply(int32_t position, int32_t removeCount, std::string_view insert);
    void record(Step step, bool typing);
    void rebuildLineIndex();
    bool matchesAt(std::string_view text, size_t at, std::string_view what, int32_t flags) const;

    std::vector<char> m_buffer;
    size_t m_gapStart = 0;
    size_t m_gapEnd = 0;
    std::vector<int32_t> m_lineStarts;   // line 0 at 0
    int32_t m_caret = 0;
    int32_t m_anchor = 0;
    std::deque<Step> m_undo;
    std::deque<Step> m_redo;
    bool m_typingRun = false;
    uint64_t m_revision = 0;
    EditHook m_editHook;
};
