#include "project/meditcandidatelist.h"

#include <new>

#include "foundation/object/cmclassinfo.h"
#include "project/meditcontext.h"
#include "project/mevent.h"

CM_REGISTER_CLASS(MEditCandidateList, 0)

MEditCandidateList::MEditCandidateList(uint16_t mode, int32_t capacity) : m_mode(mode)
{
    if (capacity > 0)
        m_candidates.reserve(static_cast<size_t>(capacity));
    else
        m_growStep = 50;
}

MEditCandidateList::MEditCandidateList(const MEditCandidateList& other)
    : CmObject(other), m_candidates(other.m_candidates), m_growStep(other.m_growStep), m_mode(other.m_mode)
{
    for (const Candidate& candidate : m_candidates)
        hold(candidate);
}

MEditCandidateList::~MEditCandidateList()
{
    clear();
}

bool MEditCandidateList::makeRoom()
{
    if (m_candidates.size() < m_candidates.capacity())
        return true;
    if (m_growStep <= 0)
        return false;
    try {
        m_candidates.reserve(m_candidates.capacity() + static_cast<size_t>(m_growStep));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void MEditCandidateList::hold(const Candidate& candidate) const
{
    if ((m_mode & kHoldsContexts) && candidate.context)
        candidate.context->addReference();
    if ((m_mode & kHoldsEvents) && candidate.event)
        candidate.event->addReference();
}

void MEditCandidateList::giveBack(const Candidate& candidate) const
{
    if ((m_mode & kHoldsContexts) && candidate.context)
        candidate.context->releaseReference();
    if ((m_mode & kHoldsEvents) && candidate.event)
        candidate.event->releaseReference();
}

bool MEditCandidateList::add(MEvent* event, MEditContext* context)
{
    return insertAt(count(), event, context);
}

bool MEditCandidateList::insertAt(int32_t index, MEvent* event, MEditContext* context)
{
    if (index < 0 || index > count() || !makeRoom())
        return false;
    const Candidate candidate{event, context};
    m_candidates.insert(m_candidates.begin() + index, candidate);
    hold(candidate);
    return true;
}

void MEditCandidateList::removeAt(int32_t index)
{
    if (index < 0 || index >= count())
        return;
    const Candidate candidate = m_candidates[static_cast<size_t>(index)];
    m_candidates.erase(m_candidates.begin() + index);
    // Last: releasing may run destructors that look at this list.
    giveBack(candidate);
}

bool MEditCandidateList::remove(MEvent* event)
{
    for (int32_t i = 0; i < count(); ++i)
        if (m_candidates[static_cast<size_t>(i)].event == event) {
            removeAt(i);
            return true;
        }
    return false;
}

void MEditCandidateList::clear()
{
    std::vector<Candidate> taken;
    taken.swap(m_candidates);
    m_candidates.reserve(taken.capacity());
    if (m_mode & kHoldsContexts)
        for (const Candidate& candidate : taken)
            if (candidate.context)
                candidate.context->releaseReference();
    if (m_mode & kHoldsEvents)
        for (const Candidate& candidate : taken)
            if (candidate.event)
                candidate.event->releaseReference();
}

void MEditCandidateList::takeAll(MEditCandidateList& other)
{
    if (&other == this)
        return;
    for (const Candidate& candidate : other.m_candidates)
        (void)add(candidate.event, candidate.context);
    other.clear();
}

MEvent* MEditCandidateList::eventAt(int32_t index) const
{
    return index >= 0 && index < count() ? m_candidates[static_cast<size_t>(index)].event : nullptr;
}

MEditContext* MEditCandidateList::contextAt(int32_t index) const
{
    return index >= 0 && index < count() ? m_candidates[static_cast<size_t>(index)].context : nullptr;
}

bool MEditCandidateList::hasEventWithContent(const MDataNode* node) const
{
    for (const Candidate& candidate : m_candidates)
        if (candidate.event && candidate.event->getNode() == node)
            return true;
    return false;
}
