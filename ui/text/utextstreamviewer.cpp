#include "ui/text/utextstreamviewer.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>

#include "files/path/fnpath.h"
#include "files/system/ffilesystem.h"
#include "foundation/dialog/ialerthandler.h"
#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cmstring.h"
#include "foundation/object/cmtmpstring.h"
#include "foundation/stream/ffilestream.h"
#include "foundation/stream/ffiletype.h"
#include "foundation/text/ftranslationtable.h"
#include "foundation/value/uvalue.h"
#include "platform/file.h"
#include "ui/control/uscrollview.h"
#include "ui/draw/udrawport.h"
#include "ui/draw/uidescription.h"
#include "ui/view/uscheme.h"
#include "ui/window/ucontroller.h"
#include "ui/window/udesktop.h"
#include "ui/window/uwindow.h"

CM_REGISTER_CLASS(UKeywordList, 0)
CM_REGISTER_CLASS(UTextStreamViewer, 0)
CM_CLASS_WITHOUT_RECORD(UTextEditController)

namespace textstreamviewer_detail {

constexpr int64_t kIndexBlock = 1 << 16;
constexpr int32_t kBackgroundBrush = 22;
constexpr int32_t kKeywordColour = 18;

// "x, y, width, height" in "size", or "x, y" in "origin" with "width, height" in "size".
bool nodeFrame(const UIDescriptionNode& node, URect& frame)
{
    int x = 0, y = 0, width = 0, height = 0;
    const std::string& size = node.getAttribute("size");
    if (std::sscanf(size.c_str(), "%d , %d , %d , %d", &x, &y, &width, &height) == 4) {
        frame = URect(x, y, x + std::max(width, 0), y + std::max(height, 0));
        return true;
    }
    if (std::sscanf(size.c_str(), "%d , %d", &width, &height) != 2)
        return false;
    x = y = 0;
    (void)std::sscanf(node.getAttribute("origin").c_str(), "%d , %d", &x, &y);
    frame = URect(x, y, x + std::max(width, 0), y + std::max(height, 0));
    return true;
}

const FFileType& textFileType()
{
    static const FFileType type("Text File", "TXT", "txt", "txt", nullptr, nullptr);
    return type;
}

// The line-end states of the index: in a line, after CR, after LF, after CR LF, after LF CR.
enum IndexState : int { kInLine = 0, kAfterCr = 1, kAfterLf = 2, kAfterCrLf = 3, kAfterLfCr = 4 };

} // namespace textstreamviewer_detail

// --- UKeywordList

UKeywordList::UKeywordList() : m_color(UColor::UColorFromTable(textstreamviewer_detail::kKeywordColour))
{
    (void)m_words.setOwnership(CmContainer::kOwned);
}

UKeywordList::UKeywordList(const char* const* words) : UKeywordList()
{
    addWords(words);
}

UKeywordList::UKeywordList(const UKeywordList& other) : CmObject(other), m_color(other.m_color)
{
    (void)m_words.setOwnership(CmContainer::kOwned);
    for (int32_t i = 0; i < other.m_words.count(); ++i)
        if (const auto* word = castTo<CmString>(other.m_words.at(i)))
            (void)addWord(word->getText());
}

void UKeywordList::addWords(const char* const* words)
{
    for (; words && *words; ++words)
        (void)addWord(*words);
}

bool UKeywordList::addWord(const char* word)
{
    if (!word)
        return false;
    return m_words.add(new CmString(word));
}

bool UKeywordList::contains(const char* word) const
{
    if (!word)
        return false;
    const CmTmpString probe(word);
    return m_words.containsEqual(&probe);
}

// --- UTextStreamViewer

UTextStreamViewer::UTextStreamViewer() : UTextStreamViewer(URect(), nullptr) {}

UTextStreamViewer::UTextStreamViewer(const URect& frame, FStream* stream) : UView(frame, nullptr)
{
    setWantsFocus(true);
    setStream(stream);
}

