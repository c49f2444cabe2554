#include <cstdlib>

#include "studio/pluginhost/sdk/zykbase.h"

namespace Orvantide {

CListElement* CLinkedList::append(std::unique_ptr<CListElement> element)
{
    CListElement* e = element.release();
    if (!e)
        return nullptr;
    if (!m_first) {
        m_first = e;
    } else {
        CListElement* last = m_first;
        while (last->next)
            last = last->next;
        last->next = e;
        e->previous = last;
    }
    ++m_count;
    return e;
}

CListElement* CLinkedList::at(int32_t index) const
{
    if (index < 0)
        return nullptr;
    CListElement* e = m_first;
    for (int32_t i = 0; e && i < index; ++i)
        e = e->next;
    return e;
}

void CLinkedList::removeAll()
{
    CListElement* e = m_first;
    while (e) {
        std::unique_ptr<CListElement> owned(e);
        e = e->next;
    }
    m_first = nullptr;
    m_count = 0;
}

bool CArray::resize(int32_t n)
{
    if (n <= 0) {
        std::free(m_block);
        m_block = nullptr;
        m_capacity = 0;
        m_count = 0;
        return true;
    }
    // In 64 bits: n near the top of the range must not wrap into a small block.
    const int64_t capacity = (int64_t(n) / m_step + 1) * m_step;
    if (capacity > kMaxCapacity)
        return false;
    void* block = std::realloc(m_block, size_t(capacity) * sizeof(CArrayElement*));
    if (!block)
        return false;
    m_block = static_cast<CArrayElement**>(block);
    m_capacity = int32_t(capacity);
    if (m_count > m_capacity)
        m_count = m_capacity;
    return true;
}

bool CArray::add(std::unique_ptr<CArrayElement> element)
{
    if (m_count + 1 > m_capacity && !resize(m_count + 1))
        return false;
    m_block[m_count++] = element.release();
    return true;
}

CArrayElement* CArray::at(int32_t index) const
{
    return index >= 0 && index < m_count ? m_block[index] : nullptr;
}

void CArray::removeAll()
{
    for (int32_t i = 0; i < m_count; ++i)
        std::unique_ptr<CArrayElement> owned(m_block[i]);
    m_count = 0;
    resize(0);
}

} // namespace Orvantide
