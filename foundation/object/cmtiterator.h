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

// Walks a typed container that answers count() and at(index), by index from 0. Done stays done: a
// step only happens from an element.
template <class T, class Array>
class CmTIndexIterator : public CmTIterator<T> {
public:
    explicit CmTIndexIterator(const Array& array) : CmTIterator<T>(&array) {}

    bool isDone() const override { return m_index < 0 || m_index >= array().count(); }
    const T& next() override { return isDone() ? this->m_container->nullElement() : array().at(m_index++); }
    const T& previous() override
    {
        return isDone() ? this->m_container->nullElement() : array().at(m_index--);
    }
    const T& current() const override { return array().at(m_index); }
    void first() override { m_index = 0; }
    void last() override { m_index = array().count() - 1; }

    int32_t index() const { return m_index; }

private:
    const Array& array() const { return *static_cast<const Array*>(this->m_container); }

    int32_t m_index = 0;
};