UTextStreamViewer::UTextStreamViewer(const UTextStreamViewer& other)
    : UView(other), m_keywords(other.m_keywords), m_stream(other.m_stream), m_font(other.m_font),
      m_margin(other.m_margin), m_lineStarts(other.m_lineStarts), m_streamSize(other.m_streamSize)
{
}

UTextStreamViewer::~UTextStreamViewer() = default;

bool UTextStreamViewer::isLetterByte(uint8_t byte)
{
    return byte >= 192 || (byte < 128 && std::isalpha(byte));
}

bool UTextStreamViewer::isTextByte(uint8_t byte)
{
    return isLetterByte(byte) || (byte < 128 && std::isprint(byte));
}

std::vector<int64_t> UTextStreamViewer::indexLines(FStream& stream)
{
    std::vector<int64_t> starts{0};
    try {
        indexLinesInto(stream, starts);
    } catch (const std::bad_alloc&) {
        // A text of more lines than memory holds: the lines indexed so far are shown.
    }
    return starts;
}

void UTextStreamViewer::indexLinesInto(FStream& stream, std::vector<int64_t>& starts)
{
    using namespace textstreamviewer_detail;
    if (stream.seek(0, FStream::kSeekSet) != 0)
        return;
    std::vector<char> block(static_cast<size_t>(kIndexBlock));
    int state = kInLine;
    int64_t base = 0;
    for (;;) {
        const int64_t got = stream.read(block.data(), kIndexBlock);
        if (got <= 0)
            break;
        const char* bytes = block.data();
        const size_t n = size_t(got);
        // The next CR and LF at or after i, each found with memchr and kept until passed: a text
        // without CRs costs one look for them per block.
        size_t nextCr = 0, nextLf = 0;
        bool crKnown = false, lfKnown = false;
        size_t i = 0;
        while (i < n) {
            if (state == kInLine) {
                if (!crKnown || nextCr < i) {
                    const void* at = std::memchr(bytes + i, '\r', n - i);
                    nextCr = at ? size_t(static_cast<const char*>(at) - bytes) : n;
                    crKnown = true;
                }
                if (!lfKnown || nextLf < i) {
                    const void* at = std::memchr(bytes + i, '\n', n - i);
                    nextLf = at ? size_t(static_cast<const char*>(at) - bytes) : n;
                    lfKnown = true;
                }
                const size_t next = std::min(nextCr, nextLf);
                if (next >= n)
                    break;
                state = bytes[next] == '\r' ? kAfterCr : kAfterLf;
                i = next + 1;
                continue;
            }
            const char c = bytes[i];
            const int64_t p = base + int64_t(i);
            switch (state) {
            case kAfterCr:
                if (c == '\n')
                    state = kAfterCrLf;
                else {
                    starts.push_back(p);
                    state = c == '\r' ? kAfterCr : kInLine;
                }
                break;
            case kAfterLf:
                if (c == '\r')
                    state = kAfterLfCr;
                else {
                    starts.push_back(p);
                    state = c == '\n' ? kAfterLf : kInLine;
                }
                break;
            default:   // after CR LF or LF CR
                starts.push_back(p);
                state = c == '\r' ? kAfterCr : (c == '\n' ? kAfterLf : kInLine);
                break;
            }
            ++i;
        }
        base += got;
    }
}

bool UTextStreamViewer::isOpenAndShown() const
{
    return isWindowOpen() && isShown();
}

void UTextStreamViewer::setStream(FStream* stream)
{
    if (stream == m_stream.get())
        return;
    m_stream = Orvantide::IPtr<FStream>::share(stream);
    if (stream) {
        m_lineStarts = indexLines(*stream);
        const int64_t end = stream->seek(0, FStream::kSeekEnd);
        m_streamSize = end > 0 ? end : 0;
    }
    m_reserved[0] = m_reserved[1] = 0;
    if (isOpenAndShown()) {
        updateSize();
        if (auto* scroll = castTo<UScrollView>(findScrollView())) {
            scroll->setHorizontalPosition(0);
            scroll->setVerticalPosition(0);
        }
        redrawVisible();
    }
}

