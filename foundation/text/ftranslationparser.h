#pragma once

#include <cstdint>
#include <string>

class FByteBuffer;
class FTranslationTable;

// Reads one translation document: a small XML-like format of its own ("LanguageTable" with
// "language" elements, "StringTable" with "String" elements holding one element per language code).
// Everything added before an error stays in the table. Never reads outside [begin, end).
// One parser per document, on one thread.
class FTranslationParser {
public:
    static constexpr uint32_t kTokenSize = 32768; // names, texts, comments; the names and values of one tag
    static constexpr int32_t kMaxAttributes = 8;

    // A null table only checks the document.
    FTranslationParser(FTranslationTable* table, const char* begin, const char* end, bool mayDeclareLanguages);

    // True when the whole document was read.
    bool parse();

    const char* getErrorPosition() const { return m_errorPosition; }
    const std::string& getErrorMessage() const { return m_errorMessage; }
    // The message, two line feeds, the document from the start of an earlier line up to the error,
    // "  <====== HERE ======  ", at most 200 further bytes, and a terminating zero.
    bool writeErrorReport(FByteBuffer& report) const;

private:
    struct Attribute {
        std::string name;
        std::string value;
    };

    bool fail(const char* message);
    bool atEnd() const { return m_position >= m_end; }
    char current() const { return atEnd() ? 0 : *m_position; }
    bool startsWith(const char* text) const;
    static bool isSpace(char c);

    // Skips from the opener, at the current position, past the closer.
    bool skipMarkup(const char* opener, const char* closer, const char* unclosed, const char* tooLong);
    bool parseEndTag();
    bool parseStartTag();
    bool parseText();
    bool readName(std::string& name, uint32_t& used);
    bool readAttributeValue(std::string& value, uint32_t& used);

    bool startElement(const std::string& name, const Attribute* attributes, int32_t count);
    void endElement();
    bool handleText(const std::string& text);

    FTranslationTable* m_table;
    const char* m_begin;
    const char* m_end;
    const char* m_position;
    bool m_mayDeclareLanguages;

    // Context: open elements, outermost first (at most three deep), and what they mean.
    std::string m_open[3];
    int32_t m_depth = 0;
    bool m_inLanguageTable = false;
    bool m_inStringTable = false;
    bool m_rawText = false; // inside a translation: white space is text
    std::string m_language;  // code of the open "language" or translation element
    bool m_hasLanguage = false;
    std::string m_key;       // key of the open "String"
    bool m_hasKey = false;

    const char* m_errorPosition = nullptr;
    std::string m_errorMessage;
};

// Parses a document without a table (languages allowed). Null when it parses; otherwise the error's
// position in the document, with the error report written into the buffer.
const char* checkTranslation(const char* document, uint32_t length, FByteBuffer& report);
