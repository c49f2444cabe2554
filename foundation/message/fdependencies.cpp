#include "foundation/message/fdependencies.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>

#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cmdependencyhooks.h"
#include "foundation/object/cminterfaces.h"
#include "foundation/object/fhostclasses.h"
#include "foundation/object/fuid.h"

CM_REGISTER_ABSTRACT_CLASS(FDependencies, 0)

namespace {

std::atomic<FDependencies*> s_instance{nullptr};
std::atomic<bool> s_destroyed{false};

// Most objects have a handful of dependents; only larger lists cost an allocation per delivery.
constexpr int32_t kInlineDependents = 16;

bool addressLess(const CmObject* a, const CmObject* b)
{
    return std::less<const CmObject*>()(a, b);
}

} // namespace

FDependencies* FDependencies::instance()
{
    if (FDependencies* manager = s_instance.load(std::memory_order_acquire))
        return manager;
    // At exit, code that runs after the manager has gone finds none rather than a dead one.
    if (s_destroyed.load(std::memory_order_acquire))
        return nullptr;
    static FDependencies s_manager;
    return s_instance.load(std::memory_order_acquire);
}

FDependencies::FDependencies()
{
    s_instance.store(this, std::memory_order_release);
}

FDependencies::~FDependencies()
{
    FDependencies* self = this;
    if (s_instance.compare_exchange_strong(self, nullptr))
        s_destroyed.store(true, std::memory_order_release);
}

namespace {

// CmObject's dependency calls land here; the object folder cannot include this one.
const CmDependencyHooks s_managerHooks = {
    [](CmObject* object, CmObject* dependent) {
        if (FDependencies* manager = FDependencies::instance())
            (void)manager->addDependent(object, dependent);
    },
    [](CmObject* object, CmObject* dependent) {
        if (FDependencies* manager = FDependencies::instance())
            (void)manager->removeDependent(object, dependent);
    },
    [](CmObject* object, int32_t message) {
        if (FDependencies* manager = FDependencies::instance())
            (void)manager->notifyChanged(object, message);
    },
    [](CmObject* object, int32_t message) {
        FDependencies* manager = FDependencies::instance();
        if (manager)
            manager->deferChanged(object, message);
        return manager != nullptr;
    },
};

const CmDependencyHooks* const s_previousHooks = cmSetDependencyHooks(&s_managerHooks);

} // namespace

int32_t FDependencies::bucketOf(const CmObject* object)
{
    return static_cast<int32_t>((reinterpret_cast<uintptr_t>(object) >> 12) % kBucketCount);
}

size_t FDependencies::firstPairOf(const std::vector<Pair>& bucket, const CmObject* object)
{
    const auto it = std::lower_bound(bucket.begin(), bucket.end(), object,
                                     [](const Pair& pair, const CmObject* key) { return addressLess(pair.object, key); });
    if (it == bucket.end() || it->object != object)
        return bucket.size();
    return static_cast<size_t>(it - bucket.begin());
}

bool FDependencies::hasPairsLocked(const CmObject* object) const
{
    const std::vector<Pair>& bucket = m_buckets[bucketOf(object)];
    return firstPairOf(bucket, object) < bucket.size();
}

bool FDependencies::isNotifyingLocked(const CmObject* object) const
{
    for (const Notifying* record = m_notifying; record; record = record->next)
        if (record->object == object)
            return true;
    return false;
}

void FDependencies::dropDeferredLocked(const CmObject* object)
{
    std::erase_if(m_deferred, [object](const Notice& notice) { return notice.object == object; });
}

bool FDependencies::addDependent(CmObject* object, CmObject* dependent)
{
    if (!object || !dependent)
        return false;
    FScopedLock lock(&m_lock);
    std::vector<Pair>& bucket = m_buckets[bucketOf(object)];
    // Behind the object's existing pairs, so dependents are called in the order they were added.
    const auto at = std::upper_bound(bucket.begin(), bucket.end(), object,
                                     [](const CmObject* key, const Pair& pair) { return addressLess(key, pair.object); });
    bucket.insert(at, Pair{object, dependent});
    return true;
}