void UTextStreamViewer::setFont(const UFont* font)
{
    if (!font)
        return;
    m_font = *font;
    if (isOpenAndShown()) {
        updateSize();
        redrawVisible();
    }
}

void UTextStreamViewer::setMargin(int32_t margin)
{
    m_margin = margin;
    if (isOpenAndShown())
        redrawVisible();
}

void UTextStreamViewer::setKeywords(UKeywordList* keywords)
{
    m_keywords = Orvantide::IPtr<UKeywordList>::share(keywords);
}

int64_t UTextStreamViewer::getLineStart(int32_t line) const
{
    if (line < 0 || line >= countLines())
        return -1;
    return m_lineStarts[size_t(line)];
}

void UTextStreamViewer::updateSize()
{
    const int64_t height64 = int64_t(lineHeight()) * (int64_t(countLines()) + 1);
    int32_t contentWidth = kMinimumWidth;
    int32_t contentHeight = int32_t(std::min<int64_t>(height64, INT32_MAX / 2));
    if (UView* above = parent()) {
        contentWidth = std::max(contentWidth, above->getWidth());
        contentHeight = std::max(contentHeight, above->getHeight());
    }
    const URect& now = getFrame();
    URect wanted(now.left, now.top, now.left + std::max(now.getWidth(), contentWidth), now.top + contentHeight);
    if (UView* above = parent())
        (void)above->setSubviewFrame(this, wanted, false);
    else
        (void)setFrame(wanted, false);
}

void UTextStreamViewer::scrollToLine(int32_t line)
{
    auto* scroll = castTo<UScrollView>(findScrollView());
    if (!scroll)
        return;
    scroll->setHorizontalPosition(0);
    scroll->setVerticalPosition(int32_t(std::min<int64_t>(int64_t(lineHeight()) * std::max(line, 0), INT32_MAX)));
}

int64_t UTextStreamViewer::lineEnd(int32_t line) const
{
    return line + 1 < countLines() ? m_lineStarts[size_t(line) + 1] : m_streamSize;
}

bool UTextStreamViewer::readLineBytes(int32_t line, int64_t limit, std::string& out) const
{
    out.clear();
    if (!m_stream || line < 0 || line >= countLines())
        return false;
    const int64_t start = m_lineStarts[size_t(line)];
    const int64_t count = std::min(lineEnd(line) - start, limit);
    if (count <= 0)
        return true;
    if (m_stream->seek(start, FStream::kSeekSet) != start)
        return false;
    out.resize(size_t(count));
    const int64_t got = m_stream->read(out.data(), count);
    out.resize(size_t(std::max<int64_t>(got, 0)));
    // The text ends at the first break: a line's range holds its own break after the text.
    const size_t stop = out.find_first_of("\r\n");
    if (stop != std::string::npos)
        out.resize(stop);
    return true;
}

bool UTextStreamViewer::findText(const char* text, int32_t fromLine)
{
    if (!m_stream || !text || !*text)
        return false;
    const size_t length = std::strlen(text);
    std::string bytes;
    for (int32_t line = std::max(fromLine, 0); line < countLines(); ++line) {
        const int64_t start = m_lineStarts[size_t(line)];
        const int64_t end = lineEnd(line);
        // Long lines in pieces that overlap by the text's length, so no match falls between two.
        constexpr int64_t piece = 1 << 20;
        bool done = false;
        for (int64_t at = start; at < end && !done; at += piece) {
            const int64_t count = std::min<int64_t>(end - at, piece + int64_t(length));
            if (m_stream->seek(at, FStream::kSeekSet) != at)
                return false;
            bytes.resize(size_t(count));
            const int64_t got = m_stream->read(bytes.data(), count);
            bytes.resize(size_t(std::max<int64_t>(got, 0)));
            const size_t stop = bytes.find_first_of("\r\n");
            if (stop != std::string::npos) {
                bytes.resize(stop);
                done = true;
            }
            if (bytes.find(text, 0, length) != std::string::npos) {
                scrollToLine(line);
                return true;
            }
            if (at + count >= end)
                done = true;
        }
    }
    return false;
}

