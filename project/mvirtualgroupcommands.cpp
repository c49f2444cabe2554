#include "project/mvirtualgroupcommands.h"

#include <algorithm>

#include "foundation/object/cmclassinfo.h"
#include "project/mdatanode.h"
#include "project/mevent.h"
#include "project/mgroupevent.h"
#include "project/mvirtualgroup.h"
#include "project/mvirtualgroupevent.h"

CM_REGISTER_CLASS(MVGroupCreateCommand, 0)
CM_REGISTER_CLASS(MVGroupRemoveCommand, 0)

void announceVirtualGroupMembers(MVirtualGroupEvent* group)
{
    MVirtualGroup* members = group ? group->getGroup() : nullptr;
    if (!members)
        return;
    for (int32_t i = 0, n = members->getCount(); i < n; ++i)
        if (MEvent* member = members->getAt(i); member && member->getParentNode())
            member->getParentNode()->includeEvent(member, true);
}

bool relistVirtualGroup(MGroupEvent* root, MVirtualGroupEvent* group)
{
    if (!root || !group)
        return false;
    group->addReference();
    if (!root->addVirtualGroup(group)) {
        group->releaseReference();
        return false;
    }
    return true;
}

bool unlistVirtualGroup(MGroupEvent* root, MVirtualGroupEvent* group)
{
    if (!root || !group || !root->removeVirtualGroup(group))
        return false;
    group->releaseReference();
    return true;
}

namespace {

void addVirtualGroupTargets(CmContainer* objects, MVirtualGroupEvent* group, void (*add)(CmContainer*, CmObject*))
{
    MVirtualGroup* members = group ? group->getGroup() : nullptr;
    if (members)
        for (int32_t i = 0, n = members->getCount(); i < n; ++i)
            add(objects, members->getAt(i));
    add(objects, group);
}

} // namespace

// ---- creating

MVGroupCreateCommand::MVGroupCreateCommand(MGroupEvent* root, const char* name) : m_root(root), m_name(name ? name : "")
{
}

MVGroupCreateCommand::MVGroupCreateCommand(const MVGroupCreateCommand& other)
    : MCommand(other), m_root(other.m_root), m_name(other.m_name), m_objects(other.m_objects), m_group(other.m_group)
{
    for (MEvent* object : m_objects)
        object->addReference();
    if (m_group)
        m_group->addReference();
}

MVGroupCreateCommand::~MVGroupCreateCommand()
{
    for (MEvent* object : m_objects)
        object->releaseReference();
    if (m_group)
        m_group->releaseReference();
}

void MVGroupCreateCommand::addObject(MEvent* object)
{
    if (!object || std::find(m_objects.begin(), m_objects.end(), object) != m_objects.end())
        return;
    object->addReference();
    m_objects.push_back(object);
}

void MVGroupCreateCommand::collectTargets(CmContainer* containers, CmContainer* objects) const
{
    (void)containers;
    if (m_group) {
        addVirtualGroupTargets(objects, m_group, &MCommand::addTarget);
        return;
    }
    for (MEvent* object : m_objects)
        addTarget(objects, object);
}

void MVGroupCreateCommand::execute()
{
    if (!m_root) {
        setFlag(kUndoable, false);
        return;
    }
    if (m_group) {
        (void)relistVirtualGroup(m_root, m_group);
        announceVirtualGroupMembers(m_group);
        return;
    }
    // An object is in one group at most.
    std::vector<MEvent*> free;
    for (MEvent* object : m_objects)
        if (!object->hasFlag(MEvent::kVirtualGroupMember))
            free.push_back(object);
    if (free.empty()) {
        setFlag(kUndoable, false);
        return;
    }
    MVirtualGroupEvent* group = m_root->createVirtualGroup(m_name.c_str());
    MVirtualGroup* members = group ? group->getGroup() : nullptr;
    if (!members) {
        setFlag(kUndoable, false);
        return;
    }
    group->addReference();
    m_group = group;
    for (MEvent* object : free)
        if (members->insert(object))
            object->addFlags(MEvent::kVirtualGroupMember);
    for (MEvent* object : m_objects)
        object->releaseReference();
    m_objects.clear();
    announceVirtualGroupMembers(m_group);
}

void MVGroupCreateCommand::undo()
{
    if (unlistVirtualGroup(m_root, m_group))
        announceVirtualGroupMembers(m_group);
}

// ---- dissolving

MVGroupRemoveCommand::MVGroupRemoveCommand(MGroupEvent* root, MEvent* object)
    : m_root(root), m_group(root && object ? root->findVirtualGroup(object) : nullptr)
{
    if (m_group)
        m_group->addReference();
}

MVGroupRemoveCommand::MVGroupRemoveCommand(const MVGroupRemoveCommand& other)
    : MCommand(other), m_root(other.m_root), m_group(other.m_group)
{
    if (m_group)
        m_group->addReference();
}

MVGroupRemoveCommand::~MVGroupRemoveCommand()
{
    if (m_group)
        m_group->releaseReference();
}

void MVGroupRemoveCommand::collectTargets(CmContainer* containers, CmContainer* objects) const
{
    (void)containers;
    addVirtualGroupTargets(objects, m_group, &MCommand::addTarget);
}

void MVGroupRemoveCommand::execute()
{
    if (!unlistVirtualGroup(m_root, m_group)) {
        setFlag(kUndoable, false);
        return;
    }
    announceVirtualGroupMembers(m_group);
}

void MVGroupRemoveCommand::undo()
{
    if (relistVirtualGroup(m_root, m_group))
        announceVirtualGroupMembers(m_group);
}
