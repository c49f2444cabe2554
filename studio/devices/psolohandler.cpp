#include "studio/devices/psolohandler.h"

#include <algorithm>


namespace {

bool contains(const std::vector<PSoloHandler*>& list, const PSoloHandler* h)
{
    return std::find(list.begin(), list.end(), h) != list.end();
}

void addOnce(std::vector<PSoloHandler*>& list, PSoloHandler* h)
{
    if (!contains(list, h))
        list.push_back(h);
}

void removeFrom(std::vector<PSoloHandler*>& list, const PSoloHandler* h)
{
    list.erase(std::remove(list.begin(), list.end(), h), list.end());
    if (list.empty())
        list.shrink_to_fit(); // an emptied list holds nothing, as a handler that never had one
}

const std::vector<PSoloHandler*> s_noGroup;

} // namespace

PSoloHandler::PSoloHandler() = default;

PSoloHandler::PSoloHandler(const PSoloHandler& other) : m_state(other.m_state) {}

PSoloHandler::~PSoloHandler()
{
    if (m_manager)
        m_manager->forget(this);
    for (PSoloHandler* source : m_sources)
        removeFrom(source->m_destinations, this);
    leaveGroup();
    for (PSoloHandler* destination : m_destinations)
        removeFrom(destination->m_sources, this);
    for (PSoloHandler* follower : m_muteFollowers)
        removeFrom(follower->m_muteLeaders, this);
    for (PSoloHandler* leader : m_muteLeaders)
        removeFrom(leader->m_muteFollowers, this);
}

bool PSoloHandler::applySolo(bool on)
{
    return on;
}

void PSoloHandler::restoreMute()
{
    if (isMuteSaved() != isMuted())
        setMuteBit(applyMute(isMuteSaved()));
}

void PSoloHandler::link(PSoloHandler* other)
{
    if (!other || other == this || isLinked(other))
        return;
    other->leaveGroup();
    if (!m_linkGroup) {
        m_linkGroup = std::make_shared<Group>();
        m_linkGroup->push_back(this);
    }
    m_linkGroup->push_back(other);
    other->m_linkGroup = m_linkGroup;
}

void PSoloHandler::unlink(PSoloHandler* other)
{
    if (other && isLinked(other))
        other->leaveGroup();
}

bool PSoloHandler::isLinked(const PSoloHandler* other) const
{
    return other && m_linkGroup && other->m_linkGroup == m_linkGroup;
}

const std::vector<PSoloHandler*>& PSoloHandler::getLinkGroup() const
{
    return m_linkGroup ? *m_linkGroup : s_noGroup;
}

void PSoloHandler::leaveGroup()
{
    if (!m_linkGroup)
        return;
    std::shared_ptr<Group> group = std::move(m_linkGroup);
    removeFrom(*group, this);
    if (group->size() == 1) {
        // A group of one is no group: its last member lets go of it as well.
        group->front()->m_linkGroup.reset();
        group->clear();
    }
}

void PSoloHandler::addSource(PSoloHandler* other)
{
    if (!other || other == this)
        return;
    addOnce(m_sources, other);
    addOnce(other->m_destinations, this);
}

void PSoloHandler::removeSource(PSoloHandler* other)
{
    if (!other)
        return;
    removeFrom(m_sources, other);
    removeFrom(other->m_destinations, this);
}

void PSoloHandler::addMuteFollower(PSoloHandler* other)
{
    if (!other || other == this)
        return;
    addOnce(m_muteFollowers, other);
    addOnce(other->m_muteLeaders, this);
}

void PSoloHandler::removeMuteFollower(PSoloHandler* other)
{
    if (!other)
        return;
    removeFrom(m_muteFollowers, other);
    removeFrom(other->m_muteLeaders, this);
}
