#pragma once

#include <cstdint>

#include "foundation/object/cmobject.h"
#include "foundation/object/cmstring.h"

// Splits a text into tokens separated by any of a set of delimiter characters, one token per call
// (font lists, colour lists and other comma-separated fields of the skin reader). Runs of delimiters
// yield no empty tokens inside the text; delimiters at its very end yield one empty token, and the
// call after it an empty token with lastDelimiter 0. Typical use: while getLastDelimiter() != 0, take
// nextToken(",") and skip it when empty. Compared, hashed and ordered by its whole text.
// A plain value; one thread at a time.
class CmTokens : public CmObject {
    CM_DECLARE_CLASS(CmTokens, CmObject)
public:
    CmTokens() : m_lastDelimiter(0) {}
    // A null text is empty. lastDelimiter starts at 10, so that the first call is made.
    explicit CmTokens(const char* text) : m_text(text ? text : "") {}
    // Starts at the beginning of a copy of the text, with the other's token and last delimiter.
    CmTokens(const CmTokens& other);
    CmTokens& operator=(const CmTokens& other);

    // The next token, owned by this object until the next call. Delimiters may change from call to
    // call: the one that ended a token starts the next one unless the next call's set holds it.
    const char* nextToken(const char* delimiters);
    void reset() { m_position = 0; }

    const char* getToken() const { return m_token.getText(); }
    // The delimiter that ended the last token; 0 once the text is used up.
    char getLastDelimiter() const { return m_lastDelimiter; }
    int32_t getPosition() const { return m_position; }
    const char* getText() const { return m_text.getText(); }

    bool isEqual(const CmObject* other) const override;
    int32_t compare(const CmObject* other) const override;
    int32_t hashCode(int32_t n) const override;

private:
    CmString m_text;
    int32_t m_position = 0; // where the next search starts
    CmString m_token;
    char m_lastDelimiter = 10;
};
