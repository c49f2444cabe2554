#include "files/ui/cmregularexpression.h"

#include <cstring>
#include <vector>

#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/stream/fstream.h"
#include "foundation/archive/fpersistentclasses.h"

CM_REGISTER_CLASS(CmRegularExpression, 0)
CM_REGISTER_PERSISTENT(CmRegularExpression)

namespace {

enum class TokenKind : uint8_t { Star, Question, Literal };

struct Token {
    TokenKind kind;
    char c;
};

bool hasUnescapedDoubleStar(const char* p)
{
    for (size_t i = 0; p[i] != 0; ++i) {
        if (p[i] == '*' && p[i + 1] == '*' && (i == 0 || p[i - 1] != '\\'))
            return true;
    }
    return false;
}

// Lays out scratch rows on the stack for ordinary names, on the heap for long ones.
class Rows {
public:
    explicit Rows(size_t width)
    {
        if (width * 2 <= sizeof(m_local)) {
            m_rows = m_local;
        } else {
            m_heap.resize(width * 2);
            m_rows = m_heap.data();
        }
        m_width = width;
    }
    uint8_t* row(int index) { return m_rows + static_cast<size_t>(index) * m_width; }

private:
    uint8_t m_local[1024];
    std::vector<uint8_t> m_heap;
    uint8_t* m_rows = nullptr;
    size_t m_width = 0;
};

} // namespace

CmRegularExpression::CmRegularExpression(const char* pattern, bool caseSensitive)
    : m_pattern(pattern), m_caseSensitive(caseSensitive)
{
}

CmRegularExpression::CmRegularExpression(const CmRegularExpression& other)
    : CmObject(other), m_pattern(other.m_pattern), m_caseSensitive(other.m_caseSensitive)
{
}

CmRegularExpression& CmRegularExpression::operator=(const CmRegularExpression& other)
{
    m_pattern = other.m_pattern;
    m_caseSensitive = other.m_caseSensitive;
    return *this;
}

bool CmRegularExpression::matches(const char* name) const
{
    if (name == nullptr)
        name = "";
    const char* pattern = m_pattern.getText();
    if (hasUnescapedDoubleStar(pattern)) {
        const Orvantide::String text(name);
        const int32_t mode = m_caseSensitive ? Orvantide::kCompareByDefault : Orvantide::kCompareIgnoreCase;
        return text.compareString(m_pattern, mode) == 0;
    }

    std::vector<Token> tokens;
    tokens.reserve(static_cast<size_t>(m_pattern.length()));
    for (const char* p = pattern; *p; ++p) {
        if (*p == '*') {
            tokens.push_back({TokenKind::Star, 0});
        } else if (*p == '?') {
            tokens.push_back({TokenKind::Question, 0});
        } else {
            if (*p == '\\') {
                if (p[1] == 0)
                    return false; // a final backslash escapes nothing and matches nothing
                ++p;
            }
            const char c = m_caseSensitive ? *p : Orvantide::String::toLowerChar(*p);
            tokens.push_back({TokenKind::Literal, c});
        }
    }

    // matched[i] of the row for token q: the tokens from q on match the name from i on. Rows are
    // built from the pattern's end backwards, so every (position, token) pair is decided once.
    const size_t n = std::strlen(name);
    const size_t tokenCount = tokens.size();
    Rows rows(n + 1);
    uint8_t* next = rows.row(0);
    uint8_t* current = rows.row(1);
    std::memset(next, 0, n + 1);
    next[n] = 1;
    for (size_t q = tokenCount; q-- > 0;) {
        const Token& token = tokens[q];
        switch (token.kind) {
        case TokenKind::Star: {
            // A star met at the end of the name matches only as the pattern's last character.
            current[n] = q + 1 == tokenCount ? 1 : 0;
            uint8_t any = next[n];
            for (size_t i = n; i-- > 0;) {
                any = static_cast<uint8_t>(any | next[i]);
                current[i] = any;
            }
            break;
        }
        case TokenKind::Question:
            current[n] = next[n];
            for (size_t i = 0; i < n; ++i)
                current[i] = static_cast<uint8_t>(next[i] | next[i + 1]);
            break;
        case TokenKind::Literal:
            current[n] = 0;
            for (size_t i = 0; i < n; ++i) {
                const char c = m_caseSensitive ? name[i] : Orvantide::String::toLowerChar(name[i]);
                current[i] = c == token.c ? next[i + 1] : 0;
            }
            break;
        }
        uint8_t* swap = next;
        next = current;
        current = swap;
    }
    return next[0] != 0;
}

bool CmRegularExpression::writeObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    return stream != nullptr && m_pattern.writeToStream(*stream) && stream->writeInt16(m_caseSensitive ? 1 : 0);
}

bool CmRegularExpression::readObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    if (stream == nullptr)
        return false;
    Orvantide::String pattern;
    if (!pattern.readFromStream(*stream))
        return false;
    int16_t flag = 1;
    if (!stream->readInt16(flag))
        return false;
    m_pattern = pattern;
    m_caseSensitive = flag != 0;
    return true;
}
