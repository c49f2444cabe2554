#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CmContainer;
class FStream;
namespace Orvantide {
class String;
}
class FXmlAttribute;

// The program's own streaming XML reader. Bytes come from an FStream; a subclass receives the
// document through startElement, endElement, characters and comment. Lenient by design: the text of
// an element runs up to that element's own end tag (child tags inside it are text), entity names come
// from xmlEntityTable, nothing is validated. Everything it holds is bounded: tokens fit a 4096-byte
// buffer, attribute names stay below 48 bytes and values below 2048, whatever the input claims.
//
// startElement may call parse again to read the element's content in a context of its own; that
// inner parse returns after the element's end tag.
//
// Not a CmObject. One thread at a time; one document (or one sequence of parse calls on a stream).
class FXmlParser {
public:
    enum Options : int32_t {
        kXmlOptionComments = 1,         // deliver comments to `comment` instead of skipping them
        kXmlOptionBackslashEscape = 2,  // \" and \' do not end an attribute value
        kXmlOptionFlatComments = 4,     // an inner <!-- ends the current comment (no nesting)
        kXmlOptionKeepSpaces = 8,       // blanks are not split off; only tags without blanks parse
        kXmlOptionStopAtRootEnd = 16,   // stop after the end tag that closes the outermost element
    };

    enum ErrorState : int32_t {
        kXmlNoError = 0,
        kXmlMalformed = 1,          // "Xml data malformed!"
        kXmlRefused = 2,            // "Unexpected tag or invalid attributes!"
        kXmlUnexpectedEnd = 3,      // "Unexpected end of file!"
        kXmlMissingAttributes = 4,  // "Not enough actual attributes in tag!" (subclasses)
        kXmlUnexpectedTag = 5,      // "Unexpected Tag!" (subclasses)
    };

    // What nextToken answers.
    enum TokenKind : int32_t {
        kTokenEnd = 0,           // end of data, also inside a token
        kTokenError = 1,         // syntax error, or the token does not fit the buffer
        kTokenStartTag = 2,      // '<' and the name
        kTokenEndTag = 3,        // '</name>'
        kTokenEmptyTagEnd = 4,   // '/>'
        kTokenAttribute = 5,     // name, '=', the quoted value with its quotes
        kTokenTagEnd = 6,        // '>'
        kTokenText = 7,          // text outside tags; its length through the size argument
        kTokenLineBreak = 8,     // CR, LF, CR LF or LF CR
        kTokenSpaces = 9,        // spaces and tabs (not with kXmlOptionKeepSpaces)
        kTokenPIStart = 10,      // '<?' and the target
        kTokenPIEnd = 11,        // '?>'
        kTokenCommentStart = 12, // '<!--'
        kTokenCDataStart = 14,   // '<![CDATA['
        kTokenDoctypeStart = 16, // '<!DOCTYPE'
    };

    static constexpr int32_t kTokenBufferSize = 4096;
    static constexpr int32_t kMaxAttributeNameLength = 47;
    static constexpr int32_t kMaxAttributeValueLength = 2047;

    // The parser holds a reference on the stream, which may be null and set later. Buffered reads
    // 2048 bytes at a time; unbuffered reads no further ahead than it must look.
    explicit FXmlParser(FStream* stream = nullptr, bool buffered = true);
    virtual ~FXmlParser();

    FXmlParser(const FXmlParser&) = delete;
    FXmlParser& operator=(const FXmlParser&) = delete;

    void setStream(FStream* stream);
    FStream* getStream() const { return m_stream; }

    int32_t getOptions() const { return m_options; }
    void setOptions(int32_t options) { m_options = options; }

    // Parses from the stream's current position; the context goes unchanged to every event. True
    // when no error state was set. The data ending while elements are still open (or before any
    // element) is an error.
    [[nodiscard]] bool parse(void* context);

    int32_t getErrorState() const { return m_errorState; }
    void setErrorState(int32_t state) { m_errorState = state; }
    // The text of the error state; empty for none.
    const char* getErrorText() const;
    // "Line %d", one-based. Line ends inside text and attribute values are not counted.
    void getLineText(Orvantide::String& text) const;
    int32_t getLineCount() const { return m_lineCount; }
    // The innermost open element's name, or "" when none is open.
    const char* getCurrentElementName() const;
    int32_t getOpenElementCount() const { return m_depth; }
    // Position of the next unconsumed byte in the stream.
    int64_t getStreamPosition() const;

protected:
    // `attributes` holds FXmlAttribute objects, valid until the call returns. An empty element
    // ('<name/>') gets no endElement. Answering false stops the parse with kXmlRefused.
    virtual bool startElement(const char* name, CmContainer& attributes, bool isEmpty, void* context);
    virtual bool endElement(const char* name, void* context);
    // Text in pieces; a call with length 0 marks the end of a text.
    virtual void characters(const char* text, int32_t length, void* context);
    // NUL-terminated pieces of a comment; isLast marks its final piece.
    virtual void comment(const char* text, void* context, bool isLast);

    // The next token into `buffer` (NUL-terminated); `size` gives the buffer's capacity and returns
    // a text token's length.
    TokenKind nextToken(char* buffer, int64_t& size, bool inTag);

private:
    int32_t nextChar();
    // The byte `offset` places after the read position without consuming it; 0 at end of data.
    int32_t peekChar(int32_t offset = 0);
    void unreadChar();
    // Makes `count` unread bytes available when the stream has them; false when it has fewer.
    bool fill(int32_t count);
    // Counts the line; a CR LF or LF CR pair is one break.
    void takeLineBreak(int32_t c);

    TokenKind readTextToken(int32_t first, char* buffer, int64_t& size);
    TokenKind readAttributeToken(int32_t first, char* buffer, int64_t& size);
    void readStartTag(const char* name, void* context);
    bool readAttribute(const char* token, CmContainer& list);
    void readEndTag(const char* token, void* context);
    void readText(const char* first, int32_t length, void* context);
    // Without delivery the text is only skipped, and nested openers always nest.
    void readComment(void* context, bool deliverText);
    void skipCData();
    void skipDoctype();
    void skipProcessingInstruction();

    void pushElement(const char* name);
    void popElement() { --m_depth; }

    FStream* m_stream = nullptr;
    int32_t m_lineCount = 0;
    int32_t m_readPosition = 0;
    int32_t m_errorState = kXmlNoError;
    std::unique_ptr<uint8_t[]> m_buffer;
    int32_t m_bufferSize = 0;     // bytes of storage, room for a refill plus a token's look-ahead
    int32_t m_readSize = 0;       // bytes asked of the stream per refill
    int32_t m_fillLength = 0;     // valid bytes in the buffer
    // Open element names; entries above m_depth keep their storage for reuse.
    std::vector<std::string> m_elements;
    int32_t m_depth = 0;
    std::vector<FXmlAttribute*> m_attributePool; // owned, one reference each
    int32_t m_options = 0;
};
