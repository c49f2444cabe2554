#include "studio/mixer/pmixergroup.h"

#include <algorithm>

#include "foundation/object/cmclassinfo.h"
#include "studio/mixer/pmixerchannel.h"
#include "studio/mixer/pmixergroupdbvalue.h"
#include "studio/mixer/pmixergrouplist.h"
#include "studio/mixer/pmixergroupvalue.h"
#include "studio/studio/istudiohost.h"

CM_REGISTER_CLASS(PMixerGroup, 1)

PMixerGroup::PMixerGroup(PMixerDevice* device, const char* name, const std::vector<PMixerChannel*>& channels)
    : m_device(device), m_name(name)
{
    m_members.reserve(10);
    PMixerGroupList::makeGroupNameUnique(this);
    for (PMixerChannel* channel : channels)
        addChannel(channel);
}

PMixerGroup::~PMixerGroup() { dissolve(); }

void PMixerGroup::rename(const char* name)
{
    m_name = name;
    for (PMixerChannel* member : m_members)
        member->setGroup(this);
}

void PMixerGroup::addChannel(PMixerChannel* channel)
{
    if (!channel)
        return;
    if (isMember(channel) != 0)
        m_members.push_back(channel);
    channel->setGroup(this);
}

void PMixerGroup::removeChannel(PMixerChannel* channel)
{
    auto found = std::find(m_members.begin(), m_members.end(), channel);
    if (found == m_members.end())
        return;
    m_members.erase(found);
    if (m_leader == channel)
        m_leader = nullptr;
    // A copy of a group lists the same channels without being their group; it must not take them out
    // of the real one.
    if (channel->getGroup() == this)
        channel->setGroup(nullptr);
}

void PMixerGroup::dissolve()
{
    while (!m_members.empty())
        removeChannel(m_members.front());
}

int32_t PMixerGroup::isMember(const PMixerChannel* channel) const
{
    return std::find(m_members.begin(), m_members.end(), channel) != m_members.end() ? 0 : -1;
}

PMixerChannel* PMixerGroup::getMember(int32_t index) const
{
    return index >= 0 && static_cast<size_t>(index) < m_members.size() ? m_members[static_cast<size_t>(index)]
                                                                       : nullptr;
}

void PMixerGroup::reanchor(int32_t tag)
{
    for (PMixerChannel* member : m_members) {
        if (auto* level = castTo<PMixerGroupdBValue>(member->getParameter(tag)))
            level->captureAnchor();
    }
}

int32_t PMixerGroup::applyChange(PMixerChannel* channel, UValue* value, const IAutomationContext* position,
                                 bool bypass, const char* classFilter)
{
    if (!channel || !value)
        return 0;
    std::vector<PMixerChannel*> members;
    for (PMixerChannel* member : m_members) {
        if (member != channel && (!classFilter || cmClassNameEquals(member->getClassName(), classFilter)))
            members.push_back(member);
    }
    if (value->isA(PMixerGroupdBValue::kClassName))
        return applyLevelChange(channel, value, position, bypass, members);
    if (bypass)
        return 0;
    auto* source = castTo<UFloatValue>(value);
    for (PMixerChannel* member : members) {
        UValue* counterpart = member->getParameter(value->getTag());
        if (!counterpart || counterpart == value)
            continue;
        counterpart->setEditingFlag(value->isEditing());
        // Continuous values travel as floats: their whole-number view would cut 0.3 to 0.
        auto* target = castTo<UFloatValue>(counterpart);
        if (source && target)
            target->setFloat(source->getFloat());
        else
            counterpart->setValue(value->getValue());
        member->PDeviceNode::writeAutomationAt(position, counterpart);
    }
    return 0;
}

int32_t PMixerGroup::applyLevelChange(PMixerChannel* channel, UValue* value, const IAutomationContext* position,
                                      bool bypass, const std::vector<PMixerChannel*>& members)
{
    if (!m_leader)
        m_leader = channel;
    else if (m_leader != channel)
        return -1;
    if (!value->isEditing())
        m_leader = nullptr;

    auto* level = static_cast<PMixerGroupdBValue*>(value);
    std::vector<std::pair<PMixerChannel*, PMixerGroupdBValue*>> counterparts;
    for (PMixerChannel* member : members) {
        auto* other = castTo<PMixerGroupdBValue>(member->getParameter(value->getTag()));
        if (other && other != level)
            counterparts.emplace_back(member, other);
    }
    if (bypass) {
        for (auto& [member, other] : counterparts)
            other->captureAnchor();
        level->captureAnchor();
        return 0;
    }

    double delta = level->relativeLevel();
    if ((studioHost().getKeyModifiers() & (kModifierAlt | kModifierCtrl)) == 0) {
        double allowed = delta;
        for (auto& [member, other] : counterparts) {
            double limit = delta;
            if (!other->checkHeadroom(delta, limit))
                allowed = std::min(allowed, limit);
        }
        if (allowed < delta) {
            level->applyRelative(allowed);
            channel->PDeviceNode::writeAutomationAt(position, value);
            delta = allowed;
        }
    }
    for (auto& [member, other] : counterparts) {
        other->setEditingFlag(value->isEditing());
        other->applyRelative(delta);
        member->PDeviceNode::writeAutomationAt(position, other);
    }
    return 0;
}
