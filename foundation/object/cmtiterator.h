#pragma once

template <class T>
class CmTContainer;

// Walks the elements of one typed container. Like CmIterator it is not told of changes: while it
// walks, the container may change only through removeAtIterator with this very iterator (which then
// stands on the element after the one removed). When done, the element answers are the container's
// null element.
template <class T>
class CmTIterator {
public:
    virtual ~CmTIterator() = default;

    virtual bool isDone() const = 0;
    // The current element, then one step forward.
    virtual const T& next() = 0;
    // The current element, then one step back.
    virtual const T& previous() = 0;
    virtual const T& current() const = 0;
    virtual void first() = 0;
    virtual void last() = 0;

    const CmTContainer<T>* container() const { return m_container; }

protected:
    explicit CmTIterator(const CmTContainer<T>* container) : m_container(container) {}
    CmTIterator(const CmTIterator&) = default;
    CmTIterator& operator=(const CmTIterator&) = default;

    const CmTContainer<T>* m_container;
};
