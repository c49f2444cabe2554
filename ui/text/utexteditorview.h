#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/graphics/ucolor.h"
#include "foundation/graphics/ufont.h"
#include "foundation/object/fstring.h"
#include "platform/text.h"
#include "ui/control/ucontrol.h"
#include "ui/text/utextmodel.h"

class CmBuffer;
class UScrollBar;
class UScrollValue;
class UTextEditorBuffer;
class UTimer;

// The framework's multi-line plain-text editor. It draws and edits itself: the text lives in a
// UTextModel (Windows-1252 bytes, lines ending with LF), drawn in the view's font and colours with
// the selection and a blinking caret, scrolled by the framework's scroll bars. Its value is usually
// a UTextEditorValue whose buffer holds the text while no editor shows it: `reload` brings the
// value's text into the editor, `commit` takes it back (options 0x04 and 0x08 commit on removal and
// on focus loss).
//
// Keys: those bound to "Edit"/"Find", "Edit"/"Find Next", "File"/"Save" and the registered extra
// commands go to the key-command manager first; those bound to the "Edit" commands Undo, Redo,
// Cut, Copy, Paste, Select All and Select None run here; the rest edit as the framework's edit
// field does (Ctrl moves by words, Shift selects), plus Up, Down, Page Up, Page Down and Return.
// Typed text comes as UTF-8 from the window system (IME compositions too): a character the code
// page cannot hold is refused, never replaced, and the view is framed for a moment as the sign.
//
// Option 0x02 wraps lines at word boundaries; there is no horizontal bar then. UI thread.
class UTextEditorView : public UControl {
    CM_DECLARE_CLASS(UTextEditorView, UControl)
public:
    enum Options : int32_t {
        kSunkenBorder = 0x01,
        kWrapLines = 0x02,
        kCommitOnRemove = 0x04,
        kCommitOnFocusLost = 0x08,
        kAnnounceTyping = 0x40,
    };
    static constexpr int32_t kBlinkMs = 500;
    static constexpr int32_t kRefusalPeriods = 2;
    static constexpr int32_t kMargin = 2;
    static constexpr int32_t kWheelRows = 3;

    // Over the value (null: a new UTextEditorValue with a new buffer).
    UTextEditorView(const URect& frame, UValue* value, int32_t options);
    UTextEditorView(const UTextEditorView&) = delete;
    UTextEditorView& operator=(const UTextEditorView&) = delete;
    ~UTextEditorView() override;

    int32_t getOptions() const { return m_options; }

    // --- text and value
    // Null counts as empty; line ends become LF; the caret goes to the start.
    void setText(const char* text);
    // The text followed by a NUL (counted); an empty text leaves an empty buffer. The text holds no
    // carriage returns, so stripCR changes nothing.
    void getText(CmBuffer* buffer, bool stripCR) const;
    int32_t getTextLength() const { return m_model.length(); }
    // The value's text into the editor.
    void reload();
    // The editor's text into the value.
    void commit();
    // False when the value is no UTextEditorValue.
    bool setBuffer(UTextEditorBuffer* buffer, bool commitFirst);
    UTextEditorBuffer* getBuffer() const;

    void setFont(const UFont* font);
    const UFont& getFont() const { return m_font; }
    void setBackgroundColor(const UColor* color);
    const UColor& getBackgroundColor() const { return m_backColor; }

    // --- selection
    void setSelection(int32_t start, int32_t end);
    bool getSelection(int32_t* start, int32_t* end) const;
    bool getSelectedText(CmBuffer* buffer) const;
    void selectCurrentLine();
    void setCaret(int32_t position);
    int32_t lineFromChar(int32_t position) const { return m_model.lineFromChar(position); }
    int32_t lineIndex(int32_t line) const { return m_model.lineStart(line); }

    // --- search
    static constexpr int32_t kMatchCaseFlag = UTextModel::kMatchCase;
    static constexpr int32_t kWholeWordFlag = UTextModel::kWholeWord;
    bool findText(const char* text, int32_t flags);
    // Down from the selection's end, wrapping to the start once; "Text not found." when nothing.
    bool findNext();
    const FString& getSearchText() const { return m_searchText; }
    int32_t getSearchFlags() const { return m_searchFlags; }

    // --- editing
    // UTF-8 as typed or composed; false when nothing went in.
    bool typeText(const char* utf8);
    bool undo();
    bool redo();
    bool cut();
    bool copy() const;
    bool paste();
    void selectAll();
    int32_t refusedCount() const { return m_refused; }
    bool isRefusalShown() const { return m_refusalPeriods > 0; }
    bool isCaretShown() const { return m_caretShown; }

    // A command whose keys the editor hands to the key-command manager first.
    static void registerTextEditorCommand(const char* category, const char* name);
    static void clearTextEditorCommands();