bool FDependencies::removeDependent(CmObject* object, CmObject* dependent)
{
    if (!object && !dependent)
        return false;
    FScopedLock lock(&m_lock);

    // Deliveries in progress skip the removed dependents from now on. Removing all of an object's
    // dependents (no dependent given) stops its deliveries in progress as well.
    for (Notifying* record = m_notifying; record; record = record->next) {
        if (object && record->object != object)
            continue;
        for (int32_t i = 0; i < record->count; ++i) {
            std::atomic_ref<CmObject*> entry(record->dependents[i]);
            CmObject* current = entry.load(std::memory_order_relaxed);
            if (current && (!dependent || current == dependent))
                entry.store(nullptr, std::memory_order_release);
        }
    }

    if (!object) {
        for (std::vector<Pair>& bucket : m_buckets)
            std::erase_if(bucket, [dependent](const Pair& pair) { return pair.dependent == dependent; });
        return true;
    }

    std::vector<Pair>& bucket = m_buckets[bucketOf(object)];
    const size_t first = firstPairOf(bucket, object);
    size_t end = first;
    while (end < bucket.size() && bucket[end].object == object)
        ++end;
    const auto kept = std::remove_if(bucket.begin() + static_cast<ptrdiff_t>(first),
                                     bucket.begin() + static_cast<ptrdiff_t>(end),
                                     [dependent](const Pair& pair) { return !dependent || pair.dependent == dependent; });
    bucket.erase(kept, bucket.begin() + static_cast<ptrdiff_t>(end));
    // Queued notices may still be meant for the object's component listeners.
    FComponentDependencies* components = FComponentDependencies::existing();
    if (!dependent || (!hasPairsLocked(object) && !(components && components->hasListeners(object))))
        dropDeferredLocked(object);
    return true;
}

bool FDependencies::notifyChanged(CmObject* object, int32_t message)
{
    if (!object)
        return false;

    CmObject* inlineList[kInlineDependents];
    std::vector<CmObject*> largeList;
    Notifying record{object, inlineList, 0, nullptr};
    {
        FScopedLock lock(&m_lock);
        const std::vector<Pair>& bucket = m_buckets[bucketOf(object)];
        const size_t first = firstPairOf(bucket, object);
        size_t end = first;
        while (end < bucket.size() && bucket[end].object == object)
            ++end;
        if (end == first)
            return notifyComponents(object, message);
        // Every dependent is called, however many there are.
        const auto count = static_cast<int32_t>(end - first);
        if (count > kInlineDependents) {
            largeList.resize(static_cast<size_t>(count));
            record.dependents = largeList.data();
        }
        for (int32_t i = 0; i < count; ++i)
            record.dependents[i] = bucket[first + static_cast<size_t>(i)].dependent;
        record.count = count;
        record.next = m_notifying;
        m_notifying = &record;
    }

    bool called = false;
    for (int32_t i = 0; i < record.count; ++i) {
        CmObject* dependent = std::atomic_ref<CmObject*>(record.dependents[i]).load(std::memory_order_acquire);
        if (dependent) {
            dependent->update(object, message);
            called = true;
        }
    }

    {
        FScopedLock lock(&m_lock);
        // Deliveries on other threads may have pushed records above this one.
        for (Notifying** link = &m_notifying; *link; link = &(*link)->next) {
            if (*link == &record) {
                *link = record.next;
                break;
            }
        }
    }
    return notifyComponents(object, message) || called;
}

bool FDependencies::notifyComponents(CmObject* object, int32_t message)
{
    FComponentDependencies* components = FComponentDependencies::existing();
    return components && components->notifyIdentity(static_cast<Orvantide::FUnknown*>(object), message);
}

void FDependencies::deferChanged(CmObject* object, int32_t message)
{
    if (!object)
        return;
    {
        FScopedLock lock(&m_lock);
        FComponentDependencies* components = FComponentDependencies::existing();
        if (hasPairsLocked(object) || (components && components->hasListeners(object))) {
            const Notice notice{object, message};
            if (std::find(m_deferred.begin(), m_deferred.end(), notice) == m_deferred.end())
                m_deferred.push_back(notice);
            return;
        }
    }
    object->onChanged();
}

void FDependencies::deliver(const Notice& notice, std::vector<Notice>& setAside)
{
    bool busy = false;
    {
        FScopedLock lock(&m_lock);
        busy = isNotifyingLocked(notice.object);
    }
    // Never re-entrantly into an object that is still calling its dependents.
    if (busy)
        setAside.push_back(notice);
    else if (notifyChanged(notice.object, notice.message))
        notice.object->onChanged();
}

void FDependencies::deliverDeferredChanges(CmObject* object)
{
    std::vector<Notice> setAside;
    for (;;) {
        Notice notice{};
        {
            FScopedLock lock(&m_lock);
            if (!object) {
                if (m_deferred.empty())
                    break;
                notice = m_deferred.front();
                m_deferred.pop_front();
            } else {
                const auto it = std::find_if(m_deferred.begin(), m_deferred.end(),
                                             [object](const Notice& queued) { return queued.object == object; });
                if (it == m_deferred.end())
                    break;
                notice = *it;
                m_deferred.erase(it);
            }
        }
        deliver(notice, setAside);
    }
    if (!object) {
        if (FComponentDependencies* components = FComponentDependencies::existing())
            components->deliverDeferred();
    }

    if (setAside.empty())
        return;
    FScopedLock lock(&m_lock);
    for (const Notice& notice : setAside) {
        // An equal notice queued meanwhile already stands for this one.
        if (std::find(m_deferred.begin(), m_deferred.end(), notice) == m_deferred.end())
            m_deferred.push_back(notice);
    }
}

