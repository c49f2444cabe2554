#include "foundation/text/udatapackage.h"

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(UDataPackage, 0)

UDataPackage::UDataPackage() : m_objects(0, 10)
{
    (void)m_objects.setOwnership(CmContainer::kCounted);
}

UDataPackage::~UDataPackage() = default;

void UDataPackage::clear()
{
    removeAll();
}

bool UDataPackage::add(CmObject* object)
{
    return object && m_objects.add(object);
}

int32_t UDataPackage::count() const
{
    return m_objects.count();
}

CmObject* UDataPackage::getAt(int32_t index, const char* className) const
{
    CmObject* object = m_objects.at(index);
    if (!object || (className && !object->isA(className)))
        return nullptr;
    return object;
}

void UDataPackage::removeAll()
{
    m_objects.removeAll();
}
