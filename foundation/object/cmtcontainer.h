#pragma once

#include <cstdint>
#include <memory>

#include "foundation/object/cmtiterator.h"

// Abstract base of the typed containers, which hold plain values (records, numbers, pointers that
// are not reference counted) rather than CmObjects. Equality is T's own operator==.
//
// Lookups that fail answer the container's null element, a default-constructed T made once per
// container; callers compare the answer with nullElement() or with T's default value.
// No locks: owners sharing a container guard it themselves.
template <class T>
class CmTContainer {
public:
    virtual ~CmTContainer() = default;

    // A new empty container of the same kind and settings.
    [[nodiscard]] virtual std::unique_ptr<CmTContainer<T>> newEmpty() const = 0;
    virtual int32_t capacity() const = 0;
    virtual int32_t count() const = 0;
    virtual bool isEmpty() const { return count() == 0; }
    virtual bool add(const T& element) = 0;
    // Removes the iterator's current element; the iterator then stands on the element after it.
    // False when the iterator walks another container or is done.
    virtual bool removeAtIterator(CmTIterator<T>& iterator) = 0;
    // Removes the first element equal to the given one.
    virtual bool remove(const T& element) = 0;
    virtual bool removeAt(int32_t index) = 0;
    virtual void removeAll() = 0;
    // The element at the index, or the null element outside 0..count - 1.
    virtual const T& at(int32_t index) const = 0;
    // The first stored element equal to the given one, or the null element.
    virtual const T& find(const T& element) const = 0;
    virtual bool contains(const T& element) const = 0;
    virtual int32_t countEqual(const T& element) const = 0;
    [[nodiscard]] virtual std::unique_ptr<CmTIterator<T>> newIterator() const = 0;

    const T& nullElement() const { return *m_null; }

protected:
    CmTContainer() : m_null(std::make_unique<T>()) {}
    // Copies share nothing: each container has its own null element.
    CmTContainer(const CmTContainer&) : m_null(std::make_unique<T>()) {}
    CmTContainer& operator=(const CmTContainer&) { return *this; }

private:
    std::unique_ptr<T> m_null;
};
