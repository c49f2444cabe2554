#include "foundation/archive/fxmlinstancetable.h"

#include "foundation/archive/fxmlinstance.h"
#include "foundation/archive/fxmlreference.h"

FXmlInstanceTable::~FXmlInstanceTable()
{
    for (auto& entry : m_instances)
        entry.second->releaseReference();
    for (FXmlReference* reference : m_references)
        reference->releaseReference();
}

void FXmlInstanceTable::addInstance(FXmlInstance* instance)
{
    if (!instance)
        return;
    if (m_instances.emplace(instance->getId(), instance).second)
        instance->addReference();
}

FXmlInstance* FXmlInstanceTable::findInstance(int64_t id) const
{
    const auto found = m_instances.find(id);
    return found == m_instances.end() ? nullptr : found->second;
}

void FXmlInstanceTable::addReference(FXmlReference* reference)
{
    if (!reference)
        return;
    reference->addReference();
    m_references.push_back(reference);
}

int32_t FXmlInstanceTable::resolveReferences()
{
    int32_t unresolved = 0;
    for (FXmlReference* reference : m_references) {
        FXmlInstance* instance = findInstance(reference->getId());
        if (instance)
            reference->resolve(instance);
        else
            ++unresolved;
    }
    return unresolved;
}

FAttrWrittenSet::~FAttrWrittenSet()
{
    for (const CmObject* object : m_objects)
        const_cast<CmObject*>(object)->releaseReference();
}

bool FAttrWrittenSet::add(CmObject* object)
{
    if (!object || !m_objects.insert(object).second)
        return false;
    object->addReference();
    return true;
}

FXmlConversionTable::~FXmlConversionTable()
{
    for (auto& entry : m_instances) {
        const_cast<CmObject*>(entry.first)->releaseReference();
        entry.second->releaseReference();
    }
}

void FXmlConversionTable::add(CmObject* source, FXmlInstance* instance)
{
    if (!source || !instance || !m_instances.emplace(source, instance).second)
        return;
    source->addReference();
    instance->addReference();
}

FXmlInstance* FXmlConversionTable::find(const CmObject* source) const
{
    const auto found = m_instances.find(source);
    return found == m_instances.end() ? nullptr : found->second;
}