int32_t UTextStreamViewer::notify(FMessage& message)
{
    if (message.hasName("UpdateSize")) {
        if (isOpenAndShown())
            updateSize();
        return 1;
    }
    return UView::notify(message);
}

void UTextStreamViewer::attached(UView* to)
{
    updateSize();
    UView::attached(to);
}

bool UTextStreamViewer::onMouseDown(platform::Point point)
{
    (void)point;
    return true;
}

void UTextStreamViewer::draw(UDrawPort& port, const platform::Rect& update)
{
    port.setFill(UScheme::defaultScheme().getBrush(textstreamviewer_detail::kBackgroundBrush));
    port.fillRect(update);
    if (!m_stream)
        return;
    const UFont& font = m_font;
    UFont keywordFont(m_font);
    if (m_keywords)
        keywordFont.setColor(m_keywords->getColor());
    port.setFont(font);
    const int32_t h = lineHeight();
    const int32_t first = std::max(update.y / h - 1, 0);
    const int32_t blank = std::max(port.getStringWidth(" "), 1);
    const int32_t x0 = blank * m_margin;
    const int64_t bottom = int64_t(update.y) + update.height;
    int32_t widest = getWidth();
    std::string line;
    for (int32_t i = first; i < countLines(); ++i) {
        const int64_t y64 = int64_t(i + 1) * h;
        if (y64 > bottom + 2 * h || y64 > INT32_MAX)
            break;
        const int32_t y = int32_t(y64);
        if (!readLineBytes(i, kMaxDrawnLineBytes, line))
            break;
        int32_t x = x0;
        bool keywordFontSet = false;
        size_t k = 0;
        while (k < line.size()) {
            const auto byte = uint8_t(line[k]);
            if (byte == ' ' || byte == '\t') {
                x += byte == ' ' ? blank : 4 * blank;
                ++k;
                continue;
            }
            const bool letter = isLetterByte(byte);
            if (!letter && !isTextByte(byte)) {
                ++k;   // other control bytes take no room
                continue;
            }
            // A token: a run of one class, letters or other printable bytes.
            size_t end = k + 1;
            while (end < line.size()) {
                const auto next = uint8_t(line[end]);
                if (next == ' ' || !(isLetterByte(next) ? letter : (!letter && isTextByte(next))))
                    break;
                ++end;
            }
            const std::string_view token(line.data() + k, end - k);
            bool keyword = false;
            if (m_keywords) {
                // Looked up in place: the line is ours to terminate for a moment.
                const char saved = line[end];
                line[end] = 0;
                keyword = m_keywords->contains(line.data() + k);
                line[end] = saved;
            }
            if (keyword != keywordFontSet) {
                port.setFont(keyword ? keywordFont : font);
                keywordFontSet = keyword;
            }
            port.drawString(token, {x, y});
            x += port.getStringWidth(token);
            k = end;
        }
        if (keywordFontSet)
            port.setFont(font);
        widest = std::max(widest, x);
    }
    if (widest > getWidth()) {
        const URect& now = getFrame();
        const URect wider(now.left, now.top, now.left + widest, now.bottom);
        if (UView* above = parent())
            (void)above->setSubviewFrame(this, wider, false);
        else
            (void)setFrame(wider, false);
    }
}

// --- UTextEditController

UTextEditController::UTextEditController(FStream* stream) : m_stream(Orvantide::IPtr<FStream>::share(stream))
{
    (void)m_fileTypes.setOwnership(CmContainer::kOwned);
    (void)m_fileTypes.append(new FFileType(textstreamviewer_detail::textFileType()));
    (void)addBoolValue(this, kOpenFile, "openFile");
    (void)addBoolValue(this, kSaveFile, "saveFile");
}

UTextEditController::~UTextEditController()
{
    removeAllValues();
}

