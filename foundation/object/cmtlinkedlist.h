#pragma once

#include <cstdint>
#include <iterator>
#include <list>
#include <memory>

#include "foundation/object/cmtcontainer.h"

template <class T>
class CmTLinkedListIterator;

// A typed linked list of values, one node per element. at and indexOf walk from the head.
// One thread at a time.
template <class T>
class CmTLinkedList : public CmTContainer<T> {
public:
    CmTLinkedList() = default;
    CmTLinkedList(const CmTLinkedList& other) : CmTContainer<T>(other), m_items(other.m_items) {}
    CmTLinkedList& operator=(const CmTLinkedList& other)
    {
        if (this != &other)
            m_items = other.m_items;
        return *this;
    }

    std::unique_ptr<CmTContainer<T>> newEmpty() const override { return std::make_unique<CmTLinkedList<T>>(); }
    int32_t capacity() const override { return count(); }
    int32_t count() const override { return static_cast<int32_t>(m_items.size()); }

    bool add(const T& element) override { return append(element); }
    bool append(const T& element)
    {
        m_items.push_back(element);
        return true;
    }
    bool prepend(const T& element)
    {
        m_items.push_front(element);
        return true;
    }
    // Index 0..count.
    bool insertAt(int32_t index, const T& element)
    {
        if (index < 0 || index > count())
            return false;
        m_items.insert(std::next(m_items.begin(), index), element);
        return true;
    }

    bool removeAtIterator(CmTIterator<T>& iterator) override;
    bool remove(const T& element) override
    {
        for (auto it = m_items.begin(); it != m_items.end(); ++it)
            if (*it == element) {
                m_items.erase(it);
                return true;
            }
        return false;
    }
    bool removeAt(int32_t index) override
    {
        if (index < 0 || index >= count())
            return false;
        m_items.erase(std::next(m_items.begin(), index));
        return true;
    }
    // Takes the head (tail) out, handing its value to `taken` when given; false when empty.
    bool removeFirst(T* taken = nullptr)
    {
        if (m_items.empty())
            return false;
        if (taken)
            *taken = std::move(m_items.front());
        m_items.pop_front();
        return true;
    }
    void removeAll() override { m_items.clear(); }

    const T& at(int32_t index) const override
    {
        if (index < 0 || index >= count())
            return this->nullElement();
        return *std::next(m_items.begin(), index);
    }
    const T& find(const T& element) const override
    {
        for (const T& item : m_items)
            if (item == element)
                return item;
        return this->nullElement();
    }
    bool contains(const T& element) const override { return indexOf(element) >= 0; }
    int32_t countEqual(const T& element) const override
    {
        int32_t n = 0;
        for (const T& item : m_items)
            n += item == element ? 1 : 0;
        return n;
    }
    // The position of the first equal element, -1 when none.
    int32_t indexOf(const T& element) const
    {
        int32_t index = 0;
        for (const T& item : m_items) {
            if (item == element)
                return index;
            ++index;
        }
        return -1;
    }
    const T& first() const { return m_items.empty() ? this->nullElement() : m_items.front(); }
    const T& last() const { return m_items.empty() ? this->nullElement() : m_items.back(); }

    std::unique_ptr<CmTIterator<T>> newIterator() const override
    {
        return std::make_unique<CmTLinkedListIterator<T>>(*this);
    }

protected:
    using Items = std::list<T>;
    friend class CmTLinkedListIterator<T>;

    Items m_items;
};

// Walks a CmTLinkedList from the head.
template <class T>
class CmTLinkedListIterator : public CmTIterator<T> {
public:
    explicit CmTLinkedListIterator(const CmTLinkedList<T>& list)
        : CmTIterator<T>(&list), m_position(list.m_items.begin())
    {
    }

    bool isDone() const override { return m_position == items().end(); }
    const T& next() override
    {
        if (isDone())
            return this->m_container->nullElement();
        return *m_position++;
    }
    const T& previous() override
    {
        if (isDone())
            return this->m_container->nullElement();
        const T& element = *m_position;
        // Stepping back from the head leaves the iterator done.
        m_position = m_position == items().begin() ? items().end() : std::prev(m_position);
        return element;
    }
    const T& current() const override { return isDone() ? this->m_container->nullElement() : *m_position; }
    void first() override { m_position = items().begin(); }
    void last() override { m_position = items().empty() ? items().end() : std::prev(items().end()); }

    typename std::list<T>::const_iterator position() const { return m_position; }
    void setPosition(typename std::list<T>::const_iterator position) { m_position = position; }

private:
    const std::list<T>& items() const
    {
        return static_cast<const CmTLinkedList<T>*>(this->m_container)->m_items;
    }

    typename std::list<T>::const_iterator m_position;
};

template <class T>
bool CmTLinkedList<T>::removeAtIterator(CmTIterator<T>& iterator)
{
    if (iterator.container() != this || iterator.isDone())
        return false;
    auto& walker = static_cast<CmTLinkedListIterator<T>&>(iterator);
    walker.setPosition(m_items.erase(walker.position()));
    return true;
}
