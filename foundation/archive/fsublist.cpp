#include "foundation/archive/fsublist.h"

#include "foundation/object/cmclassinfo.h"

CM_CLASS_WITHOUT_RECORD(FSubList)

FSubList::FSubList(const FSubList& other) : FAttrList(other)
{
    m_objects.reserve(other.m_objects.size());
    for (CmObject* object : other.m_objects) {
        if (CmObject* copy = object->clone())
            m_objects.push_back(copy);
    }
}

FSubList::~FSubList()
{
    for (CmObject* object : m_objects)
        object->releaseReference();
}

bool FSubList::append(Orvantide::IPtr<CmObject> object)
{
    if (!object)
        return false;
    m_objects.push_back(object.take());
    return true;
}

Orvantide::IPtr<CmObject> FSubList::next()
{
    const int32_t index = takeNextIndex();
    if (index < 0)
        return nullptr;
    return Orvantide::IPtr<CmObject>::share(m_objects[static_cast<std::size_t>(index)]);
}

CmObject* FSubList::at(int32_t index) const
{
    if (index < 0 || index >= getCount())
        return nullptr;
    return m_objects[static_cast<std::size_t>(index)];
}
