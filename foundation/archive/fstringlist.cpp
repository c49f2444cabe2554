#include "foundation/archive/fstringlist.h"

#include <cstring>

#include "foundation/object/cmclassinfo.h"
#include "foundation/object/fstring.h"

CM_CLASS_WITHOUT_RECORD(FStringList)

namespace {

std::unique_ptr<char[]> copyText(const char* text, size_t count)
{
    auto copy = std::make_unique<char[]>(count + 1);
    std::memcpy(copy.get(), text, count);
    copy[count] = 0;
    return copy;
}

} // namespace

FStringList::FStringList(const FStringList& other) : FAttrList(other), m_ownsTexts(other.m_ownsTexts)
{
    m_texts.reserve(other.m_texts.size());
    for (const char* text : other.m_texts) {
        if (m_ownsTexts) {
            m_owned.push_back(copyText(text, std::strlen(text)));
            m_texts.push_back(m_owned.back().get());
        } else {
            m_texts.push_back(text);
        }
    }
}

bool FStringList::append(const char* text)
{
    if (!text)
        return false;
    if (!m_ownsTexts) {
        m_texts.push_back(text);
        return true;
    }
    return appendCopy(text, static_cast<int32_t>(std::strlen(text)));
}

bool FStringList::appendCopy(const char* text, int32_t count)
{
    if (!m_ownsTexts || count < 0 || (!text && count > 0))
        return false;
    m_owned.push_back(copyText(count > 0 ? text : "", static_cast<size_t>(count)));
    m_texts.push_back(m_owned.back().get());
    return true;
}

bool FStringList::next(Orvantide::String& text)
{
    const char* element = next();
    if (!element)
        return false;
    text.assign(element);
    return true;
}

const char* FStringList::next()
{
    const int32_t index = takeNextIndex();
    return index < 0 ? nullptr : m_texts[static_cast<size_t>(index)];
}

const char* FStringList::at(int32_t index) const
{
    if (index < 0 || index >= getCount())
        return nullptr;
    return m_texts[static_cast<size_t>(index)];
}

void FStringList::makeTextsOwned()
{
    if (m_ownsTexts)
        return;
    m_owned.clear();
    m_owned.reserve(m_texts.size());
    for (const char*& text : m_texts) {
        m_owned.push_back(copyText(text, std::strlen(text)));
        text = m_owned.back().get();
    }
    m_ownsTexts = true;
}
