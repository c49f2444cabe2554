#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "foundation/object/cmobject.h"
#include "foundation/object/funknown.h"
#include "foundation/thread/flock.h"

namespace Orvantide {
// Offered by a component's object that wants to hear when another object changes.
class IDependent : public FUnknown {
public:
    // changed: the identity of the changed object (see IDependencyService).
    virtual void objectChanged(FUnknown* changed, int32_t message) = 0;

    static const TUID iid; // F52B7AAE DE72416D 8AF18ACE 9DD7BD5E
};
} // namespace Orvantide

// Dependents and change notices for components' objects, which are not CmObjects. An object is
// known by its identity: the CmObject it answers to, otherwise its FUnknown pointer (no reference
// is held). Results: 0 ok, 1 the object or dependent is missing or has no identity.
class IDependencyService : public Orvantide::FUnknown {
public:
    virtual Orvantide::tresult addDependent(Orvantide::FUnknown* object, Orvantide::IDependent* dependent) = 0;
    virtual Orvantide::tresult removeDependent(Orvantide::FUnknown* object, Orvantide::IDependent* dependent) = 0;
    // A CmObject announces the change itself (`changed`); otherwise its listeners hear at once.
    virtual Orvantide::tresult notifyDependents(Orvantide::FUnknown* object, int32_t message) = 0;
    // A CmObject defers through FDependencies; otherwise the notice is queued (equal ones merge)
    // with a reference to the object until it is delivered or dropped.
    virtual Orvantide::tresult deferNotification(Orvantide::FUnknown* object, int32_t message) = 0;

    static const Orvantide::TUID iid; // F5246D56 86544D60 B026AFB5 7B697B37
};

// The program-wide dependency manager: holds every (object, dependent) pair so that objects need
// not hold their dependents, and delivers change notices at once (`notifyChanged`) or queues them
// (`deferChanged`, equal notices merge) until the user-interface loop, or a test, calls
// `deliverDeferredChanges`.
//
// It holds no references: every object removes its pairs and drops its queued notices before it is
// destroyed. One lock guards everything; it is never held while a dependent's `update` or an object's
// `onChanged` runs, so those may add, remove, announce and defer freely. Any thread may add, remove,
// announce and defer; deferred notices are delivered on the thread that calls the delivery.
class FDependencies : public CmObject {
    CM_DECLARE_CLASS(FDependencies, CmObject)
public:
    // The one manager; made on first use, null once it has been destroyed at exit.
    static FDependencies* instance();

    ~FDependencies() override;

    // The manager's own dependents, as any object's.
    using CmObject::addDependent;
    using CmObject::removeDependent;
    using CmObject::deferChanged;

    // Adds the pair behind the object's existing pairs; a pair added twice is called twice.
    // False when either is null.
    bool addDependent(CmObject* object, CmObject* dependent);
    // Object and dependent: every such pair. Object only: all its pairs. Dependent only: that dependent
    // under every object. A delivery in progress skips the removed dependents from then on. Object
    // only, or an object left without dependents (component listeners included), also drops its
    // queued notices. False when both are null.
    bool removeDependent(CmObject* object, CmObject* dependent);
    // Calls `update` (object, message) of every dependent, in the order they were added; true when at
    // least one was called.
    bool notifyChanged(CmObject* object, int32_t message);
    // Queues the notice unless an equal one (same object and message) is queued already; an object
    // without dependents has its `onChanged` called at once instead.
    void deferChanged(CmObject* object, int32_t message);
    // Delivers the queued notices of the object, or of every object for null. Notices queued while
    // this runs are delivered too; those of an object that is in the middle of an immediate delivery
    // are put back at the end of the queue for a later call.
    void deliverDeferredChanges(CmObject* object = nullptr);
    // Forgets the object's queued notices without delivering them.
    void dropDeferredChanges(CmObject* object);

    int32_t countDependents(const CmObject* object) const;
    int32_t countDeferredChanges() const;

private:
    FDependencies();

    static constexpr int32_t kBucketCount = 256;

    struct Pair {
        CmObject* object;
        CmObject* dependent;
    };
    struct Notice {
        CmObject* object;
        int32_t message;
        bool operator==(const Notice&) const = default;
    };
    // One immediate delivery in progress; lives on the delivering thread's stack. Entries are nulled
    // under the lock by removals and read without it, hence atomically.
    struct Notifying {
        CmObject* object;
        CmObject** dependents;
        int32_t count;
        Notifying* next;
    };

    static int32_t bucketOf(const CmObject* object);
    // Index of the object's first pair in its bucket, or the bucket's size when it has none.
    static std::size_t firstPairOf(const std::vector<Pair>& bucket, const CmObject* object);
    bool hasPairsLocked(const CmObject* object) const;
    bool isNotifyingLocked(const CmObject* object) const;
    void dropDeferredLocked(const CmObject* object);
    void deliver(const Notice& notice, std::vector<Notice>& setAside);
    // The object's listeners among component objects; true when one was called.
    static bool notifyComponents(CmObject* object, int32_t message);

    mutable FLock m_lock;
    std::vector<Pair> m_buckets[kBucketCount];
    std::deque<Notice> m_deferred;
    Notifying* m_notifying = nullptr;
};

// The one IDependencyService, and the component half of FDependencies' deliveries: an object's
// component listeners hear its immediate notices after its own dependents, and its queued notices
// after the whole queue of FDependencies. Made on the first request, destroyed by `terminate`.
// Its lock is taken inside FDependencies' lock (asking for listeners), never the other way round,
// and never held while a listener runs.
class FComponentDependencies final : public IDependencyService {
public:
    // Made on first use; also reached as a host class.
    static FComponentDependencies* instance();
    // Null until made, and after `terminate`.
    static FComponentDependencies* existing();
    // The program's termination step: queued notices give back their references.
    static void terminate();

    ~FComponentDependencies();

    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    uint32_t addRef() override { return 1; }
    uint32_t release() override { return 1; }

    Orvantide::tresult addDependent(Orvantide::FUnknown* object, Orvantide::IDependent* dependent) override;
    Orvantide::tresult removeDependent(Orvantide::FUnknown* object, Orvantide::IDependent* dependent) override;
    Orvantide::tresult notifyDependents(Orvantide::FUnknown* object, int32_t message) override;
    Orvantide::tresult deferNotification(Orvantide::FUnknown* object, int32_t message) override;

    // The identity of an object; null for null or for an object that answers neither question.
    static Orvantide::FUnknown* identityOf(Orvantide::FUnknown* object);
    // Calls every listener of the identity; true when one was called.
    bool notifyIdentity(Orvantide::FUnknown* identity, int32_t message);
    bool hasListeners(const Orvantide::FUnknown* identity) const;
    // Delivers the queued notices in order, each once.
    void deliverDeferred();
    int32_t countDeferred() const;

private:
    FComponentDependencies() = default;

    static constexpr int32_t kBucketCount = 16;
    struct Pair {
        Orvantide::FUnknown* identity;
        Orvantide::IDependent* dependent;
    };
    struct Notice {
        Orvantide::FUnknown* identity;
        Orvantide::FUnknown* object; // holds a reference while queued
        int32_t message;
    };

    static int32_t bucketOf(const Orvantide::FUnknown* identity);

    mutable FLock m_lock;
    std::vector<Pair> m_buckets[kBucketCount];
    std::deque<Notice> m_deferred;
};
