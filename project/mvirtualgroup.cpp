#include "project/mvirtualgroup.h"

#include <algorithm>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/stream/fstream.h"
#include "project/mevent.h"

CM_REGISTER_CLASS(MVirtualGroup, 0)
CM_REGISTER_PERSISTENT(MVirtualGroup)
CM_REGISTER_ABSTRACT_CLASS(MVirtualGroupAccessor, 0)

namespace {
constexpr const char* kMembersKey = "Events";
} // namespace

MVirtualGroup::MVirtualGroup(const char* name) : MDataNode(name) {}

MVirtualGroup::MVirtualGroup(const MVirtualGroup& other) : MDataNode(other), m_members(other.m_members)
{
    for (MEvent* member : m_members)
        member->addReference();
}

MVirtualGroup::~MVirtualGroup()
{
    for (MEvent* member : m_members)
        member->releaseReference();
}

MEvent* MVirtualGroup::getAt(int32_t index) const
{
    return index >= 0 && index < getCount() ? m_members[static_cast<size_t>(index)] : nullptr;
}

bool MVirtualGroup::contains(const MEvent* event) const
{
    return event && event->hasFlag(MEvent::kVirtualGroupMember) && std::find(m_members.begin(), m_members.end(), event) != m_members.end();
}

Orvantide::IPtr<MAccessor> MVirtualGroup::newAccessor(MLockMode mode)
{
    return Orvantide::IPtr<MAccessor>::adopt(new MVirtualGroupAccessor(this, mode));
}

// The member mark on the event keeps it in one group at most.
bool MVirtualGroup::insert(MEvent* event)
{
    if (!event || event->hasFlag(MEvent::kVirtualGroupMember))
        return false;
    adoptMember(event);
    return true;
}

// Stored members are marked whatever flags they were stored with.
void MVirtualGroup::adoptMember(MEvent* event)
{
    if (std::find(m_members.begin(), m_members.end(), event) != m_members.end())
        return;
    event->addFlags(MEvent::kVirtualGroupMember);
    m_members.push_back(event);
    event->addReference();
    addFlags(kChangeMembership);
}

bool MVirtualGroup::remove(MEvent* event)
{
    auto found = std::find(m_members.begin(), m_members.end(), event);
    if (found == m_members.end())
        return false;
    m_members.erase(found);
    event->clearFlags(MEvent::kVirtualGroupMember);
    addFlags(kChangeMembership);
    event->releaseReference();
    return true;
}

bool MVirtualGroup::writeObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    if (!MDataNode::writeObject(archive) || !stream || !stream->writeInt32(getCount()))
        return false;
    for (MEvent* member : m_members)
        if (!archive.writeObject(member, true))
            return false;
    return true;
}

bool MVirtualGroup::readObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    int32_t n = 0;
    if (!MDataNode::readObject(archive) || !stream || !stream->readInt32(n))
        return false;
    if (n < 0 || n > archive.getBytesLeft() / 4) {
        archive.setError(FObjectArchiveBase::kRecordError);
        return false;
    }
    for (int32_t i = 0; i < n; ++i) {
        const auto object = archive.readObject(MEvent::kClassName, true);
        if (!object) {
            if (archive.getError() != FObjectArchiveBase::kNoError)
                return false;
            continue;
        }
        adoptMember(static_cast<MEvent*>(object.get()));
    }
    return true;
}

bool MVirtualGroup::storeAttributes(FAttributes& attributes)
{
    if (!MDataNode::storeAttributes(attributes))
        return false;
    for (MEvent* member : m_members)
        if (!attributes.addPlainListObject(kMembersKey, member))
            return false;
    return true;
}

bool MVirtualGroup::restoreAttributes(FAttributes& attributes)
{
    const bool ok = MDataNode::restoreAttributes(attributes);
    for (int32_t i = 0, n = attributes.getListCount(kMembersKey); i < n; ++i)
        if (const auto object = attributes.getNextListObject(kMembersKey, MEvent::kClassName))
            adoptMember(static_cast<MEvent*>(object.get()));
    return ok;
}

// --- MVirtualGroupAccessor

MVirtualGroupAccessor::MVirtualGroupAccessor(MVirtualGroup* group, MLockMode mode) : MAccessor(mode), m_group(group)
{
    m_group->addReference();
}

MVirtualGroupAccessor::MVirtualGroupAccessor(const MVirtualGroupAccessor& other)
    : MAccessor(other), m_group(other.m_group), m_index(other.m_index)
{
    m_group->addReference();
}

MVirtualGroupAccessor::~MVirtualGroupAccessor()
{
    m_group->releaseReference();
}

MEvent* MVirtualGroupAccessor::next()
{
    MEvent* answer = current();
    if (!isDone())
        ++m_index;
    while (!isDone() && !accepts(m_group->getAt(m_index)))
        ++m_index;
    return answer;
}

MEvent* MVirtualGroupAccessor::previous()
{
    MEvent* answer = current();
    if (!isDone())
        --m_index;
    while (!isDone() && !accepts(m_group->getAt(m_index)))
        --m_index;
    return answer;
}

void MVirtualGroupAccessor::first()
{
    m_index = 0;
    while (!isDone() && !accepts(m_group->getAt(m_index)))
        ++m_index;
}

void MVirtualGroupAccessor::last()
{
    m_index = m_group->getCount() - 1;
    while (!isDone() && !accepts(m_group->getAt(m_index)))
        --m_index;
}

int32_t MVirtualGroupAccessor::count()
{
    int32_t n = 0;
    for (int32_t i = 0; i < m_group->getCount(); ++i)
        if (accepts(m_group->getAt(i)))
            ++n;
    return n;
}

MEvent* MVirtualGroupAccessor::getAt(int32_t index)
{
    for (int32_t i = 0, seen = -1; i < m_group->getCount(); ++i)
        if (accepts(m_group->getAt(i)) && ++seen == index)
            return m_group->getAt(i);
    return nullptr;
}

void MVirtualGroupAccessor::seek(MEvent* event)
{
    for (m_index = 0; !isDone() && m_group->getAt(m_index) != event; ++m_index) {
    }
}

bool MVirtualGroupAccessor::removeCurrent()
{
    MEvent* member = current();
    if (!member)
        return false;
    // The next member moves into this index.
    if (!m_group->remove(member))
        return false;
    while (!isDone() && !accepts(m_group->getAt(m_index)))
        ++m_index;
    return true;
}

int32_t MVirtualGroupAccessor::indexOf(MEvent* event)
{
    if (!event)
        return -1;
    for (int32_t i = 0, seen = -1; i < m_group->getCount(); ++i) {
        MEvent* member = m_group->getAt(i);
        if (!accepts(member))
            continue;
        ++seen;
        if (member == event)
            return seen;
    }
    return -1;
}

bool MVirtualGroupAccessor::removeAll()
{
    for (int32_t i = m_group->getCount() - 1; i >= 0; --i)
        if (MEvent* member = m_group->getAt(i); accepts(member))
            (void)m_group->remove(member);
    m_index = 0;
    return true;
}
