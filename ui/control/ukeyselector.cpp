#include "ui/control/ukeyselector.h"

#include <cctype>

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(UKeySelector, 0)

namespace ukeyselector_detail {

bool beginsWith(const char* text, const std::string& prefix)
{
    if (!text)
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (text[i] == 0)
            return false;
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    }
    return true;
}

bool sameLetterRepeated(const std::string& prefix)
{
    if (prefix.size() < 2)
        return false;
    for (char c : prefix)
        if (std::tolower(static_cast<unsigned char>(c)) != std::tolower(static_cast<unsigned char>(prefix[0])))
            return false;
    return true;
}

} // namespace ukeyselector_detail

bool UKeySelector::keyDown(const UKey& key, int64_t nowMs)
{
    using namespace ukeyselector_detail;
    if (!m_source || key.character < 0x20 || key.character == 0x7f || (key.modifiers & (UKey::kCtrl | UKey::kAlt)))
        return false;
    if (nowMs - m_lastKey > kPauseMs || nowMs < m_lastKey)
        m_prefix.clear();
    if (m_prefix.empty() && key.character == ' ')
        return false;
    m_lastKey = nowMs;
    m_prefix.push_back(static_cast<char>(key.character));

    int32_t start = 0;
    const char* text = m_source->currentItemText(start);
    if (!text && start < 0) {
        m_prefix.clear();
        return false;
    }
    // A repeated letter steps on from the current item; a growing prefix may stay on it.
    const bool stepOn = m_prefix.size() == 1 || sameLetterRepeated(m_prefix);
    const std::string wanted = sameLetterRepeated(m_prefix) ? m_prefix.substr(0, 1) : m_prefix;
    if (!stepOn && beginsWith(text, wanted))
        return true;
    const std::string startText = text ? text : "";
    int32_t index = start;
    for (;;) {
        const int32_t before = index;
        text = m_source->nextItemText(index);
        if (index == before || index == start)
            break; // round once, or a source that cannot step
        if (beginsWith(text, wanted)) {
            m_source->selectItem(index);
            return true;
        }
    }
    if (beginsWith(startText.c_str(), wanted))
        m_source->selectItem(start);
    return true;
}
