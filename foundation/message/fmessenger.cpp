#include "foundation/message/fmessenger.h"

#include <algorithm>
#include <cstring>

#include "foundation/message/fmessage.h"
#include "foundation/message/fpostedmessage.h"
#include "foundation/message/inetmessenger.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/fhostclasses.h"
#include "foundation/object/fuid.h"

// A record without creator: a messenger made by class name would never be freed.
CM_REGISTER_ABSTRACT_CLASS(FMessenger, 0)

// C3BB1A7E 4A0042AB 95143F8E 6042499D in identifier byte order.
const Orvantide::TUID IMessagePoster::iid = {0x7E, 0x1A, 0xBB, 0xC3, 0x00, 0x4A, 0xAB, 0x42,
                                             0x95, 0x14, 0x3F, 0x8E, 0x60, 0x42, 0x49, 0x9D};

namespace {

using Orvantide::FUnknown;
using Orvantide::kResultFalse;
using Orvantide::kResultOk;
using Orvantide::tresult;

// Set when the application clears the pointer or the program-wide messenger is destroyed at exit;
// trivially destructible, so it still answers while other statics are destroyed after it.
std::atomic<bool> s_instanceGone{false};

struct GlobalMessenger {
    FMessenger messenger;
    ~GlobalMessenger() { s_instanceGone.store(true, std::memory_order_release); }
};

// Built before main, as the program expects of its one messenger.
[[maybe_unused]] FMessenger* const s_earlyMessenger = FMessenger::instance();

FUnknown* createMessagePoster()
{
    FMessenger* messenger = FMessenger::instance();
    return messenger ? messenger->getPoster() : nullptr;
}

void registerMessagePoster()
{
    (void)registerHostClass(FUID(IMessagePoster::iid), &createMessagePoster);
}

[[maybe_unused]] const int32_t s_messagePosterRegistration = registerStartupFunction(0, &registerMessagePoster);

bool sameName(const FMessage* a, const FMessage* b)
{
    return a->getName().compareString(b->getName(), Orvantide::kCompareByDefault) == 0;
}

} // namespace

FMessenger::FMessenger() = default;

FMessenger::~FMessenger()
{
    EntryList entries;
    {
        FScopedLock delivery(&m_deliveryLock);
        FScopedLock pending(&m_pendingLock);
        entries.swap(m_delivery);
        entries.insert(entries.end(), m_pending.begin(), m_pending.end());
        m_pending.clear();
        m_pendingCount.store(0);
        m_queuedCount.store(0);
    }
    for (FPostedMessage* entry : entries)
        entry->releaseReference();
}

FMessenger* FMessenger::instance()
{
    if (s_instanceGone.load(std::memory_order_acquire))
        return nullptr;
    static GlobalMessenger global;
    return s_instanceGone.load(std::memory_order_acquire) ? nullptr : &global.messenger;
}

void FMessenger::clearInstance()
{
    s_instanceGone.store(true, std::memory_order_release);
}

