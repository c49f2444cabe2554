#include "foundation/text/ftranslationparser.h"

#include <algorithm>
#include <cstring>

#include "foundation/text/fbytebuffer.h"
#include "foundation/text/ftranslationtable.h"
#include "platform/ascii.h"

namespace {

bool isNameStart(char c)
{
    return platform::asciiIsAlnum(c) || c == '_' || c == ':' || static_cast<uint8_t>(c) >= 128;
}

bool isNameChar(char c)
{
    return isNameStart(c) || c == '-' || c == '.';
}

} // namespace

FTranslationParser::FTranslationParser(FTranslationTable* table, const char* begin, const char* end,
                                       bool mayDeclareLanguages)
    : m_table(table), m_begin(begin), m_end(begin ? end : begin), m_position(begin),
      m_mayDeclareLanguages(mayDeclareLanguages)
{
    if (m_end < m_begin)
        m_end = m_begin;
}

bool FTranslationParser::isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool FTranslationParser::fail(const char* message)
{
    m_errorPosition = m_position;
    m_errorMessage = message;
    return false;
}

bool FTranslationParser::startsWith(const char* text) const
{
    const size_t n = std::strlen(text);
    return static_cast<size_t>(m_end - m_position) >= n && std::memcmp(m_position, text, n) == 0;
}

bool FTranslationParser::parse()
{
    m_position = m_begin;
    m_errorPosition = nullptr;
    m_errorMessage.clear();
    for (;;) {
        if (!m_rawText) {
            // White space before a tag (or the end) is layout; before anything else it is text.
            const char* run = m_position;
            while (!atEnd() && isSpace(*m_position))
                ++m_position;
            if (!atEnd() && *m_position != '<')
                m_position = run;
        }
        if (atEnd())
            return m_depth == 0 || fail("");
        bool ok;
        if (*m_position != '<')
            ok = parseText();
        else if (startsWith("<!--"))
            ok = skipMarkup("<!--", "-->", "Non closed comment", "Too long comment");
        else if (startsWith("<!"))
            ok = fail("Non supported '<!' tag");
        else if (startsWith("<?"))
            ok = skipMarkup("<?", "?>", "Non closed processing instruction ( '<? ... ?>')",
                            "Too long processing instruction");
        else if (startsWith("</"))
            ok = parseEndTag();
        else
            ok = parseStartTag();
        if (!ok)
            return false;
    }
}

bool FTranslationParser::skipMarkup(const char* opener, const char* closer, const char* unclosed,
                                    const char* tooLong)
{
    m_position += std::strlen(opener);
    for (uint32_t used = 1;; ++used, ++m_position) {
        if (atEnd())
            return fail(unclosed);
        if (startsWith(closer)) {
            m_position += std::strlen(closer);
            return true;
        }
        if (used >= kTokenSize)
            return fail(tooLong);
    }
}

bool FTranslationParser::readName(std::string& name, uint32_t& used)
{
    name.clear();
    if (!isNameStart(current()))
        return fail("Name is not legal");
    while (!atEnd() && isNameChar(*m_position)) {
        // The name and its terminator must fit beside what the tag holds already.
        if (used + name.size() + 1 >= kTokenSize)
            return fail("Name too long");
        name.push_back(*m_position++);
    }
    used += static_cast<uint32_t>(name.size()) + 1;
    return true;
}

bool FTranslationParser::readAttributeValue(std::string& value, uint32_t& used)
{
    static constexpr const char* kInvalid = "Attribute value invalid (or too long)";
    value.clear();
    if (current() != '"')
        return fail(kInvalid);
    ++m_position;
    for (;;) {
        if (atEnd() || used + value.size() + 1 >= kTokenSize)
            return fail(kInvalid);
        char c = *m_position++;
        if (c == '"')
            break;
        if (c == '\\' && !atEnd()) {
            const char next = *m_position;
            if (next == '"' || next == '<' || next == '\\')
                c = next, ++m_position;
            else if (next == 'n')
                c = '\n', ++m_position;
            else if (next == 't')
                c = '\t', ++m_position;
        }
        value.push_back(c);
    }
    used += static_cast<uint32_t>(value.size()) + 1;
    return true;
}

bool FTranslationParser::parseEndTag()
{
    m_position += 2;
    std::string name;
    uint32_t used = 0;
    if (!readName(name, used))
        return false;
    if (m_depth == 0 || name != m_open[m_depth - 1])
        return fail("Non expected end tag");
    while (!atEnd() && isSpace(*m_position))
        ++m_position;
    if (current() != '>')
        return fail("syntax error at end tag");
    ++m_position;
    endElement();
    return true;
}

bool FTranslationParser::parseStartTag()
{
    ++m_position;
    std::string name;
    uint32_t used = 0;
    if (!readName(name, used))
        return false;
    Attribute attributes[kMaxAttributes];
    int32_t count = 0;
    bool empty = false;
    for (;;) {
        while (!atEnd() && isSpace(*m_position))
            ++m_position;
        if (current() == '>') {
            ++m_position;
            break;
        }
        if (startsWith("/>")) {
            m_position += 2;
            empty = true;
            break;
        }
        if (count == kMaxAttributes)
            return fail("Too many attribute/value pairs");
        Attribute& attribute = attributes[count];
        if (!readName(attribute.name, used))
            return false;
        while (!atEnd() && isSpace(*m_position))
            ++m_position;
        if (current() != '=')
            return fail("Attribute field not valid");
        ++m_position;
        while (!atEnd() && isSpace(*m_position))
            ++m_position;
        if (!readAttributeValue(attribute.value, used))
            return false;
        ++count;
    }
    if (!startElement(name, attributes, count))
        return false;
    if (empty)
        endElement();
    return true;
}

