#include "foundation/archive/fxmlinstance.h"

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/archive/fxmlreference.h"
#include "foundation/object/cmclassdictionary.h"
#include "foundation/object/cmclassinfo.h"

CM_CLASS_WITHOUT_RECORD(FXmlInstance)

FXmlInstance::FXmlInstance(int64_t id, const char* className, FAttributes* attributes)
    : FXmlObject(id), m_attributes(attributes), m_className(className ? className : "")
{
}

FXmlInstance::FXmlInstance(const FXmlInstance& other)
    : FXmlObject(other), m_object(other.m_object), m_attributes(other.m_attributes), m_className(other.m_className)
{
    if (m_object)
        m_object->addReference();
    if (m_attributes)
        m_attributes->addReference();
}

FXmlInstance::~FXmlInstance()
{
    // First: the weak references may sit in the attributes released below.
    for (FXmlReference* reference : m_weakReferences)
        reference->forgetInstance();
    m_weakReferences.clear();
    if (m_object)
        m_object->releaseReference();
    if (m_attributes)
        m_attributes->releaseReference();
}

CmObject* FXmlInstance::getObject()
{
    if (m_object || !m_attributes)
        return m_object;
    // Taken out first: an object whose attributes refer back to itself then meets the object being
    // restored instead of making another one, endlessly.
    FAttributes* attributes = m_attributes;
    m_attributes = nullptr;
    // The class name comes from a file: only classes meant to be stored may be made from it.
    CmClassDictionary* dictionary = CmClassDictionary::instance();
    if (dictionary && FPersistentClasses::contains(m_className.c_str())) {
        m_object = dictionary->createObject(m_className.c_str()).take();
        if (m_object && !m_object->restoreAttributes(*attributes)) {
            CmObject* refused = m_object;
            m_object = nullptr;
            refused->releaseReference();
        }
    }
    attributes->releaseReference();
    return m_object;
}

FAttributes* FXmlInstance::getAttributes()
{
    return m_attributes;
}

void FXmlInstance::addWeakReference(FXmlReference* reference)
{
    m_weakReferences.push_back(reference);
}

void FXmlInstance::removeWeakReference(FXmlReference* reference)
{
    std::erase(m_weakReferences, reference);
}
