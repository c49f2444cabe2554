#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/graphics/ucolor.h"
#include "foundation/graphics/ufont.h"
#include "foundation/object/cmhashtable.h"
#include "foundation/object/cmlinkedlist.h"
#include "foundation/object/cmobject.h"
#include "foundation/value/uvaluecontainer.h"
#include "ui/view/uview.h"

class FStream;
class FPath;

// Words a stream viewer draws in a colour of their own (standard colour 18 unless changed).
class UKeywordList : public CmObject {
    CM_DECLARE_CLASS(UKeywordList, CmObject)
public:
    UKeywordList();
    // Every text of the null-terminated array becomes a keyword.
    explicit UKeywordList(const char* const* words);
    UKeywordList(const UKeywordList& other);
    UKeywordList& operator=(const UKeywordList&) = delete;

    void addWords(const char* const* words);
    // The hash table's answer; false for a null word.
    bool addWord(const char* word);
    // Looks the caller's characters up without copying them.
    bool contains(const char* word) const;
    const UColor& getColor() const { return m_color; }
    void setColor(const UColor& color) { m_color = color; }

private:
    UColor m_color;
    CmHashTable m_words{20};
};

// A read-only viewer of long texts: it indexes where every line of a byte stream starts (a CR, an LF,
// CR LF or LF CR ends a line), then reads and draws only the lines the paint asks for, token by token,
// keywords in their colour. The text is Windows-1252. UI thread.
class UTextStreamViewer : public UView {
    CM_DECLARE_CLASS(UTextStreamViewer, UView)
public:
    // A line longer than this is drawn up to here; the rest lies beyond any coordinate anyway.
    static constexpr int64_t kMaxDrawnLineBytes = 32768;
    static constexpr int32_t kMinimumWidth = 2500;

    UTextStreamViewer();
    UTextStreamViewer(const URect& frame, FStream* stream);
    UTextStreamViewer(const UTextStreamViewer& other);
    UTextStreamViewer& operator=(const UTextStreamViewer&) = delete;
    ~UTextStreamViewer() override;

    // Indexes a new stream; the same stream again changes nothing; null keeps the old index but
    // draws only the background.
    void setStream(FStream* stream);
    FStream* getStream() const { return m_stream.get(); }
    void setFont(const UFont* font);
    const UFont& getFont() const { return m_font; }
    void setMargin(int32_t margin);
    int32_t getMargin() const { return m_margin; }
    // Not part of the viewer's own interface: owners that colour words hand their list here.
    void setKeywords(UKeywordList* keywords);

    // Content 2500 wide (at least the parent's size) and one line more than the text high; the
    // frame keeps its corner, never gets narrower.
    void updateSize();
    void scrollToLine(int32_t line);
    // The first line from fromLine whose text (without its break) holds the text, byte for byte;
    // scrolls there. False without stream or match.
    bool findText(const char* text, int32_t fromLine);

    int32_t countLines() const { return int32_t(m_lineStarts.size()); }
    int64_t getLineStart(int32_t line) const;
    const std::vector<int64_t>& lineStarts() const { return m_lineStarts; }
    int32_t lineHeight() const { return m_font.getSize() > 0 ? m_font.getSize() : 1; }

    // The line index of a whole stream, read from the start: what setStream builds.
    static std::vector<int64_t> indexLines(FStream& stream);
    // Whether a byte counts as a letter (the C library's alphabet, or 192 and above).
    static bool isLetterByte(uint8_t byte);
    // A letter, or a byte the C library calls printable.
    static bool isTextByte(uint8_t byte);

    int32_t notify(FMessage& message) override;
    void draw(UDrawPort& port, const platform::Rect& update) override;
    bool onMouseDown(platform::Point point) override;
    void attached(UView* to) override;

private:
    static void indexLinesInto(FStream& stream, std::vector<int64_t>& starts);
    bool isOpenAndShown() const;
    // The bytes of a line, its break left off; at most `limit` bytes.
    bool readLineBytes(int32_t line, int64_t limit, std::string& out) const;
    int64_t lineEnd(int32_t line) const;

    Orvantide::IPtr<UKeywordList> m_keywords;
    Orvantide::IPtr<FStream> m_stream;
    UFont m_font{3, 14};
    int32_t m_margin = 1;
    std::vector<int64_t> m_lineStarts;
    int64_t m_streamSize = 0;
    int64_t m_reserved[2] = {0, 0};
};

// The controller of a window showing a text stream: makes the viewer for the template view
// "editView", opens text files into it ("openFile") and saves what it shows to another file
// ("saveFile"), keeping the window title on the file's name. UI thread.
class UTextEditController : public CmObject, public UValueContainer {
    CM_DECLARE_CLASS(UTextEditController, CmObject)
public:
    enum Tag : int32_t { kOpenFile = 0, kSaveFile = 1 };

    explicit UTextEditController(FStream* stream = nullptr);
    UTextEditController(const UTextEditController&) = delete;
    UTextEditController& operator=(const UTextEditController&) = delete;
    ~UTextEditController() override;

    void setStream(FStream* stream);
    FStream* getStream() const { return m_stream.get(); }
    UTextStreamViewer* getViewer() const { return m_viewer; }
    // The given text, else the stream's file name, else "Untitled".
    void updateTitle(const char* text);
    const std::string& getTitle() const { return m_title; }
    const CmLinkedList& getFileTypes() const { return m_fileTypes; }

    // Opens a file by native path into the viewer; false when it cannot be read.
    bool openFile(const std::string& path);
    // Writes what the viewer shows to the path: a temporary file beside it, every write checked,
    // synced, then renamed over the path, so that a failure leaves the old file as it was (also
    // when it is the file being shown). False with the reason in lastError.
    bool saveTo(const std::string& path);
    const std::string& lastError() const { return m_lastError; }

    // IController
    UValue* findValue(const char* name) override { return UValueContainer::findValue(name); }
    UView* createView(UIDescriptionNode* description, UView* parent) override;
    CmObject* getOwner() override { return this; }
    void destroyAndDelete() override { release(); }
    int32_t notify(FMessage& message) override;
    void update(CmObject* sender, int32_t message) override;

private:
    Orvantide::IPtr<FStream> m_stream;
    UTextStreamViewer* m_viewer = nullptr; // not retained
    CmLinkedList m_fileTypes;
    std::string m_title;
    std::string m_lastError;
};
