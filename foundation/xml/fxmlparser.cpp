#include "foundation/xml/fxmlparser.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "foundation/object/cmarray.h"
#include "foundation/object/fstring.h"
#include "foundation/stream/fstream.h"
#include "foundation/xml/fxmlattribute.h"
#include "foundation/xml/xmlentities.h"

namespace {

constexpr int32_t kEnd = -1; // what nextChar and peekChar answer at the end of the data
constexpr int32_t kChunkSize = 4096;
constexpr int32_t kCommentChunkLimit = 4094;

bool isBlank(int32_t c)
{
    return c == ' ' || c == '\t';
}

bool isLineEnd(int32_t c)
{
    return c == '\r' || c == '\n';
}

bool isAsciiLetter(int32_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isSpace(int32_t c)
{
    return c >= 0 && isXmlSpace(static_cast<uint8_t>(c));
}

} // namespace

FXmlParser::FXmlParser(FStream* stream, bool buffered)
    : m_readSize(buffered ? 2048 : 1)
{
    // Room for one refill plus the longest look-ahead: '<', '/' and an element name that fits a token.
    m_bufferSize = m_readSize + kTokenBufferSize + 8;
    m_buffer = std::make_unique<uint8_t[]>(static_cast<size_t>(m_bufferSize));
    setStream(stream);
}

FXmlParser::~FXmlParser()
{
    setStream(nullptr);
    for (FXmlAttribute* attribute : m_attributePool)
        attribute->releaseReference();
}

void FXmlParser::setStream(FStream* stream)
{
    if (stream)
        stream->addReference();
    if (m_stream)
        m_stream->releaseReference();
    m_stream = stream;
    // Bytes read ahead belong to the old stream.
    m_fillLength = 0;
    m_readPosition = 0;
}

// --- byte access

bool FXmlParser::fill(int32_t count)
{
    if (m_fillLength - m_readPosition >= count)
        return true;
    if (m_stream == nullptr || count > m_bufferSize - 1)
        return false;
    // Move the unread bytes to the front, keeping the last consumed one so that it can be unread.
    const int32_t start = m_readPosition > 0 ? m_readPosition - 1 : 0;
    if (start > 0) {
        std::memmove(m_buffer.get(), m_buffer.get() + start, static_cast<size_t>(m_fillLength - start));
        m_fillLength -= start;
        m_readPosition -= start;
    }
    while (m_fillLength - m_readPosition < count) {
        const int32_t missing = count - (m_fillLength - m_readPosition);
        const int32_t room = m_bufferSize - m_fillLength;
        const int32_t want = std::min(room, std::max(m_readSize, missing));
        const int64_t got = m_stream->read(m_buffer.get() + m_fillLength, want);
        if (got <= 0)
            return false;
        m_fillLength += static_cast<int32_t>(std::min<int64_t>(got, want));
    }
    return true;
}

inline int32_t FXmlParser::nextChar()
{
    if (m_readPosition >= m_fillLength && !fill(1))
        return kEnd;
    return m_buffer[static_cast<size_t>(m_readPosition++)];
}

inline int32_t FXmlParser::peekChar(int32_t offset)
{
    if (m_readPosition + offset >= m_fillLength && !fill(offset + 1))
        return kEnd;
    return m_buffer[static_cast<size_t>(m_readPosition + offset)];
}

inline void FXmlParser::unreadChar()
{
    if (m_readPosition > 0)
        --m_readPosition;
}

void FXmlParser::takeLineBreak(int32_t c)
{
    const int32_t partner = c == '\r' ? '\n' : '\r';
    if (peekChar() == partner)
        ++m_readPosition;
    ++m_lineCount;
}

int64_t FXmlParser::getStreamPosition() const
{
    if (m_stream == nullptr)
        return 0;
    return m_stream->tell() - m_fillLength + m_readPosition;
}

// --- state

const char* FXmlParser::getErrorText() const
{
    switch (m_errorState) {
    case kXmlMalformed: return "Xml data malformed!";
    case kXmlRefused: return "Unexpected tag or invalid attributes!";
    case kXmlUnexpectedEnd: return "Unexpected end of file!";
    case kXmlMissingAttributes: return "Not enough actual attributes in tag!";
    case kXmlUnexpectedTag: return "Unexpected Tag!";
    default: return "";
    }
}

void FXmlParser::getLineText(Orvantide::String& text) const
{
    text.printf("Line %d", m_lineCount + 1);
}

const char* FXmlParser::getCurrentElementName() const
{
    return m_depth > 0 ? m_elements[static_cast<size_t>(m_depth - 1)].c_str() : "";
}

void FXmlParser::pushElement(const char* name)
{
    if (static_cast<size_t>(m_depth) < m_elements.size())
        m_elements[static_cast<size_t>(m_depth)].assign(name);
    else
        m_elements.emplace_back(name);
    ++m_depth;
}

// --- default events

bool FXmlParser::startElement(const char* name, CmContainer& attributes, bool isEmpty, void* context)
{
    (void)name;
    (void)attributes;
    (void)isEmpty;
    (void)context;
    return true;
}

bool FXmlParser::endElement(const char* name, void* context)
{
    (void)name;
    (void)context;
    return true;
}

void FXmlParser::characters(const char* text, int32_t length, void* context)
{
    (void)text;
    (void)length;
    (void)context;
}

void FXmlParser::comment(const char* text, void* context, bool isLast)
{
    (void)text;
    (void)context;
    (void)isLast;
}

// --- tokens

FXmlParser::TokenKind FXmlParser::nextToken(char* buffer, int64_t& size, bool inTag)
{
    const int64_t capacity = size;
    size = 0;
    if (buffer == nullptr || capacity < 4)
        return kTokenError;
    buffer[0] = 0;

    const int32_t c = nextChar();
    if (c == kEnd)
        return kTokenEnd;

    if (!(m_options & kXmlOptionKeepSpaces) && isBlank(c)) {
        while (isBlank(peekChar()))
            ++m_readPosition;
        return kTokenSpaces;
    }
    if (isLineEnd(c)) {
        takeLineBreak(c);
        return kTokenLineBreak;
    }

    if (inTag) {
        if (c == '/' || c == '?') {
            const int32_t next = nextChar();
            if (next == kEnd)
                return kTokenEnd;
            if (next != '>')
                return kTokenError;
            buffer[0] = static_cast<char>(c);
            buffer[1] = '>';
            buffer[2] = 0;
            return c == '/' ? kTokenEmptyTagEnd : kTokenPIEnd;
        }
        if (c == '>') {
            buffer[0] = '>';
            buffer[1] = 0;
            return kTokenTagEnd;
        }
        return readAttributeToken(c, buffer, size = capacity);
    }

    if (c != '<')
        return readTextToken(c, buffer, size = capacity);

    int64_t length = 0;
    auto put = [&](int32_t ch) {
        if (length >= capacity - 1)
            return false;
        buffer[length++] = static_cast<char>(ch);
        buffer[length] = 0;
        return true;
    };
    put('<');

    const int32_t second = peekChar();
    if (second == kEnd)
        return kTokenEnd;
    if (second == '/') {
        for (;;) {
            const int32_t ch = nextChar();
            if (ch == kEnd)
                return kTokenEnd;
            if (isSpace(ch) || !put(ch))
                return kTokenError;
            if (ch == '>')
                return kTokenEndTag;
        }
    }
    if (second == '?') {
        put(nextChar());
        for (;;) {
            const int32_t ch = peekChar();
            if (ch == kEnd)
                return kTokenEnd;
            // A target ends at white space, and also at '?' so that "<?name?>" parses.
            if (isSpace(ch) || ch == '?')
                return kTokenPIStart;
            if (!put(ch))
                return kTokenError;
            ++m_readPosition;
        }
    }
    if (second == '!') {
        put(nextChar());
        const int32_t third = nextChar();
        if (third == kEnd)
            return kTokenEnd;
        int32_t more = 0;
        TokenKind kind = kTokenError;
        if (third == '-') {
            more = 1;
            kind = kTokenCommentStart;
        } else if (third == '[') {
            more = 6;
            kind = kTokenCDataStart;
        } else if (third == 'D' || third == 'd') {
            more = 6;
            kind = kTokenDoctypeStart;
        } else {
            return kTokenError;
        }
        put(third);
        for (int32_t i = 0; i < more; ++i) {
            const int32_t ch = nextChar();
            if (ch == kEnd)
                return kTokenEnd;
            put(ch);
        }
        return kind;
    }
    for (;;) {
        const int32_t ch = peekChar();
        if (ch == kEnd)
            return kTokenEnd;
        if (isSpace(ch) || ch == '/' || ch == '>')
            break;
        if (!put(ch))
            return kTokenError;
        ++m_readPosition;
    }
    return length > 1 ? kTokenStartTag : kTokenError;
}

FXmlParser::TokenKind FXmlParser::readAttributeToken(int32_t first, char* buffer, int64_t& size)
{
    const int64_t capacity = size;
    size = 0;
    int64_t length = 0;
    auto put = [&](int32_t ch) {
        if (length >= capacity - 1)
            return false;
        buffer[length++] = static_cast<char>(ch);
        return true;
    };
    auto finish = [&](TokenKind kind) {
        buffer[std::min(length, capacity - 1)] = 0;
        size = length;
        return kind;
    };

    int32_t ch = first;
    if (!put(ch))
        return finish(kTokenError);
    while (ch != '=') {
        ch = nextChar();
        if (ch == kEnd)
            return finish(kTokenEnd);
        if (!put(ch))
            return finish(kTokenError);
    }
    while (isSpace(peekChar()))
        ++m_readPosition;
    const int32_t quote = nextChar();
    if (quote == kEnd)
        return finish(kTokenEnd);
    if ((quote != '"' && quote != '\'') || !put(quote))
        return finish(kTokenError);
    const bool backslashEscapes = (m_options & kXmlOptionBackslashEscape) != 0;
    int32_t previous = 0;
    for (;;) {
        ch = nextChar();
        if (ch == kEnd)
            return finish(kTokenEnd);
        if (!put(ch))
            return finish(kTokenError);
        if (ch == quote && !(backslashEscapes && previous == '\\'))
            return finish(kTokenAttribute);
        previous = ch;
    }
}

FXmlParser::TokenKind FXmlParser::readTextToken(int32_t first, char* buffer, int64_t& size)
{
    const int64_t capacity = size;
    size = 0;
    int64_t length = 0;
    buffer[length++] = static_cast<char>(first);
    const std::string* innermost = m_depth > 0 ? &m_elements[static_cast<size_t>(m_depth - 1)] : nullptr;

    for (;;) {
        if (length >= capacity - 1)
            break;
        // Copy the run up to the next '<' straight from the read buffer.
        const int32_t available = m_fillLength - m_readPosition;
        if (available > 0) {
            const int32_t n = static_cast<int32_t>(std::min<int64_t>(available, capacity - 1 - length));
            const uint8_t* from = m_buffer.get() + m_readPosition;
            const void* lt = std::memchr(from, '<', static_cast<size_t>(n));
            const int32_t run = lt ? static_cast<int32_t>(static_cast<const uint8_t*>(lt) - from) : n;
            std::memcpy(buffer + length, from, static_cast<size_t>(run));
            length += run;
            m_readPosition += run;
            if (run == n)
                continue;
        }
        const int32_t ch = peekChar();
        if (ch == kEnd) {
            buffer[0] = 0;
            return kTokenEnd; // the text is lost: a document does not end inside text
        }
        if (ch == '<') {
            if (innermost == nullptr)
                break;
            // Only the innermost element's own end tag ends its text.
            if (peekChar(1) == '/') {
                const int32_t nameLength = static_cast<int32_t>(innermost->size());
                bool match = true;
                for (int32_t i = 0; i < nameLength && match; ++i)
                    match = peekChar(2 + i) == static_cast<uint8_t>((*innermost)[static_cast<size_t>(i)]);
                if (match)
                    break;
            }
        }
        buffer[length++] = static_cast<char>(ch);
        ++m_readPosition;
    }
    buffer[length] = 0;
    size = length;
    return kTokenText;
}

// --- document

bool FXmlParser::parse(void* context)
{
    m_errorState = kXmlNoError;
    const int32_t entryDepth = m_depth;
    bool sawElement = false;
    char token[kTokenBufferSize];

    while (m_errorState == kXmlNoError) {
        int64_t size = kTokenBufferSize;
        const TokenKind kind = nextToken(token, size, false);
        switch (kind) {
        case kTokenEnd:
            // The data may not end with elements open, nor before the first element.
            if (m_depth > 0 || (entryDepth == 0 && !sawElement))
                m_errorState = kXmlUnexpectedEnd;
            return m_errorState == kXmlNoError;
        case kTokenStartTag:
            sawElement = true;
            readStartTag(token + 1, context);
            break;
        case kTokenEndTag:
            readEndTag(token, context);
            if (m_errorState != kXmlNoError || ((m_options & kXmlOptionStopAtRootEnd) && m_depth == 0) ||
                m_depth == entryDepth - 1)
                return m_errorState == kXmlNoError;
            break;
        case kTokenText:
            readText(token, static_cast<int32_t>(size), context);
            break;
        case kTokenLineBreak:
        case kTokenSpaces:
            break;
        case kTokenPIStart:
            skipProcessingInstruction();
            break;
        case kTokenCommentStart:
            readComment(context, (m_options & kXmlOptionComments) != 0);
            break;
        case kTokenCDataStart:
            skipCData();
            break;
        case kTokenDoctypeStart:
            skipDoctype();
            break;
        default:
            m_errorState = kXmlMalformed;
            break;
        }
    }
    return m_errorState == kXmlNoError;
}

void FXmlParser::readStartTag(const char* name, void* context)
{
    CmArray attributes(0, 10);
    char token[kTokenBufferSize];
    bool isEmpty = false;
    bool ended = false;
    while (!ended && m_errorState == kXmlNoError) {
        int64_t size = kTokenBufferSize;
        switch (nextToken(token, size, true)) {
        case kTokenAttribute:
            if (!readAttribute(token, attributes))
                m_errorState = kXmlMalformed;
            break;
        case kTokenLineBreak:
        case kTokenSpaces:
            break;
        case kTokenEmptyTagEnd:
            isEmpty = true;
            ended = true;
            break;
        case kTokenTagEnd:
            ended = true;
            break;
        default:
            m_errorState = kXmlMalformed;
            break;
        }
    }
    if (m_errorState == kXmlNoError) {
        if (!isEmpty)
            pushElement(name);
        if (!startElement(name, attributes, isEmpty, context) && m_errorState == kXmlNoError)
            m_errorState = kXmlRefused;
    }
    // The list holds plain pointers; the references go back to the pool.
    const int32_t count = attributes.count();
    for (int32_t i = 0; i < count; ++i)
        m_attributePool.push_back(static_cast<FXmlAttribute*>(attributes.at(i)));
    attributes.removeAll();
}

bool FXmlParser::readAttribute(const char* token, CmContainer& list)
{
    const char* p = token;
    const char* nameStart = p;
    while (*p && *p != '=' && !isSpace(static_cast<uint8_t>(*p)))
        ++p;
    const ptrdiff_t nameLength = p - nameStart;
    if (nameLength == 0 || nameLength > kMaxAttributeNameLength)
        return false;
    while (isSpace(static_cast<uint8_t>(*p)))
        ++p;
    if (*p != '=')
        return false;
    ++p;
    while (isSpace(static_cast<uint8_t>(*p)))
        ++p;
    const char quote = *p;
    if (quote != '"' && quote != '\'')
        return false;
    ++p;
    const char* valueStart = p;
    const bool backslashEscapes = (m_options & kXmlOptionBackslashEscape) != 0;
    while (*p && !(*p == quote && !(backslashEscapes && p > valueStart && p[-1] == '\\')))
        ++p;
    const ptrdiff_t valueLength = p - valueStart;
    if (valueLength > kMaxAttributeValueLength)
        return false;

    char name[kMaxAttributeNameLength + 1];
    char value[kMaxAttributeValueLength + 1];
    std::memcpy(name, nameStart, static_cast<size_t>(nameLength));
    name[nameLength] = 0;
    std::memcpy(value, valueStart, static_cast<size_t>(valueLength));
    value[valueLength] = 0;
    (void)decodeXmlEntities(value);

    FXmlAttribute* attribute = nullptr;
    if (!m_attributePool.empty()) {
        attribute = m_attributePool.back();
        m_attributePool.pop_back();
        attribute->set(name, value);
    } else {
        attribute = new FXmlAttribute(name, value);
    }
    if (!list.add(attribute)) {
        m_attributePool.push_back(attribute);
        return false;
    }
    return true;
}

namespace {

// Compare mode 0 of the string type: case-sensitive unless the program-wide default says otherwise.
bool namesMatch(const char* a, const char* b, size_t n)
{
    if (Orvantide::String::isCaseSensitiveByDefault())
        return std::strncmp(a, b, n) == 0;
    return strncasecmp(a, b, n) == 0;
}

} // namespace

void FXmlParser::readEndTag(const char* token, void* context)
{
    if (m_depth == 0) {
        m_errorState = kXmlMalformed;
        return;
    }
    --m_depth;
    const size_t slot = static_cast<size_t>(m_depth);
    // Take the name out of its slot: an endElement that parses on may reuse the slot.
    std::string name = std::move(m_elements[slot]);
    if (!namesMatch(name.c_str(), token + 2, name.size()))
        m_errorState = kXmlMalformed;
    else if (!endElement(name.c_str(), context) && m_errorState == kXmlNoError)
        m_errorState = kXmlRefused;
    if (m_depth <= static_cast<int32_t>(slot))
        m_elements[slot] = std::move(name); // keeps its storage for the next element
}

void FXmlParser::readText(const char* first, int32_t length, void* context)
{
    characters(first, length, context);
    char chunk[kChunkSize];
    int32_t n = 0;
    while (m_errorState == kXmlNoError) {
        // Runs without '<' come straight from the read buffer.
        const int32_t available = m_fillLength - m_readPosition;
        if (available > 0) {
            const int32_t room = std::min(available, kChunkSize - n);
            const uint8_t* from = m_buffer.get() + m_readPosition;
            const void* lt = std::memchr(from, '<', static_cast<size_t>(room));
            const int32_t run = lt ? static_cast<int32_t>(static_cast<const uint8_t*>(lt) - from) : room;
            std::memcpy(chunk + n, from, static_cast<size_t>(run));
            n += run;
            m_readPosition += run;
            if (n == kChunkSize) {
                characters(chunk, n, context);
                n = 0;
                continue;
            }
            if (run == room)
                continue;
        }
        const int32_t c = nextChar();
        if (c == kEnd) {
            m_errorState = kXmlUnexpectedEnd;
            return;
        }
        if (c == '<') {
            const int32_t next = peekChar();
            if (next == '/' || next == '?' || next == '!' || next == '_' || isAsciiLetter(next)) {
                unreadChar();
                if (n > 0)
                    characters(chunk, n, context);
                characters(chunk, 0, context);
                return;
            }
        }
        chunk[n++] = static_cast<char>(c);
        if (n == kChunkSize) {
            characters(chunk, n, context);
            n = 0;
        }
    }
}

void FXmlParser::readComment(void* context, bool deliverText)
{
    const bool flat = deliverText && (m_options & kXmlOptionFlatComments) != 0;
    char chunk[kChunkSize];
    int32_t n = 0;
    int32_t nesting = 0;
    auto deliver = [&](bool isLast) {
        chunk[n] = 0;
        comment(chunk, context, isLast);
        n = 0;
    };
    for (;;) {
        const int32_t c = nextChar();
        if (c == kEnd) {
            m_errorState = kXmlUnexpectedEnd;
            return;
        }
        if (c == '-' && peekChar(0) == '-' && peekChar(1) == '>') {
            m_readPosition += 2;
            if (nesting == 0) {
                if (n > 0)
                    deliver(true);
                return;
            }
            --nesting;
            continue;
        }
        if (c == '<' && peekChar(0) == '!' && peekChar(1) == '-' && peekChar(2) == '-') {
            m_readPosition += 3;
            if (flat) {
                if (n > 0)
                    deliver(true);
            } else {
                ++nesting;
            }
            continue;
        }
        if (isLineEnd(c))
            takeLineBreak(c);
        if (!deliverText)
            continue;
        chunk[n++] = static_cast<char>(c);
        if (n == kCommentChunkLimit)
            deliver(false);
    }
}

void FXmlParser::skipCData()
{
    for (;;) {
        const int32_t c = nextChar();
        if (c == kEnd) {
            m_errorState = kXmlUnexpectedEnd;
            return;
        }
        if (c == ']' && peekChar(0) == ']' && peekChar(1) == '>') {
            m_readPosition += 2;
            return;
        }
        if (isLineEnd(c))
            takeLineBreak(c);
    }
}

void FXmlParser::skipDoctype()
{
    bool inQuotes = false;
    bool inSubset = false;
    for (;;) {
        const int32_t c = nextChar();
        if (c == kEnd) {
            m_errorState = kXmlUnexpectedEnd;
            return;
        }
        if (isLineEnd(c)) {
            takeLineBreak(c);
        } else if (c == '"') {
            inQuotes = !inQuotes;
        } else if (!inQuotes && c == '[') {
            inSubset = true;
        } else if (!inQuotes && c == ']') {
            inSubset = false;
        } else if (!inQuotes && !inSubset && c == '>') {
            return;
        }
    }
}

void FXmlParser::skipProcessingInstruction()
{
    char token[kTokenBufferSize];
    for (;;) {
        int64_t size = kTokenBufferSize;
        switch (nextToken(token, size, true)) {
        case kTokenAttribute:
        case kTokenSpaces:
        case kTokenLineBreak:
            break;
        case kTokenPIEnd:
            return;
        default:
            m_errorState = kXmlMalformed;
            return;
        }
    }
}
