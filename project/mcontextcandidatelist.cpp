#include "project/mcontextcandidatelist.h"

#include <new>

#include "foundation/object/cmarray.h"
#include "foundation/object/cmclassinfo.h"
#include "project/meditcontext.h"
#include "project/mevent.h"

CM_REGISTER_CLASS(MContextCandidateList, 0)

namespace {
constexpr int32_t kGroupGrowStep = 50;
constexpr int32_t kEventSlots = 32;
constexpr int32_t kEventGrowStep = 128;
} // namespace

MContextCandidateList::MContextCandidateList(uint16_t mode) : m_mode(mode) {}

MContextCandidateList::MContextCandidateList(const MContextCandidateList& other)
    : CmObject(other), m_groups(other.m_groups), m_mode(other.m_mode)
{
    for (const Group& group : m_groups) {
        if ((m_mode & kHoldsContexts) && group.context)
            group.context->addReference();
        group.events->addReference();
    }
}

MContextCandidateList::~MContextCandidateList()
{
    clear();
}

void MContextCandidateList::giveBack(const Group& group) const
{
    if ((m_mode & kHoldsContexts) && group.context)
        group.context->releaseReference();
    group.events->releaseReference();
}

bool MContextCandidateList::add(MEvent* event, MEditContext* context)
{
    if (!context)
        return false;
    for (Group& group : m_groups)
        if (group.context && group.context->getEvent() == context->getEvent())
            return group.events->add(event);

    if (m_groups.size() == m_groups.capacity()) {
        try {
            m_groups.reserve(m_groups.capacity() + kGroupGrowStep);
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    auto* events = new CmArray(kEventSlots, kEventGrowStep);
    if (!events->add(event)) {
        events->releaseReference();
        return false;
    }
    if (m_mode & kHoldsContexts)
        context->addReference();
    m_groups.push_back({context, events});
    return true;
}

bool MContextCandidateList::contains(const MEvent* event) const
{
    for (const Group& group : m_groups)
        if (group.events->contains(event))
            return true;
    return false;
}

void MContextCandidateList::takeAll(MContextCandidateList& other)
{
    if (&other == this)
        return;
    for (const Group& group : other.m_groups)
        for (int32_t i = 0, n = group.events->count(); i < n; ++i)
            (void)add(static_cast<MEvent*>(group.events->at(i)), group.context);
    other.clear();
}

void MContextCandidateList::clear()
{
    std::vector<Group> taken;
    taken.swap(m_groups);
    for (const Group& group : taken)
        giveBack(group);
}

MEditContext* MContextCandidateList::groupContext(int32_t group) const
{
    return group >= 0 && group < countGroups() ? m_groups[static_cast<size_t>(group)].context : nullptr;
}

int32_t MContextCandidateList::groupSize(int32_t group) const
{
    return group >= 0 && group < countGroups() ? m_groups[static_cast<size_t>(group)].events->count() : 0;
}

MEvent* MContextCandidateList::eventAt(int32_t group, int32_t index) const
{
    if (group < 0 || group >= countGroups())
        return nullptr;
    return static_cast<MEvent*>(m_groups[static_cast<size_t>(group)].events->at(index));
}
