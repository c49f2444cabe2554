#include "foundation/text/cmtokens.h"

#include <cstring>

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(CmTokens, 0)

CmTokens::CmTokens(const CmTokens& other)
    : CmObject(other), m_text(other.m_text.getText()), m_token(other.m_token.getText()),
      m_lastDelimiter(other.m_lastDelimiter)
{
}

CmTokens& CmTokens::operator=(const CmTokens& other)
{
    if (this != &other) {
        m_text.assign(other.m_text.getText());
        m_position = 0;
        m_token.assign(other.m_token.getText());
        m_lastDelimiter = other.m_lastDelimiter;
    }
    return *this;
}

const char* CmTokens::nextToken(const char* delimiters)
{
    const char* set = delimiters ? delimiters : "";
    const char* text = m_text.getText();
    const int32_t length = m_text.length();
    if (m_position >= length) {
        m_token.assign("");
        m_lastDelimiter = 0;
        return m_token.getText();
    }
    m_position += static_cast<int32_t>(std::strspn(text + m_position, set));
    if (m_position >= length) {
        m_token.assign("");
        return m_token.getText();
    }
    const int32_t start = m_position;
    m_position += static_cast<int32_t>(std::strcspn(text + start, set));
    m_lastDelimiter = text[m_position]; // the terminator at the end
    m_token.assign(text + start, m_position - start);
    return m_token.getText();
}

bool CmTokens::isEqual(const CmObject* other) const
{
    if (const auto* tokens = castTo<CmTokens>(const_cast<CmObject*>(other)))
        return m_text.isEqual(&tokens->m_text);
    return CmObject::isEqual(other);
}

int32_t CmTokens::compare(const CmObject* other) const
{
    if (const auto* tokens = castTo<CmTokens>(const_cast<CmObject*>(other)))
        return m_text.compare(&tokens->m_text);
    return CmObject::compare(other);
}

int32_t CmTokens::hashCode(int32_t n) const
{
    return m_text.hashCode(n);
}