    // --- layout (view coordinates)
    const UTextModel& model() const { return m_model; }
    int32_t rowCount() const { return static_cast<int32_t>(m_rows.size()); }
    int32_t rowStart(int32_t row) const;
    int32_t rowOf(int32_t position) const;
    int32_t topRow() const { return m_topRow; }
    int32_t visibleRows() const;
    int32_t lineHeight() const { return m_lineHeight; }
    // The caret's position in view coordinates (top of its row).
    Orvantide::Point caretPoint() const;
    // The text position nearest to a point.
    int32_t positionAt(const Orvantide::Point& point) const;
    void scrollToRow(int32_t row);
    URect textRect() const;
    UScrollBar* verticalBar() const { return m_vbar; }
    UScrollBar* horizontalBar() const { return m_hbar; }

    // --- overrides
    void update(CmObject* sender, int32_t message) override;
    // "MenuCanSelect" with tags 8 to 15 and "MenuSelect" 1; the blink "Timer"; "Wheel" scrolls the text.
    int32_t notify(FMessage& message) override;
    void draw(UDrawPort& port, const platform::Rect& update) override;
    bool onMouseDown(platform::Point point) override;
    bool onMouseMove(platform::Point point) override;
    bool updateCursor(platform::Point point) override;
    bool onMouseLeave(platform::Point point) override;
    bool keyDown(const UKey& key) override;
    void focusGained() override;
    void focusLost() override;
    void windowMoved() override;
    void resizeSubviews(const URect& oldBounds) override;
    void removed(UView* from) override;
    void attached(UView* to) override;

private:
    friend class UTextEditorTestAccess;

    void initEditor();
    void measureFont();
    int32_t charWidth(char c) const { return m_widths[static_cast<uint8_t>(c)]; }
    int32_t advance(char c, int32_t x) const;
    int32_t wrapWidth() const;
    // Row starts of the lines [firstLine, lastLine] appended (the line's own start first).
    void layoutLines(int32_t firstLine, int32_t lastLine, std::vector<int32_t>& out) const;
    void relayout();
    void textEdited(int32_t position, int32_t removed, int32_t inserted);
    int32_t rowEnd(int32_t row) const;
    int32_t xOf(int32_t row, int32_t position) const;
    int32_t positionInRow(int32_t row, int32_t x) const;
    void placeBars();
    void updateBars();
    void keepCaretInView();
    void changedView();
    void moveCaret(int32_t to, bool extend);
    void verticalMove(int32_t rows, bool extend);
    bool editKey(const UKey& key);
    bool runEditCommand(const char* name);
    bool commandKey(const UKey& key);
    // UTF-8 into code-page bytes; line feeds, CR and tabs kept, other controls dropped.
    std::string toCodePage(std::string_view utf8, int32_t& refused) const;
    void showRefusal(int32_t refused);
    void startBlinking();
    void stopBlinking();
    void updateTextInputArea();
    static bool deliverTextInput(const char* utf8);

    int32_t m_options = 0;
    FString m_searchText;
    int32_t m_searchFlags = 0;
    UFont m_font;
    UColor m_backColor;
    UTextModel m_model;

    platform::FontDescription m_fontSpec;
    int32_t m_widths[256] = {};
    int32_t m_lineHeight = 16;
    int32_t m_ascent = 12;
    std::vector<int32_t> m_rows;   // start of each shown row; row 0 at 0
    int32_t m_layoutWidth = -1;
    int32_t m_topRow = 0;
    int32_t m_scrollX = 0;
    int32_t m_widest = 0;          // the widest row seen, for the horizontal bar
    int32_t m_desiredX = -1;       // kept across Up and Down

    UScrollBar* m_vbar = nullptr;   // subviews
    UScrollBar* m_hbar = nullptr;
    UScrollValue* m_vvalue = nullptr;   // the bars' values; dependents of them
    UScrollValue* m_hvalue = nullptr;
    bool m_settingBars = false;

    bool m_hasFocus = false;
    bool m_caretShown = true;
    int32_t m_refusalPeriods = 0;
    int32_t m_refused = 0;
    UTimer* m_blink = nullptr;

    static inline UTextEditorView* s_focused = nullptr;
    static inline bool (*s_previousTextInput)(const char*) = nullptr;
};

// The three ready-made forms of construction.
class UTextEditorViewWithBuffer : public UTextEditorView {
public:
    // A new UTextEditorValue over the buffer (a new buffer when null), held by this view alone.
    UTextEditorViewWithBuffer(const URect& frame, UTextEditorBuffer* buffer, int32_t options);
};

class UTextEditorViewWithValue : public UTextEditorView {
public:
    // Any value; null: a new UTextEditorValue with a new buffer.
    UTextEditorViewWithValue(const URect& frame, UValue* value, int32_t options)
        : UTextEditorView(frame, value, options)
    {
    }
};

class UTextEditorViewPlain : public UTextEditorView {
public:
    UTextEditorViewPlain(const URect& frame, int32_t options) : UTextEditorView(frame, nullptr, options) {}
};
