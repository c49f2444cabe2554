#include "foundation/message/fmessenger.h"

#include <algorithm>
#include <cstring>

#include "foundation/message/fmessage.h"
#include "foundation/message/fpostedmessage.h"
#include "foundation/message/inetmessenger.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cminterfaces.h"
#include "foundation/object/fhostclasses.h"
#include "foundation/object/fuid.h"
#include "platform/thread.h"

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
    if (Orvantide::offerInterface(iid, obj, Orvantide::kUncounted,
                                  {{IMessagePoster::iid, static_cast<IMessagePoster*>(&m_poster)}}))
        return kResultOk;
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

bool FMessenger::isIdle() const
{
    return m_queuedCount.load(std::memory_order_acquire) == 0 && m_callCount.load(std::memory_order_acquire) == 0;
}

void FMessenger::beginCall(const void* target)
{
    std::lock_guard<std::mutex> guard(m_callLock);
    m_calls.push_back({target, platform::currentThreadId()});
    m_callCount.fetch_add(1, std::memory_order_acq_rel);
}

void FMessenger::endCall(const void* target)
{
    {
        std::lock_guard<std::mutex> guard(m_callLock);
        const int32_t self = platform::currentThreadId();
        const auto it = std::find_if(m_calls.rbegin(), m_calls.rend(),
                                     [&](const Call& c) { return c.target == target && c.thread == self; });
        if (it != m_calls.rend())
            m_calls.erase(std::next(it).base());
        m_callCount.fetch_sub(1, std::memory_order_acq_rel);
    }
    m_callEnded.notify_all();
}

void FMessenger::waitForCalls(const void* target)
{
    if (!target || m_callCount.load(std::memory_order_acquire) == 0)
        return;
    const int32_t self = platform::currentThreadId();
    std::unique_lock<std::mutex> guard(m_callLock);
    m_callEnded.wait(guard, [&] {
        return std::none_of(m_calls.begin(), m_calls.end(),
                            [&](const Call& c) { return c.target == target && c.thread != self; });
    });
}

void FMessenger::cancelPosted(FUnknown* target, const FMessage* filter)
{
    // An entry counts until its call has ended, so a delivery running on another thread is seen.
    if (!target || isIdle())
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
    if (!filter)
        waitForCalls(target);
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
    {
        FScopedLock delivery(&m_deliveryLock);
        FScopedLock pending(&m_pendingLock);
        if (m_delivery.empty())
            m_delivery.swap(m_pending);
        else {
            m_delivery.insert(m_delivery.end(), m_pending.begin(), m_pending.end());
            m_pending.clear();
        }
        m_pendingCount.store(0, std::memory_order_release);
    }
    for (;;) {
        FPostedMessage* entry;
        {
            FScopedLock delivery(&m_deliveryLock);
            if (m_delivery.empty())
                break;
            entry = m_delivery.front();
            m_delivery.pop_front();
            // Entered while the entry is still out of a canceller's reach, so a withdrawal that
            // no longer finds it waits for this call instead.
            beginCall(entry->getTarget());
        }
        FUnknown* target = entry->getTarget();
        (void)entry->deliver();
        endCall(target);
        entry->releaseReference();
        // The entry leaves the count only now, so that a withdrawal never takes the fast way out
        // while its call runs.
        m_queuedCount.fetch_sub(1, std::memory_order_release);
    }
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
    CmObject* object;
    {
        FScopedLock registry(&m_registryLock);
        const auto it = m_receivers.find(name);
        if (it == m_receivers.end())
            return false;
        object = it->second;
        m_receivers.erase(it);
        updateRegistryEmpty();
    }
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
    INetMessenger* net = nullptr;
    CmObject* receiver = nullptr;
    {
        FScopedLock registry(&m_registryLock);
        if (forward && m_netMessenger) {
            net = m_netMessenger;
            beginCall(net);
        }
        const auto it = m_receivers.find(name);
        if (it != m_receivers.end()) {
            receiver = it->second;
            beginCall(receiver);
        }
    }
    if (net) {
        net->forwardMessage(name, message);
        endCall(net);
    }
    if (!receiver)
        return 0;
    const int32_t result = receiver->notify(message);
    endCall(receiver);
    return result;
}

void FMessenger::postToNamed(const char* name, FMessage* message, bool forward)
{
    if (!message)
        return;
    INetMessenger* net = nullptr;
    {
        FScopedLock registry(&m_registryLock);
        if (forward && m_netMessenger && name) {
            net = m_netMessenger;
            beginCall(net);
        }
    }
    if (net) {
        net->forwardMessage(name, *message);
        endCall(net);
    }
    CmObject* receiver = nullptr;
    {
        // Posted under the registry lock, so a receiver that unregisters meanwhile has its entry
        // cancelled after it was queued, never before.
        FScopedLock registry(&m_registryLock);
        const auto it = name ? m_receivers.find(name) : m_receivers.end();
        if (it != m_receivers.end()) {
            receiver = it->second;
            post(receiver, message, false);
        }
    }
    if (!receiver)
        message->releaseReference();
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
    std::shared_ptr<Group> group;
    Group members;
    {
        FScopedLock registry(&m_registryLock);
        group = findGroup(number);
        if (!group)
            return false;
        members = *group;
    }
    // Handlers may join, leave or destroy members: walk a copy and skip whoever has left.
    for (CmObject* member : members) {
        {
            FScopedLock registry(&m_registryLock);
            if (std::find(group->begin(), group->end(), member) == group->end())
                continue;
            beginCall(member);
        }
        (void)member->notify(message);
        endCall(member);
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
    if (isIdle() && m_registryEmpty.load(std::memory_order_acquire))
        return;
    {
        FScopedLock registry(&m_registryLock);
        std::erase_if(m_receivers, [object](const auto& pair) { return pair.second == object; });
        for (const auto& group : m_groups)
            std::erase(*group, object);
        updateRegistryEmpty();
    }
    // Outside the registry lock: the wait for a call in progress must not hold up other threads.
    cancelPosted(object);
    waitForCalls(object);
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
    {
        FScopedLock registry(&m_registryLock);
        if (m_netMessenger != messenger)
            return;
        m_netMessenger = nullptr;
    }
    waitForCalls(messenger);
}

// --- the interface part

tresult FMessenger::Poster::queryInterface(const Orvantide::TUID iid, void** obj)
{
    auto* poster = static_cast<IMessagePoster*>(this);
    if (Orvantide::offerInterface(iid, obj, Orvantide::kUncounted,
                                  {{IMessagePoster::iid, poster}, {FUnknown::iid, poster}}))
        return kResultOk;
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
