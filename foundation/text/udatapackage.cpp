#include "foundation/text/udatapackage.h"

#include "foundation/object/cmclassinfo.h"
#include "foundation/text/iobjectexporter.h"

CM_REGISTER_CLASS(UDataPackage, 0)

UDataPackage::UDataPackage() : m_objects(0, 10)
{
    (void)m_objects.setOwnership(CmContainer::kCounted);
}

UDataPackage::UDataPackage(const UDataPackage& other) : CmObject(other), m_objects(0, 10)
{
    (void)m_objects.setOwnership(CmContainer::kCounted);
    for (int32_t i = 0; i < other.m_objects.count(); ++i)
        (void)m_objects.add(other.m_objects.at(i));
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

Orvantide::IPtr<CmObject> UDataPackage::getAs(int32_t index, const char* className) const
{
    CmObject* object = getAt(index, nullptr);
    if (!object)
        return {};
    if (!className || object->isA(className))
        return Orvantide::IPtr<CmObject>::share(object);
    IObjectExporter* converter = getObjectExporter();
    return converter ? converter->convert(object, className) : Orvantide::IPtr<CmObject>{};
}

bool UDataPackage::canGet(int32_t index, const char* className) const
{
    const CmObject* object = getAt(index, nullptr);
    if (!object)
        return false;
    if (!className || object->isA(className))
        return true;
    const IObjectExporter* converter = getObjectExporter();
    return converter && converter->canConvert(object, className);
}

void UDataPackage::convertPaths()
{
    IObjectExporter* converter = getObjectExporter();
    if (!converter)
        return;
    for (int32_t i = 0; i < m_objects.count(); ++i) {
        CmObject* object = m_objects.at(i);
        if (!object || !object->isA("FPath"))
            continue;
        if (auto converted = converter->convert(object, "CmObject"))
            (void)m_objects.setAt(i, converted.get());
    }
}

void UDataPackage::removeAll()
{
    m_objects.removeAll();
}
