#include "studio/mixer/pmixergrouplist.h"

#include <algorithm>
#include <vector>

#include "foundation/object/funknown.h"
#include "studio/mixer/pmixerchannel.h"
#include "studio/mixer/pmixerdevice.h"
#include "studio/mixer/pmixergroup.h"
#include "studio/mixer/pmixergroupdbvalue.h"
#include "studio/mixer/pmixergroupvalue.h"

using Orvantide::IPtr;

namespace {

std::vector<IPtr<PMixerGroup>>& groups()
{
    static std::vector<IPtr<PMixerGroup>> s_groups;
    return s_groups;
}

bool sameName(const FString& a, const char* b) { return a.compare(b, Orvantide::kCompareByDefault) == 0; }

bool nameTaken(const char* name, const PMixerGroup* except)
{
    for (const auto& group : groups()) {
        if (group.get() != except && sameName(group->getName(), name))
            return true;
    }
    return false;
}

} // namespace

int32_t PMixerGroupList::count() { return static_cast<int32_t>(groups().size()); }

PMixerGroup* PMixerGroupList::at(int32_t index)
{
    return index >= 0 && index < count() ? groups()[static_cast<size_t>(index)].get() : nullptr;
}

PMixerGroup* PMixerGroupList::findGroupByName(const char* name)
{
    for (const auto& group : groups()) {
        if (sameName(group->getName(), name ? name : ""))
            return group.get();
    }
    return nullptr;
}

PMixerGroup* PMixerGroupList::findGroupOfChannel(const PMixerChannel* channel)
{
    for (const auto& group : groups()) {
        if (group->isMember(channel) == 0)
            return group.get();
    }
    return nullptr;
}

void PMixerGroupList::makeGroupNameUnique(PMixerGroup* group)
{
    if (!group || !nameTaken(group->getName().getText(), group))
        return;
    const FString base = group->getName();
    // One more candidate than there are groups always finds a free name.
    for (int32_t n = 1; n <= count() + 1; ++n) {
        FString candidate;
        candidate.printf("%s %d", base.getText() ? base.getText() : "", n);
        if (!nameTaken(candidate.getText(), nullptr)) {
            group->setName(candidate.getText());
            return;
        }
    }
}

bool PMixerGroupList::addGroup(PMixerGroup* group)
{
    if (!group)
        return false;
    auto& list = groups();
    if (std::any_of(list.begin(), list.end(), [group](const auto& entry) { return entry.get() == group; }))
        return false;
    makeGroupNameUnique(group);
    list.push_back(IPtr<PMixerGroup>::adopt(group));
    // Members that took the group before its name changed follow it now.
    group->rename(group->getName().getText());
    return true;
}

bool PMixerGroupList::removeGroup(PMixerGroup* group)
{
    auto& list = groups();
    auto found = std::find_if(list.begin(), list.end(), [group](const auto& entry) { return entry.get() == group; });
    if (found == list.end())
        return false;
    IPtr<PMixerGroup> keep = *found;
    list.erase(found);
    keep->dissolve();
    return true;
}

void PMixerGroupList::leaveGroup(PMixerChannel* channel)
{
    PMixerGroup* group = channel->getGroup();
    if (!group)
        return;
    group->removeChannel(channel);
    if (group->countMembers() < 2)
        removeGroup(group);
}

void PMixerGroupList::setChannelGroup(PMixerChannel* channel, const char* name)
{
    if (!channel)
        return;
    if (!name || !*name) {
        leaveGroup(channel);
        return;
    }
    PMixerGroup* old = channel->getGroup();
    if (PMixerGroup* group = findGroupByName(name))
        group->addChannel(channel);
    else
        addGroup(new PMixerGroup(castTo<PMixerDevice>(channel->getDevice()), name, {channel}));
    // A group its last member left would linger in the list, unreachable, and hold its name.
    if (old && old != channel->getGroup() && old->countMembers() == 0)
        removeGroup(old);
}

PMixerGroup* PMixerGroupList::groupSelectedChannels(PMixerDevice* device)
{
    if (!device)
        return nullptr;
    std::vector<PMixerChannel*> collected;
    for (int32_t i = 0; i < device->getChannelCount(); ++i) {
        PMixerChannel* channel = device->getMixerChannel(i);
        if (!channel || !channel->isSelected())
            continue;
        leaveGroup(channel);
        collected.push_back(channel);
    }
    if (collected.empty())
        return nullptr;
    auto* group = new PMixerGroup(device, "Group", collected);
    addGroup(group);
    PMixerChannel* last = collected.back();
    const int32_t parameters = last->parameterQuery(PDeviceNode::kQueryCount, 0, nullptr).number;
    for (int32_t i = 0; i < parameters; ++i) {
        const int32_t tag = last->parameterQuery(PDeviceNode::kQueryTag, i, nullptr).number;
        UValue* value = last->getParameter(tag);
        if (value && (value->isA(PMixerGroupValue::kClassName) || value->isA(PMixerGroupdBValue::kClassName)))
            group->reanchor(tag);
    }
    return group;
}

void PMixerGroupList::removeGroupOfSelected(PMixerDevice* device)
{
    PMixerChannel* channel = device ? device->getSelectedChannel(0) : nullptr;
    if (channel && channel->getGroup())
        removeGroup(channel->getGroup());
}

void PMixerGroupList::removeAllGroups()
{
    while (count() > 0)
        removeGroup(at(0));
}
