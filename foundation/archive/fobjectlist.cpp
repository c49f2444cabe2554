#include "foundation/archive/fobjectlist.h"

#include "foundation/object/cmclassinfo.h"

CM_CLASS_WITHOUT_RECORD(FObjectList)

FObjectList::FObjectList(const FObjectList& other) : FAttrList(other), m_owning(other.m_owning)
{
    m_objects.reserve(other.m_objects.size());
    for (CmObject* object : other.m_objects) {
        CmObject* copy = m_owning ? object->clone() : object;
        if (copy)
            m_objects.push_back(copy);
    }
}

FObjectList::~FObjectList()
{
    if (m_owning) {
        for (CmObject* object : m_objects)
            object->releaseReference();
    }
}

bool FObjectList::append(CmObject* object)
{
    if (!object)
        return false;
    m_objects.push_back(object);
    return true;
}

bool FObjectList::next(CmObject*& object)
{
    const int32_t index = takeNextIndex();
    if (index < 0)
        return false;
    object = m_objects[static_cast<std::size_t>(index)];
    return true;
}

CmObject* FObjectList::at(int32_t index) const
{
    if (index < 0 || index >= getCount())
        return nullptr;
    return m_objects[static_cast<std::size_t>(index)];
}

bool FObjectList::replaceAt(int32_t index, CmObject* object)
{
    if (!object || index < 0 || index >= getCount())
        return false;
    CmObject*& slot = m_objects[static_cast<std::size_t>(index)];
    if (m_owning && slot != object)
        slot->releaseReference();
    slot = object;
    return true;
}
