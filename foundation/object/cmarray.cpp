#include "foundation/object/cmarray.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(CmArray, 0)

CmArray::CmArray(int32_t slots, int32_t growStep) : m_growStep(growStep > 0 ? growStep : 0)
{
    if (slots > 0)
        (void)setCapacity(slots);
}

CmArray::CmArray(const CmArray& other) : CmContainer(other), m_growStep(other.m_growStep)
{
    if (other.m_size > 0)
        (void)setCapacity(other.m_size);
    (void)copyFrom(other);
}

CmArray::CmArray(const CmContainer& other) : m_growStep(0)
{
    if (other.count() > 0)
        (void)setCapacity(other.count());
    (void)copyFrom(other);
}

CmArray& CmArray::operator=(const CmArray& other)
{
    if (this != &other) {
        (void)setCapacity(0);
        m_growStep = other.m_growStep;
        if (other.m_size > 0)
            (void)setCapacity(other.m_size);
        (void)copyFrom(other);
    }
    return *this;
}

CmArray::~CmArray()
{
    removeAll();
}

bool CmArray::makeRoom()
{
    if (m_count < m_size)
        return true;
    if (m_growStep == 0 || m_size > std::numeric_limits<int32_t>::max() - m_growStep)
        return false;
    return setCapacity(m_size + m_growStep);
}

bool CmArray::add(CmObject* object)
{
    return insertAt(m_count, object);
}

bool CmArray::insertAt(int32_t index, CmObject* object)
{
    if (!object || index < 0 || index > m_count || !makeRoom())
        return false;
    std::copy_backward(m_slots.get() + index, m_slots.get() + m_count, m_slots.get() + m_count + 1);
    m_slots[index] = object;
    ++m_count;
    retainElement(object);
    return true;
}

bool CmArray::setAt(int32_t index, CmObject* object)
{
    if (!object || index < 0 || index >= m_count)
        return false;
    CmObject* old = m_slots[index];
    // Storing the element already there must not release it.
    if (old == object)
        return true;
    m_slots[index] = object;
    retainElement(object);
    releaseElement(old);
    return true;
}

bool CmArray::setCapacity(int32_t slots)
{
    if (slots < 0)
        return false;
    if (slots == 0) {
        removeAll();
        m_slots.reset();
        m_size = 0;
        return true;
    }
    // The new block exists before the old one is touched, so a failed allocation changes nothing.
    auto block = std::make_unique<CmObject*[]>(static_cast<size_t>(slots));
    const int32_t kept = std::min(slots, m_count);
    std::copy(m_slots.get(), m_slots.get() + kept, block.get());
    std::vector<CmObject*> dropped(m_slots.get() + kept, m_slots.get() + m_count);
    m_slots = std::move(block);
    m_size = slots;
    m_count = kept;
    for (CmObject* object : dropped)
        releaseElement(object);
    return true;
}

bool CmArray::removeAt(int32_t index)
{
    if (index < 0 || index >= m_count)
        return false;
    CmObject* object = m_slots[index];
    std::copy(m_slots.get() + index + 1, m_slots.get() + m_count, m_slots.get() + index);
    m_slots[--m_count] = nullptr;
    releaseElement(object);
    return true;
}

bool CmArray::remove(CmObject* object)
{
    return removeAt(indexOf(object));
}

bool CmArray::removeAtIterator(CmIterator& iterator)
{
    if (iterator.container() != this)
        return false;
    // The index then names the element that moved down into the freed place.
    return removeAt(static_cast<const CmArrayIterator&>(iterator).m_index);
}

void CmArray::removeAll()
{
    // The array is empty before any element is released, since a release may reach back into it.
    std::vector<CmObject*> dropped(m_slots.get(), m_slots.get() + m_count);
    std::fill(m_slots.get(), m_slots.get() + m_count, nullptr);
    m_count = 0;
    for (CmObject* object : dropped)
        releaseElement(object);
}

CmObject* CmArray::at(int32_t index) const
{
    return index >= 0 && index < m_count ? m_slots[index] : nullptr;
}

int32_t CmArray::indexOf(const CmObject* object) const
{
    if (!object)
        return -1;
    for (int32_t i = 0; i < m_count; ++i)
        if (m_slots[i] == object)
            return i;
    return -1;
}

bool CmArray::contains(const CmObject* object) const
{
    return indexOf(object) >= 0;
}

int32_t CmArray::indexOfEqual(const CmObject* object) const
{
    if (!object)
        return -1;
    for (int32_t i = 0; i < m_count; ++i)
        if (m_slots[i]->isEqual(object))
            return i;
    return -1;
}

CmObject* CmArray::findEqual(const CmObject* object) const
{
    return at(indexOfEqual(object));
}

bool CmArray::containsEqual(const CmObject* object) const
{
    return indexOfEqual(object) >= 0;
}

int32_t CmArray::countEqual(const CmObject* object) const
{
    if (!object)
        return 0;
    int32_t n = 0;
    for (int32_t i = 0; i < m_count; ++i)
        n += m_slots[i]->isEqual(object) ? 1 : 0;
    return n;
}

int32_t CmArray::indexOfIterator(const CmIterator& iterator) const
{
    if (iterator.container() != this || iterator.isDone())
        return -1;
    return static_cast<const CmArrayIterator&>(iterator).m_index;
}

bool CmArray::swap(int32_t i, int32_t j)
{
    if (i < 0 || i >= m_count || j < 0 || j >= m_count)
        return false;
    std::swap(m_slots[i], m_slots[j]);
    return true;
}

void CmArray::sort()
{
    // A stable merge stays within bounds even when an element's compare is inconsistent.
    std::stable_sort(m_slots.get(), m_slots.get() + m_count,
                     [](const CmObject* a, const CmObject* b) { return a->compare(b) < 0; });
}

std::unique_ptr<CmIterator> CmArray::newIterator() const
{
    return std::make_unique<CmArrayIterator>(*this);
}

CmArrayIterator::CmArrayIterator(const CmArray& array) : CmIterator(&array) {}

const CmArray& CmArrayIterator::array() const
{
    return *static_cast<const CmArray*>(m_container);
}

bool CmArrayIterator::isDone() const
{
    return m_index < 0 || m_index >= array().count();
}

CmObject* CmArrayIterator::next()
{
    return isDone() ? nullptr : array().at(m_index++);
}

CmObject* CmArrayIterator::previous()
{
    return isDone() ? nullptr : array().at(m_index--);
}

CmObject* CmArrayIterator::current() const
{
    return array().at(m_index);
}

void CmArrayIterator::last()
{
    m_index = array().count() - 1;
}