bool FTranslationParser::parseText()
{
    // Japanese texts hold double-byte characters whose second byte may be a backslash.
    const bool escapes = !(m_hasLanguage && platform::asciiCompareIgnoreCase(m_language.c_str(), "jp") == 0);
    std::string text;
    while (!atEnd() && *m_position != '<') {
        if (text.size() + 1 >= kTokenSize)
            return fail("Too long text");
        char c = *m_position++;
        if (c == '\\' && escapes && !atEnd()) {
            const char next = *m_position;
            if (next == '"' || next == '<' || next == '\\')
                c = next, ++m_position;
            else if (next == 'n')
                c = '\n', ++m_position;
            else if (next == 't')
                c = '\t', ++m_position;
        }
        text.push_back(c);
    }
    return handleText(text);
}

bool FTranslationParser::startElement(const std::string& name, const Attribute* attributes, int32_t count)
{
    if (m_depth == 0) {
        if (count > 0)
            return fail("This tag doesn't support attributes (or unknown tag)!");
        if (name == "LanguageTable")
            m_inLanguageTable = true;
        else if (name == "StringTable")
            m_inStringTable = true;
        else
            return fail("This tag is not supported in that context!");
    } else if (m_inLanguageTable) {
        if (m_hasLanguage || name != "language")
            return fail("This tag is not supported in that context!");
        if (count != 1)
            return fail("The language tag requires a single key/value pair!");
        if (attributes[0].name != "key")
            return fail("This tag doesnt support this attribute name!");
        m_language = attributes[0].value;
        m_hasLanguage = true;
    } else if (!m_hasKey) {
        if (name != "String")
            return fail("You must set the string key first!");
        if (count != 1)
            return fail("The string tag requires a single 'key' attribute with value!");
        if (attributes[0].name != "Key")
            return fail("The string tag doesn't support this attribute name!");
        m_key = attributes[0].value;
        m_hasKey = true;
    } else {
        if (name == "String")
            return fail("The string key is already set!");
        if (m_hasLanguage)
            return fail("You haven't finished the previous translation!");
        if (count > 0)
            return fail("Attribute/value pairs are not supported in that context!");
        m_language = name;
        m_hasLanguage = true;
        m_rawText = true;
    }
    m_open[m_depth++] = name;
    return true;
}

void FTranslationParser::endElement()
{
    --m_depth;
    if (m_depth == 0) {
        m_inLanguageTable = false;
        m_inStringTable = false;
    } else if (m_depth == 1 && m_inStringTable) {
        m_hasKey = false;
    } else {
        // A "language" element, or a translation inside a "String".
        m_hasLanguage = false;
        m_rawText = false;
    }
}

bool FTranslationParser::handleText(const std::string& text)
{
    if (m_depth == 0)
        return fail("The context is not valid for raw text yet!");
    if (m_inLanguageTable) {
        if (!m_hasLanguage)
            return fail("The language code is not set! Can't read a language name yet!");
        if (m_table && m_mayDeclareLanguages)
            m_table->declareLanguage(m_language.c_str(), text.c_str());
        return true;
    }
    if (!m_hasKey)
        return fail("The key is not set!");
    if (!m_hasLanguage)
        return fail("The language is not set!");
    if (m_table)
        m_table->addTranslation(m_key.c_str(), m_language.c_str(), text.c_str());
    return true;
}

bool FTranslationParser::writeErrorReport(FByteBuffer& report) const
{
    const char* error = std::clamp(m_errorPosition ? m_errorPosition : m_position, m_begin, m_end);
    const auto lineStart = [this](const char* p) {
        while (p > m_begin && p[-1] != '\n')
            --p;
        return p;
    };
    // At least two lines back, further while that shows less than 30 bytes, never past 300.
    const char* start = lineStart(error);
    for (int32_t steps = 0; start > m_begin && (steps < 2 || error - start < 30) && error - start < 300; ++steps)
        start = lineStart(start - 1);
    const uint32_t after = static_cast<uint32_t>(std::min<ptrdiff_t>(200, m_end - error));
    static constexpr char kMarker[] = "  <====== HERE ======  ";
    const uint8_t zero = 0;
    // An empty message appends nothing, which an empty buffer refuses: make room first.
    const uint64_t needed = static_cast<uint64_t>(report.getLength()) + m_errorMessage.size() + 2 +
                            static_cast<uint64_t>(error - start) + sizeof kMarker + after;
    if (needed > UINT32_MAX || !report.reserve(static_cast<uint32_t>(needed)))
        return false;
    return report.appendText(m_errorMessage.c_str()) && report.appendText("\n\n") &&
           (error == start || report.append(start, static_cast<uint32_t>(error - start))) &&
           report.appendText(kMarker) && (after == 0 || report.append(error, after)) && report.append(&zero, 1);
}

const char* checkTranslation(const char* document, uint32_t length, FByteBuffer& report)
{
    FTranslationParser parser(nullptr, document, document ? document + length : nullptr, true);
    if (parser.parse())
        return nullptr;
    (void)parser.writeErrorReport(report);
    return parser.getErrorPosition();
}