UView* UTextEditController::createView(UIDescriptionNode* description, UView* parent)
{
    (void)parent;
    if (!description || description->getAttribute("name") != "editView")
        return nullptr;
    URect frame;
    if (!textstreamviewer_detail::nodeFrame(*description, frame))
        frame = URect(0, 0, 400, 300);
    auto* viewer = new UTextStreamViewer(URect(0, 0, frame.getWidth(), frame.getHeight()), m_stream.get());
    auto* scroll = new UScrollView(frame, 147, viewer);
    m_viewer = viewer;
    return scroll;
}

void UTextEditController::setStream(FStream* stream)
{
    m_stream = Orvantide::IPtr<FStream>::share(stream);
    if (m_viewer)
        m_viewer->setStream(stream);
    updateTitle(nullptr);
}

void UTextEditController::updateTitle(const char* text)
{
    if (text)
        m_title = text;
    else if (auto* file = castTo<FFileStream>(m_stream.get()))
        m_title = FNPath(file->getPath().c_str(), FPath::kFile).getName().getText();
    else
        m_title = "Untitled";
    if (UController* controller = UController::instance())
        if (UWindow* window = controller->desktop().findWindowByController(this))
            window->setTitle(m_title.c_str());
}

bool UTextEditController::openFile(const std::string& path)
{
    auto stream = Orvantide::IPtr<FFileStream>::adopt(new FFileStream(FFileStream::kModeRead));
    if (!stream->open(path, platform::OpenMode::Read)) {
        m_lastError = platform::errorText(stream->lastError());
        return false;
    }
    setStream(stream.get());
    return true;
}

bool UTextEditController::saveTo(const std::string& path)
{
    m_lastError.clear();
    if (!m_stream) {
        m_lastError = "Nothing to save.";
        return false;
    }
    // A fresh name beside the target: the rename stays within one file system.
    FFileStream out(FFileStream::kModeWrite);
    std::string temporary;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = path + ".saving" + std::to_string(attempt);
        if (out.open(temporary, platform::OpenMode::CreateNew))
            break;
        temporary.clear();
    }
    if (temporary.empty()) {
        m_lastError = platform::errorText(out.lastError());
        return false;
    }
    bool ok = m_stream->seek(0, FStream::kSeekSet) == 0;
    std::vector<char> block(1 << 16);
    while (ok) {
        const int64_t got = m_stream->read(block.data(), int64_t(block.size()));
        if (got <= 0)
            break;
        ok = out.write(block.data(), got) == got;
    }
    ok = ok && m_stream->isValid() && out.sync();
    ok = out.close() && ok;
    if (ok && !platform::renameFile(temporary, path))
        ok = false;
    if (!ok) {
        m_lastError = out.lastError() != 0 ? platform::errorText(out.lastError()) : "The file could not be written.";
        (void)platform::removeFile(temporary);
        return false;
    }
    (void)platform::syncFolder(platform::parentFolder(path));
    return true;
}

int32_t UTextEditController::notify(FMessage& message)
{
    if (message.hasName("Before Open")) {
        updateTitle(nullptr);
        return 1;
    }
    return 0;
}

void UTextEditController::update(CmObject* sender, int32_t message)
{
    (void)message;
    auto* value = castTo<UValue>(sender);
    if (!value || indexOfValue(value) < 0)
        return;
    const int32_t state = value->getValue();
    if (state > 0)
        setIntValue(value->getTag(), 0);   // the buttons act once per press
    if (value->getTag() == kOpenFile && state >= 1) {
        Orvantide::IPtr<FPath> chosen =
            FFileSystem::openFileDialog(translateText("Open File"), m_fileTypes.isEmpty() ? nullptr : &m_fileTypes);
        if (chosen && !openFile(FNPath::systemTextOf(*chosen)))
            runWarningAlert(m_lastError.c_str());
    } else if (value->getTag() == kSaveFile && state > 0 && m_stream) {
        Orvantide::IPtr<FPath> chosen =
            FFileSystem::saveFileDialog(translateText("Save File"), &textstreamviewer_detail::textFileType(), nullptr);
        if (!chosen)
            return;
        const std::string path = FNPath::systemTextOf(*chosen);
        if (saveTo(path))
            updateTitle(path.c_str());
        else
            runWarningAlert(m_lastError.c_str());
    }
}