void FDependencies::dropDeferredChanges(CmObject* object)
{
    FScopedLock lock(&m_lock);
    dropDeferredLocked(object);
}

int32_t FDependencies::countDependents(const CmObject* object) const
{
    FScopedLock lock(&m_lock);
    const std::vector<Pair>& bucket = m_buckets[bucketOf(object)];
    size_t end = firstPairOf(bucket, object);
    const size_t first = end;
    while (end < bucket.size() && bucket[end].object == object)
        ++end;
    return static_cast<int32_t>(end - first);
}

int32_t FDependencies::countDeferredChanges() const
{
    FScopedLock lock(&m_lock);
    return static_cast<int32_t>(m_deferred.size());
}

// ---------------------------------------------------------------------------------------------------
// Component objects

namespace Orvantide {
// The words F52B7AAE DE72416D 8AF18ACE 9DD7BD5E in the identifier byte layout.
const TUID IDependent::iid = {0xAE, 0x7A, 0x2B, 0xF5, 0x72, 0xDE, 0x6D, 0x41,
                              0x8A, 0xF1, 0x8A, 0xCE, 0x9D, 0xD7, 0xBD, 0x5E};
} // namespace Orvantide

// The words F5246D56 86544D60 B026AFB5 7B697B37 in the identifier byte layout.
const Orvantide::TUID IDependencyService::iid = {0x56, 0x6D, 0x24, 0xF5, 0x54, 0x86, 0x60, 0x4D,
                                                 0xB0, 0x26, 0xAF, 0xB5, 0x7B, 0x69, 0x7B, 0x37};

namespace {

std::mutex s_componentMutex; // guards making and destroying the one instance
std::unique_ptr<FComponentDependencies> s_componentOwner;
std::atomic<FComponentDependencies*> s_component{nullptr};

using Orvantide::sameIid;

Orvantide::FUnknown* createDependencyService()
{
    return FComponentDependencies::instance();
}

[[maybe_unused]] const int32_t s_fdependenciesRegistration = registerStartupFunction(0, [] {
    (void)registerHostClass(FUID(IDependencyService::iid), &createDependencyService);
});

} // namespace

FComponentDependencies* FComponentDependencies::instance()
{
    if (FComponentDependencies* service = s_component.load(std::memory_order_acquire))
        return service;
    std::lock_guard<std::mutex> guard(s_componentMutex);
    if (!s_componentOwner) {
        s_componentOwner.reset(new FComponentDependencies);
        s_component.store(s_componentOwner.get(), std::memory_order_release);
    }
    return s_componentOwner.get();
}

FComponentDependencies* FComponentDependencies::existing()
{
    return s_component.load(std::memory_order_acquire);
}

void FComponentDependencies::terminate()
{
    std::unique_ptr<FComponentDependencies> gone;
    {
        std::lock_guard<std::mutex> guard(s_componentMutex);
        s_component.store(nullptr, std::memory_order_release);
        gone = std::move(s_componentOwner);
    }
}

FComponentDependencies::~FComponentDependencies()
{
    // Also when the program ends without its termination step.
    FComponentDependencies* self = this;
    s_component.compare_exchange_strong(self, nullptr);
    for (const Notice& notice : m_deferred)
        notice.object->release();
}

Orvantide::tresult FComponentDependencies::queryInterface(const Orvantide::TUID iid, void** obj)
{
    auto* service = static_cast<IDependencyService*>(this);
    return Orvantide::answerInterface(
        iid, obj, Orvantide::kUncounted,
        {{IDependencyService::iid, service}, {Orvantide::FUnknown::iid, service}});
}

int32_t FComponentDependencies::bucketOf(const Orvantide::FUnknown* identity)
{
    return static_cast<int32_t>((reinterpret_cast<uintptr_t>(identity) >> 8) % kBucketCount);
}

Orvantide::FUnknown* FComponentDependencies::identityOf(Orvantide::FUnknown* object)
{
    if (!object)
        return nullptr;
    if (CmObject* cmObject = cmObjectOf(object))
        return static_cast<Orvantide::FUnknown*>(cmObject);
    void* found = nullptr;
    if (object->queryInterface(Orvantide::FUnknown::iid, &found) != Orvantide::kResultOk || !found)
        return nullptr;
    // Only the address is kept: no reference.
    auto* identity = static_cast<Orvantide::FUnknown*>(found);
    identity->release();
    return identity;
}

