#pragma once

#include <cstdint>

#include "foundation/object/cmobject.h"
#include "foundation/object/fstring.h"

// A wildcard pattern for names (no regular expressions despite the name): '*' stands for any run of
// characters, '?' for at most one character, and a backslash makes the next character literal; a
// backslash at the very end matches nothing. A pattern holding "**" (first star unescaped) is no
// pattern at all: the name must equal it as a whole.
//
// One quirk is kept because stored filters rely on it: a '*' met when the name is used up matches
// only when it is the pattern's last character ("a*?" does not match "a").
//
// Matching takes time proportional to name length times pattern length, whatever the pattern.
// Persistent (pattern and case rule). A value owned by its user; one thread at a time.
class CmRegularExpression : public CmObject {
    CM_DECLARE_CLASS(CmRegularExpression, CmObject)
public:
    CmRegularExpression() = default;
    CmRegularExpression(const char* pattern, bool caseSensitive);
    CmRegularExpression(const CmRegularExpression& other);
    CmRegularExpression& operator=(const CmRegularExpression& other);
    ~CmRegularExpression() override = default;

    const Orvantide::String& getPattern() const { return m_pattern; }
    void setPattern(const char* pattern) { m_pattern = pattern; }
    bool isCaseSensitive() const { return m_caseSensitive; }
    // Case-insensitive matching folds both sides with the code page's lower-case rules.
    void setCaseSensitive(bool caseSensitive) { m_caseSensitive = caseSensitive; }

    bool matches(const char* name) const;

    // Binary form: the pattern (String form), then the case flag as a 16-bit word.
    bool writeObject(FObjectArchiveBase& archive) override;
    bool readObject(FObjectArchiveBase& archive) override;

private:
    Orvantide::String m_pattern;
    bool m_caseSensitive = true;
};
