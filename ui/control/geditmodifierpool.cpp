#include "ui/control/geditmodifierpool.h"

#include "foundation/archive/fattributes.h"
#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(GEditModifierPool, 0)

GEditModifierPool::GEditModifierPool(const GEditModifierPool& other) : CmObject(other)
{
    m_groups.reserve(other.m_groups.size());
    for (const auto& group : other.m_groups)
        m_groups.push_back(Orvantide::IPtr<GEditModifiers>::adopt(static_cast<GEditModifiers*>(group->clone())));
}

GEditModifierPool& GEditModifierPool::live()
{
    static GEditModifierPool pool;
    return pool;
}

GEditModifiers* GEditModifierPool::findGroup(const char* name) const
{
    if (!name)
        return nullptr;
    for (const auto& group : m_groups)
        if (group->getName() == name)
            return group.get();
    return nullptr;
}

bool GEditModifierPool::addGroup(GEditModifiers* group)
{
    if (!group)
        return false;
    m_groups.push_back(Orvantide::IPtr<GEditModifiers>::adopt(group));
    return true;
}

GEditModifiers* GEditModifierPool::getGroup(int32_t index) const
{
    if (index < 0 || index >= countGroups())
        return nullptr;
    return m_groups[static_cast<size_t>(index)].get();
}

GEditModifiers& GEditModifierPool::findOrAddGroup(const char* name)
{
    if (GEditModifiers* group = findGroup(name))
        return *group;
    m_groups.push_back(Orvantide::IPtr<GEditModifiers>::adopt(new GEditModifiers(name)));
    return *m_groups.back();
}

int32_t GEditModifierPool::getModifiers(const char* group, const char* action) const
{
    const GEditModifiers* found = findGroup(group);
    return found ? found->getModifiers(action) : 0;
}

bool GEditModifierPool::matches(const char* group, const char* action, uint32_t held) const
{
    const int32_t word = getModifiers(group, action);
    return word != 0 && static_cast<uint32_t>(word) == held;
}

bool GEditModifierPool::storeAttributes(FAttributes& attributes)
{
    for (const auto& group : m_groups)
        (void)attributes.storeObject(group->getName().getText(), group.get());
    return true;
}

bool GEditModifierPool::restoreAttributes(FAttributes& attributes)
{
    for (const auto& group : m_groups)
        if (attributes.getAttributes(group->getName().getText()))
            (void)attributes.restoreObject(group->getName().getText(), group.get());
    return true;
}