Orvantide::tresult FComponentDependencies::addDependent(Orvantide::FUnknown* object, Orvantide::IDependent* dependent)
{
    Orvantide::FUnknown* identity = identityOf(object);
    if (!identity || !dependent)
        return Orvantide::kResultFalse;
    FScopedLock lock(&m_lock);
    std::vector<Pair>& bucket = m_buckets[bucketOf(identity)];
    const auto at = std::upper_bound(bucket.begin(), bucket.end(), identity, [](const Orvantide::FUnknown* key, const Pair& pair) {
        return std::less<const Orvantide::FUnknown*>()(key, pair.identity);
    });
    bucket.insert(at, Pair{identity, dependent});
    return Orvantide::kResultOk;
}

Orvantide::tresult FComponentDependencies::removeDependent(Orvantide::FUnknown* object, Orvantide::IDependent* dependent)
{
    Orvantide::FUnknown* identity = identityOf(object);
    if (!identity)
        return Orvantide::kResultFalse;
    std::vector<Orvantide::FUnknown*> toRelease;
    {
        FScopedLock lock(&m_lock);
        std::vector<Pair>& bucket = m_buckets[bucketOf(identity)];
        const auto it = std::find_if(bucket.begin(), bucket.end(), [&](const Pair& pair) {
            return pair.identity == identity && pair.dependent == dependent;
        });
        if (it != bucket.end())
            bucket.erase(it);
        // Queued notices go only with the identity's last listener: the others still want them.
        if (!hasListeners(identity)) {
            for (const Notice& notice : m_deferred)
                if (notice.identity == identity)
                    toRelease.push_back(notice.object);
            std::erase_if(m_deferred, [identity](const Notice& notice) { return notice.identity == identity; });
        }
    }
    for (Orvantide::FUnknown* held : toRelease)
        held->release();
    return Orvantide::kResultOk;
}

bool FComponentDependencies::hasListeners(const Orvantide::FUnknown* identity) const
{
    FScopedLock lock(&m_lock);
    const std::vector<Pair>& bucket = m_buckets[bucketOf(identity)];
    return std::any_of(bucket.begin(), bucket.end(), [identity](const Pair& pair) { return pair.identity == identity; });
}

bool FComponentDependencies::notifyIdentity(Orvantide::FUnknown* identity, int32_t message)
{
    std::vector<Orvantide::IDependent*> listeners;
    {
        FScopedLock lock(&m_lock);
        for (const Pair& pair : m_buckets[bucketOf(identity)])
            if (pair.identity == identity)
                listeners.push_back(pair.dependent);
    }
    for (Orvantide::IDependent* listener : listeners)
        listener->objectChanged(identity, message);
    return !listeners.empty();
}

Orvantide::tresult FComponentDependencies::notifyDependents(Orvantide::FUnknown* object, int32_t message)
{
    if (CmObject* cmObject = cmObjectOf(object)) {
        cmObject->changed(message);
        return Orvantide::kResultOk;
    }
    Orvantide::FUnknown* identity = identityOf(object);
    if (!identity)
        return Orvantide::kResultFalse;
    (void)notifyIdentity(identity, message);
    return Orvantide::kResultOk;
}

Orvantide::tresult FComponentDependencies::deferNotification(Orvantide::FUnknown* object, int32_t message)
{
    if (CmObject* cmObject = cmObjectOf(object)) {
        if (FDependencies* dependencies = FDependencies::instance())
            dependencies->deferChanged(cmObject, message);
        else
            cmObject->onChanged();
        return Orvantide::kResultOk;
    }
    Orvantide::FUnknown* identity = identityOf(object);
    if (!identity)
        return Orvantide::kResultFalse;
    FScopedLock lock(&m_lock);
    if (!hasListeners(identity))
        return Orvantide::kResultOk;
    for (const Notice& notice : m_deferred)
        if (notice.identity == identity && notice.message == message)
            return Orvantide::kResultOk;
    object->addRef();
    m_deferred.push_back(Notice{identity, object, message});
    return Orvantide::kResultOk;
}

void FComponentDependencies::deliverDeferred()
{
    for (;;) {
        Notice notice{};
        {
            FScopedLock lock(&m_lock);
            if (m_deferred.empty())
                return;
            notice = m_deferred.front();
            m_deferred.pop_front();
        }
        (void)notifyDependents(notice.object, notice.message);
        notice.object->release();
    }
}

int32_t FComponentDependencies::countDeferred() const
{
    FScopedLock lock(&m_lock);
    return static_cast<int32_t>(m_deferred.size());
}
