#pragma once

#include <cstdint>
#include <memory>

#include "foundation/object/cmtlinkedlist.h"

// A typed doubly linked list: a CmTLinkedList that also takes from the tail and inserts next to an
// iterator's element in constant time. One thread at a time.
template <class T>
class CmTDLinkedList : public CmTLinkedList<T> {
public:
    std::unique_ptr<CmTContainer<T>> newEmpty() const override { return std::make_unique<CmTDLinkedList<T>>(); }

    bool removeLast(T* taken = nullptr)
    {
        if (this->m_items.empty())
            return false;
        if (taken)
            *taken = std::move(this->m_items.back());
        this->m_items.pop_back();
        return true;
    }
    // Next to the iterator's current element; false when it walks another list or is done.
    bool insertBeforeIterator(const CmTIterator<T>& iterator, const T& element)
    {
        if (iterator.container() != this || iterator.isDone())
            return false;
        this->m_items.insert(static_cast<const CmTLinkedListIterator<T>&>(iterator).position(), element);
        return true;
    }
    bool insertAfterIterator(const CmTIterator<T>& iterator, const T& element)
    {
        if (iterator.container() != this || iterator.isDone())
            return false;
        auto position = static_cast<const CmTLinkedListIterator<T>&>(iterator).position();
        this->m_items.insert(std::next(position), element);
        return true;
    }
};