tresult FMessenger::queryInterface(const Orvantide::TUID iid, void** obj)
{
    if (obj && iid && std::memcmp(iid, IMessagePoster::iid, sizeof(Orvantide::TUID)) == 0) {
        *obj = &m_poster;
        return kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

// --- posted messages

void FMessenger::post(FUnknown* target, FMessage* message, bool unique)
{
    if (!message)
        return;
    if (!target) {
        message->releaseReference();
        return;
    }
    bool dropped = false;
    {
        FScopedLock guard(&m_pendingLock);
        if (unique) {
            dropped = std::any_of(m_pending.begin(), m_pending.end(), [&](const FPostedMessage* entry) {
                return entry->getTarget() == target && sameName(entry->getMessage(), message);
            });
        }
        if (!dropped) {
            m_pending.push_back(new FPostedMessage(message, target));
            m_queuedCount.fetch_add(1, std::memory_order_relaxed);
            // Written only under the pending lock, so a plain store does.
            m_pendingCount.store(static_cast<int32_t>(m_pending.size()), std::memory_order_release);
        }
    }
    // Released outside the lock: the message's arguments may hold objects that withdraw as they go.
    if (dropped)
        message->releaseReference();
}

void FMessenger::takeMatching(EntryList& list, FUnknown* target, const FMessage* filter,
                              std::vector<FPostedMessage*>& out)
{
    auto keep = list.begin();
    for (auto it = list.begin(); it != list.end(); ++it) {
        FPostedMessage* entry = *it;
        if (entry->getTarget() == target && (!filter || sameName(entry->getMessage(), filter)))
            out.push_back(entry);
        else
            *keep++ = entry;
    }
    list.erase(keep, list.end());
}

void FMessenger::cancelPosted(FUnknown* target, const FMessage* filter)
{
    // An entry counts until it has been delivered and released, so a delivery running on another
    // thread is always waited for below.
    if (!target || m_queuedCount.load(std::memory_order_acquire) == 0)
        return;
    std::vector<FPostedMessage*> removed;
    {
        FScopedLock delivery(&m_deliveryLock);
        FScopedLock pending(&m_pendingLock);
        takeMatching(m_pending, target, filter, removed);
        m_pendingCount.store(static_cast<int32_t>(m_pending.size()), std::memory_order_release);
        takeMatching(m_delivery, target, filter, removed);
        m_queuedCount.fetch_sub(static_cast<int32_t>(removed.size()), std::memory_order_release);
    }
    for (FPostedMessage* entry : removed)
        entry->releaseReference();
}

bool FMessenger::hasPosted(FUnknown* target)
{
    FScopedLock delivery(&m_deliveryLock);
    FScopedLock pending(&m_pendingLock);
    if (!target)
        return !m_pending.empty();
    const auto forTarget = [target](const FPostedMessage* entry) { return entry->getTarget() == target; };
    return std::any_of(m_pending.begin(), m_pending.end(), forTarget) ||
           std::any_of(m_delivery.begin(), m_delivery.end(), forTarget);
}

void FMessenger::dispatchPosted()
{
    if (m_hold.load(std::memory_order_relaxed))
        return;
    if (m_skipNext.load(std::memory_order_relaxed) && m_skipNext.exchange(false))
        return;
    if (m_pendingCount.load(std::memory_order_acquire) == 0)
        return;
    // The registry lock first: handlers may send to names or change the registry, and every path
    // that holds the registry lock may wait for the delivery lock.
    FScopedLock registry(&m_registryLock);
    FScopedLock delivery(&m_deliveryLock);
    {
        FScopedLock pending(&m_pendingLock);
        if (m_delivery.empty())
            m_delivery.swap(m_pending);
        else {
            m_delivery.insert(m_delivery.end(), m_pending.begin(), m_pending.end());
            m_pending.clear();
        }
        m_pendingCount.store(0, std::memory_order_release);
    }
    // Entries leave the count only after the batch, so that withdrawing waits for any of them.
    int32_t delivered = 0;
    while (!m_delivery.empty()) {
        FPostedMessage* entry = m_delivery.front();
        m_delivery.pop_front();
        (void)entry->deliver();
        entry->releaseReference();
        ++delivered;
    }
    m_queuedCount.fetch_sub(delivered, std::memory_order_release);
}

// --- named receivers

void FMessenger::updateRegistryEmpty()
{
    bool empty = m_receivers.empty();
    for (const auto& group : m_groups)
        empty = empty && group->empty();
    m_registryEmpty.store(empty, std::memory_order_release);
}

bool FMessenger::registerReceiver(const char* name, CmObject* object)
{
    if (!name || !object)
        return false;
    FScopedLock registry(&m_registryLock);
    const bool added = m_receivers.emplace(name, object).second;
    if (added)
        m_registryEmpty.store(false, std::memory_order_release);
    return added;
}

bool FMessenger::unregisterReceiver(const char* name)
{
    if (!name)
        return false;
    FScopedLock registry(&m_registryLock);
    const auto it = m_receivers.find(name);
    if (it == m_receivers.end())
        return false;
    CmObject* object = it->second;
    m_receivers.erase(it);
    updateRegistryEmpty();
    cancelPosted(object);
    return true;
}

CmObject* FMessenger::findReceiver(const char* name)
{
    if (!name)
        return nullptr;
    FScopedLock registry(&m_registryLock);
    const auto it = m_receivers.find(name);
    return it == m_receivers.end() ? nullptr : it->second;
}

int32_t FMessenger::sendToNamed(const char* name, FMessage& message, bool forward)
{
    if (!name)
        return 0;
    FScopedLock registry(&m_registryLock);
    if (forward && m_netMessenger)
        m_netMessenger->forwardMessage(name, message);
    const auto it = m_receivers.find(name);
    if (it == m_receivers.end())
        return 0;
    return it->second->notify(message);
}

void FMessenger::postToNamed(const char* name, FMessage* message, bool forward)
{
    if (!message)
        return;
    FScopedLock registry(&m_registryLock);
    if (forward && m_netMessenger && name)
        m_netMessenger->forwardMessage(name, *message);
    const auto it = name ? m_receivers.find(name) : m_receivers.end();
    if (it == m_receivers.end()) {
        message->releaseReference();
        return;
    }
    post(it->second, message, false);
}

// --- groups

std::shared_ptr<FMessenger::Group> FMessenger::findGroup(int32_t number) const
{
    if (number < 1 || number > static_cast<int32_t>(m_groups.size()))
        return nullptr;
    return m_groups[static_cast<size_t>(number - 1)];
}

int32_t FMessenger::createGroup()
{
    FScopedLock registry(&m_registryLock);
    m_groups.push_back(std::make_shared<Group>());
    return static_cast<int32_t>(m_groups.size());
}

bool FMessenger::joinGroup(int32_t number, CmObject* object)
{
    FScopedLock registry(&m_registryLock);
    const std::shared_ptr<Group> group = findGroup(number);
    if (!group || !object)
        return false;
    group->push_back(object);
    m_registryEmpty.store(false, std::memory_order_release);
    return true;
}

bool FMessenger::leaveGroup(int32_t number, CmObject* object)
{
    FScopedLock registry(&m_registryLock);
    const std::shared_ptr<Group> group = findGroup(number);
    if (!group)
        return false;
    const auto it = std::find(group->begin(), group->end(), object);
    if (it != group->end())
        group->erase(it);
    updateRegistryEmpty();
    return true;
}

bool FMessenger::removeGroup(int32_t number)
{
    FScopedLock registry(&m_registryLock);
    const std::shared_ptr<Group> group = findGroup(number);
    if (!group)
        return false;
    // Emptied too, so that a sendToGroup running through it calls no one further.
    group->clear();
    m_groups.erase(m_groups.begin() + (number - 1));
    updateRegistryEmpty();
    return true;
}

int32_t FMessenger::getGroupCount()
{
    FScopedLock registry(&m_registryLock);
    return static_cast<int32_t>(m_groups.size());
}

bool FMessenger::sendToGroup(int32_t number, FMessage& message)
{
    FScopedLock registry(&m_registryLock);
    const std::shared_ptr<Group> group = findGroup(number);
    if (!group)
        return false;
    // Handlers may join, leave or destroy members: walk a copy and skip whoever has left.
    const Group members = *group;
    for (CmObject* member : members) {
        if (std::find(group->begin(), group->end(), member) != group->end())
            (void)member->notify(message);
    }
    return true;
}

void FMessenger::postToGroup(int32_t number, FMessage* message)
{
    if (!message)
        return;
    {
        FScopedLock registry(&m_registryLock);
        if (const std::shared_ptr<Group> group = findGroup(number)) {
            for (CmObject* member : *group)
                post(member, static_cast<FMessage*>(message->clone()), false);
        }
    }
    message->releaseReference();
}

// --- withdrawal

void FMessenger::removeObject(CmObject* object)
{
    if (!object)
        return;
    if (m_queuedCount.load(std::memory_order_acquire) == 0 && m_registryEmpty.load(std::memory_order_acquire))
        return;
    FScopedLock registry(&m_registryLock);
    std::erase_if(m_receivers, [object](const auto& pair) { return pair.second == object; });
    for (const auto& group : m_groups)
        std::erase(*group, object);
    updateRegistryEmpty();
    cancelPosted(object);
}

bool FMessenger::registerNetMessenger(INetMessenger* messenger)
{
    FScopedLock registry(&m_registryLock);
    if (!messenger || m_netMessenger)
        return false;
    m_netMessenger = messenger;
    return true;
}

void FMessenger::unregisterNetMessenger(INetMessenger* messenger)
{
    FScopedLock registry(&m_registryLock);
    if (m_netMessenger == messenger)
        m_netMessenger = nullptr;
}

// --- the interface part

tresult FMessenger::Poster::queryInterface(const Orvantide::TUID iid, void** obj)
{
    if (obj && iid &&
        (std::memcmp(iid, IMessagePoster::iid, sizeof(Orvantide::TUID)) == 0 ||
         std::memcmp(iid, FUnknown::iid, sizeof(Orvantide::TUID)) == 0)) {
        *obj = static_cast<IMessagePoster*>(this);
        return kResultOk;
    }
    return m_owner.queryInterface(iid, obj);
}

tresult FMessenger::Poster::post(FUnknown* target, FUnknown* message)
{
    FMessage* posted = FMessage::fromUnknown(message);
    if (!posted || !target)
        return kResultFalse;
    m_owner.post(target, posted, false);
    return kResultOk;
}

tresult FMessenger::Poster::cancelPosted(FUnknown* target, FUnknown* filter)
{
    m_owner.cancelPosted(target, FMessage::fromUnknown(filter));
    return kResultOk;
}

tresult FMessenger::Poster::hasPosted(FUnknown* target)
{
    return m_owner.hasPosted(target) ? kResultOk : kResultFalse;
}
