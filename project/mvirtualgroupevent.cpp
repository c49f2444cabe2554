#include "project/mvirtualgroupevent.h"

#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmclassinfo.h"
#include "project/mvirtualgroup.h"

CM_REGISTER_CLASS(MVirtualGroupEvent, 0)
CM_REGISTER_PERSISTENT(MVirtualGroupEvent)

MVirtualGroupEvent::MVirtualGroupEvent(const char* name)
{
    auto* group = new MVirtualGroup(name);
    (void)attach(group);
    group->releaseReference();
}

MVirtualGroupEvent::MVirtualGroupEvent(const MVirtualGroupEvent& other) : MPartEvent(other), m_root(other.m_root)
{
    if (MVirtualGroup* source = other.getGroup()) {
        auto* group = new MVirtualGroup(*source);
        (void)attach(group);
        group->releaseReference();
    }
}

MVirtualGroup* MVirtualGroupEvent::getGroup() const
{
    MDataNode* node = getNode();
    return node && node->isA(MVirtualGroup::kClassName) ? static_cast<MVirtualGroup*>(node) : nullptr;
}
