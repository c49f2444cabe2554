#include "files/util/cmiteratorhelpers.h"

#include "foundation/object/cmiterator.h"

CmObject* findNextEqual(CmIterator& iterator, const CmObject* object)
{
    if (!object)
        return nullptr;
    while (CmObject* element = iterator.next()) {
        if (element->isEqual(object))
            return element;
    }
    return nullptr;
}

CmObject* findEqualBackward(CmIterator& iterator, const CmObject* object)
{
    if (!object)
        return nullptr;
    while (CmObject* element = iterator.previous()) {
        if (element->isEqual(object))
            return element;
    }
    return nullptr;
}

bool moveTo(CmIterator& iterator, const CmObject* object)
{
    iterator.first();
    while (!iterator.isDone() && iterator.current() != object)
        (void)iterator.next();
    return !iterator.isDone();
}

CmObject* skipForward(CmIterator& iterator, int32_t n)
{
    for (int32_t i = 0; i < n && !iterator.isDone(); ++i)
        (void)iterator.next();
    return iterator.current();
}

CmObject* skipBack(CmIterator& iterator, int32_t n)
{
    for (int32_t i = 0; i < n && !iterator.isDone(); ++i)
        (void)iterator.previous();
    return iterator.current();
}
