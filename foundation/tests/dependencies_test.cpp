#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/message/fdependencies.h"
#include "foundation/object/cminterfaces.h"
#include "foundation/object/cmobject.h"
#include "foundation/object/fhostclasses.h"
#include "foundation/object/fuid.h"

namespace dependencies_test {

namespace {

struct Call {
    const CmObject* who;
    const CmObject* sender;
    int32_t message;
    bool operator==(const Call&) const = default;
};

// A shared log of every update and onChanged, in the order they happened.
struct Log {
    std::vector<Call> updates;
    std::vector<const CmObject*> onChanged;
};

class Recorder : public CmObject {
public:
    explicit Recorder(Log* log) : m_log(log) {}
    void update(CmObject* sender, int32_t message) override
    {
        if (m_log)
            m_log->updates.push_back({this, sender, message});
        if (onUpdate)
            onUpdate(sender, message);
    }
    void onChanged() override
    {
        if (m_log)
            m_log->onChanged.push_back(this);
    }
    std::function<void(CmObject*, int32_t)> onUpdate;

private:
    Log* m_log;
};

FDependencies& manager()
{
    FDependencies* dependencies = FDependencies::instance();
    EXPECT_NE(dependencies, nullptr);
    return *dependencies;
}

// Leaves the manager as the test found it, whatever the test left behind.
class DependenciesTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        for (CmObject* object : m_objects)
            (void)manager().removeDependent(object, nullptr);
        manager().deliverDeferredChanges(nullptr);
    }
    Recorder* make(Log* log = nullptr)
    {
        m_owned.push_back(std::make_unique<Recorder>(log));
        m_objects.push_back(m_owned.back().get());
        return m_owned.back().get();
    }

    std::vector<std::unique_ptr<Recorder>> m_owned;
    std::vector<CmObject*> m_objects;
};

} // namespace

TEST_F(DependenciesTest, ChangedCallsDependentsInOrderThenOnChanged)
{
    Log log;
    Recorder* object = make(&log);
    Recorder* first = make(&log);
    Recorder* second = make(&log);
    ASSERT_TRUE(manager().addDependent(object, first));
    ASSERT_TRUE(manager().addDependent(object, second));
    ASSERT_TRUE(manager().addDependent(object, first)); // stored twice, called twice

    object->changed(7);

    const std::vector<Call> expected = {{first, object, 7}, {second, object, 7}, {first, object, 7}};
    EXPECT_EQ(log.updates, expected);
    EXPECT_EQ(log.onChanged, std::vector<const CmObject*>{object});
}

TEST_F(DependenciesTest, RefusesNulls)
{
    Recorder* object = make();
    EXPECT_FALSE(manager().addDependent(nullptr, object));
    EXPECT_FALSE(manager().addDependent(object, nullptr));
    EXPECT_FALSE(manager().removeDependent(nullptr, nullptr));
    EXPECT_FALSE(manager().notifyChanged(nullptr, 1));
    EXPECT_FALSE(manager().notifyChanged(object, 1)); // nobody to call
}

TEST_F(DependenciesTest, EqualDeferredNoticesMerge)
{
    Log log;
    Recorder* object = make(&log);
    Recorder* dependent = make(&log);
    ASSERT_TRUE(manager().addDependent(object, dependent));

    object->deferChanged(5);
    object->deferChanged(5);
    EXPECT_TRUE(log.updates.empty());
    EXPECT_EQ(manager().countDeferredChanges(), 1);
    manager().deliverDeferredChanges(nullptr);
    EXPECT_EQ(log.updates, (std::vector<Call>{{dependent, object, 5}}));
    EXPECT_EQ(log.onChanged, std::vector<const CmObject*>{object});

    log = {};
    object->deferChanged(5);
    object->deferChanged(6);
    object->deferChanged(5); // merges into the first, which keeps its place
    manager().deliverDeferredChanges(nullptr);
    EXPECT_EQ(log.updates, (std::vector<Call>{{dependent, object, 5}, {dependent, object, 6}}));
    EXPECT_EQ(manager().countDeferredChanges(), 0);
}

TEST_F(DependenciesTest, DeferringWithoutDependentsCallsOnChangedAtOnce)
{
    Log log;
    Recorder* object = make(&log);
    object->deferChanged(3);
    EXPECT_EQ(log.onChanged, std::vector<const CmObject*>{object});
    EXPECT_EQ(manager().countDeferredChanges(), 0);
}

TEST_F(DependenciesTest, DeliversOneObjectsNoticesOnly)
{
    Log log;
    Recorder* a = make(&log);
    Recorder* b = make(&log);
    Recorder* dependent = make(&log);
    ASSERT_TRUE(manager().addDependent(a, dependent));
    ASSERT_TRUE(manager().addDependent(b, dependent));
    b->deferChanged(1);
    a->deferChanged(2);
    b->deferChanged(3);

    manager().deliverDeferredChanges(b);
    EXPECT_EQ(log.updates, (std::vector<Call>{{dependent, b, 1}, {dependent, b, 3}}));
    EXPECT_EQ(manager().countDeferredChanges(), 1);
}

TEST_F(DependenciesTest, DependentRemovedDuringDeliveryIsNotCalled)
{
    // Each way of removing: the pair, every dependent of the object, the dependent everywhere.
    enum class Way { Pair, WholeObject, DependentEverywhere };
    for (const Way way : {Way::Pair, Way::WholeObject, Way::DependentEverywhere}) {
        Log log;
        Recorder* object = make(&log);
        Recorder* remover = make(&log);
        Recorder* victim = make(&log);
        ASSERT_TRUE(manager().addDependent(object, remover));
        ASSERT_TRUE(manager().addDependent(object, victim));
        remover->onUpdate = [&](CmObject*, int32_t) {
            switch (way) {
            case Way::Pair: (void)manager().removeDependent(object, victim); break;
            case Way::WholeObject: (void)manager().removeDependent(object, nullptr); break;
            case Way::DependentEverywhere: (void)manager().removeDependent(nullptr, victim); break;
            }
        };

        EXPECT_TRUE(manager().notifyChanged(object, 1));
        EXPECT_EQ(log.updates, (std::vector<Call>{{remover, object, 1}})) << static_cast<int>(way);
        log.updates.clear();
        remover->onUpdate = nullptr;
        (void)manager().notifyChanged(object, 2);
        for (const Call& call : log.updates)
            EXPECT_NE(call.who, victim) << static_cast<int>(way);
    }
}

TEST_F(DependenciesTest, EveryOneOfManyDependentsIsNotified)
{
    for (const int32_t count : {4999, 5000, 5001, 12000}) {
        Log log;
        Recorder* object = make(&log);
        std::vector<Recorder> dependents;
        dependents.reserve(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i)
            dependents.emplace_back(&log);
        for (Recorder& dependent : dependents)
            ASSERT_TRUE(manager().addDependent(object, &dependent));

        object->changed(9);

        ASSERT_EQ(log.updates.size(), static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i)
            ASSERT_EQ(log.updates[static_cast<size_t>(i)].who, &dependents[static_cast<size_t>(i)]) << i;
        EXPECT_TRUE(manager().removeDependent(object, nullptr));
        EXPECT_EQ(manager().countDependents(object), 0);
    }
}

TEST_F(DependenciesTest, RemovingTheLastDependentDropsQueuedNotices)
{
    Log log;
    Recorder* object = make(&log);
    Recorder* first = make(&log);
    Recorder* second = make(&log);
    ASSERT_TRUE(manager().addDependent(object, first));
    ASSERT_TRUE(manager().addDependent(object, second));
    object->deferChanged(4);

    EXPECT_TRUE(manager().removeDependent(object, first));
    EXPECT_EQ(manager().countDeferredChanges(), 1); // one dependent left: the notice stays
    EXPECT_TRUE(manager().removeDependent(object, second));
    EXPECT_EQ(manager().countDeferredChanges(), 0);
    manager().deliverDeferredChanges(nullptr);
    EXPECT_TRUE(log.updates.empty());
    EXPECT_TRUE(log.onChanged.empty());
}

TEST_F(DependenciesTest, RemovingADependentEverywhere)
{
    Log log;
    Recorder* a = make(&log);
    Recorder* b = make(&log);
    Recorder* leaving = make(&log);
    Recorder* staying = make(&log);
    ASSERT_TRUE(manager().addDependent(a, leaving));
    ASSERT_TRUE(manager().addDependent(b, leaving));
    ASSERT_TRUE(manager().addDependent(b, staying));
    ASSERT_TRUE(manager().addDependent(b, leaving));

    EXPECT_TRUE(manager().removeDependent(nullptr, leaving));
    EXPECT_EQ(manager().countDependents(a), 0);
    EXPECT_EQ(manager().countDependents(b), 1);
    b->changed(1);
    EXPECT_EQ(log.updates, (std::vector<Call>{{staying, b, 1}}));
}

TEST_F(DependenciesTest, NoticeDeferredFromUpdateIsDeliveredInTheSameCall)
{
    Log log;
    Recorder* object = make(&log);
    Recorder* dependent = make(&log);
    ASSERT_TRUE(manager().addDependent(object, dependent));
    dependent->onUpdate = [&](CmObject* sender, int32_t message) {
        if (message == 1)
            sender->deferChanged(2);
    };

    object->deferChanged(1);
    manager().deliverDeferredChanges(nullptr);
    EXPECT_EQ(log.updates, (std::vector<Call>{{dependent, object, 1}, {dependent, object, 2}}));

    // Outside a delivery, it waits for the next one.
    log = {};
    object->changed(1);
    EXPECT_EQ(log.updates.size(), 1u);
    EXPECT_EQ(manager().countDeferredChanges(), 1);
    manager().deliverDeferredChanges(nullptr);
    EXPECT_EQ(log.updates.size(), 2u);
}

TEST_F(DependenciesTest, NoticesOfAnObjectBeingNotifiedWaitForALaterDelivery)
{
    Log log;
    Recorder* object = make(&log);
    Recorder* other = make(&log);
    Recorder* dependent = make(&log);
    ASSERT_TRUE(manager().addDependent(object, dependent));
    ASSERT_TRUE(manager().addDependent(other, dependent));
    dependent->onUpdate = [&](CmObject* sender, int32_t message) {
        if (sender == object && message == 1)
            manager().deliverDeferredChanges(nullptr);
    };
    object->deferChanged(8);
    other->deferChanged(9);

    object->changed(1);
    // The nested delivery served the other object but not the one in the middle of its delivery.
    EXPECT_EQ(log.updates, (std::vector<Call>{{dependent, object, 1}, {dependent, other, 9}}));
    EXPECT_EQ(manager().countDeferredChanges(), 1);

    manager().deliverDeferredChanges(nullptr);
    EXPECT_EQ(log.updates.back(), (Call{dependent, object, 8}));
    EXPECT_EQ(manager().countDeferredChanges(), 0);
}

TEST_F(DependenciesTest, DroppedNoticesAreNotDelivered)
{
    Log log;
    Recorder* object = make(&log);
    Recorder* dependent = make(&log);
    ASSERT_TRUE(manager().addDependent(object, dependent));
    object->deferChanged(1);
    object->deferChanged(2);
    manager().dropDeferredChanges(object);
    manager().deliverDeferredChanges(nullptr);
    EXPECT_TRUE(log.updates.empty());
}

TEST_F(DependenciesTest, ThreadsAnnounceAndDeferWhileAnotherDelivers)
{
    constexpr int kThreads = 4;
    constexpr int kRounds = 2000;

    class Counter : public CmObject {
    public:
        void update(CmObject*, int32_t) override { m_count.fetch_add(1, std::memory_order_relaxed); }
        std::atomic<int32_t> m_count{0};
    };
    Recorder* objects[kThreads];
    for (Recorder*& object : objects)
        object = make();
    Counter counters[kThreads];
    std::atomic<bool> stop{false};

    std::thread deliverer([&] {
        while (!stop.load())
            manager().deliverDeferredChanges(nullptr);
    });
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back([&, t] {
            for (int i = 0; i < kRounds; ++i) {
                ASSERT_TRUE(manager().addDependent(objects[t], &counters[t]));
                objects[t]->changed(1);
                objects[t]->deferChanged(2);
                ASSERT_TRUE(manager().removeDependent(objects[t], &counters[t]));
            }
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    stop = true;
    deliverer.join();

    for (int t = 0; t < kThreads; ++t) {
        // Every immediate notice arrived; deferred ones at most once per round.
        EXPECT_GE(counters[t].m_count.load(), kRounds);
        EXPECT_LE(counters[t].m_count.load(), 2 * kRounds);
        EXPECT_EQ(manager().countDependents(objects[t]), 0);
    }
    EXPECT_EQ(manager().countDeferredChanges(), 0);
}

// --- component objects

namespace {

// A component's object: not a CmObject, counts its references.
class ForeignObject : public Orvantide::FUnknown {
public:
    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override
    {
        return Orvantide::answerInterface(iid, obj, this, {{Orvantide::FUnknown::iid, this}});
    }
    uint32_t addRef() override { return static_cast<uint32_t>(++references); }
    uint32_t release() override { return static_cast<uint32_t>(--references); }
    int32_t references = 1;
};

class ForeignListener : public Orvantide::IDependent {
public:
    Orvantide::tresult queryInterface(const Orvantide::TUID, void** obj) override
    {
        *obj = nullptr;
        return Orvantide::kNoInterface;
    }
    uint32_t addRef() override { return 1; }
    uint32_t release() override { return 1; }
    void objectChanged(Orvantide::FUnknown* changed, int32_t message) override { calls.emplace_back(changed, message); }
    std::vector<std::pair<Orvantide::FUnknown*, int32_t>> calls;
};

IDependencyService* service()
{
    runStartupFunctions();
    Orvantide::FUnknown* unknown = createHostClassObject(FUID(IDependencyService::iid).data());
    EXPECT_EQ(unknown, static_cast<Orvantide::FUnknown*>(FComponentDependencies::instance()));
    return FComponentDependencies::instance();
}

} // namespace

TEST_F(DependenciesTest, ComponentListenersHearCmObjectsAfterTheirDependents)
{
    Log log;
    Recorder* object = make(&log);
    Recorder* dependent = make(&log);
    ForeignListener listener;
    IDependencyService* dependencies = service();
    ASSERT_EQ(dependencies->addDependent(object, &listener), Orvantide::kResultOk);
    EXPECT_EQ(dependencies->addDependent(nullptr, &listener), Orvantide::kResultFalse);

    // Only a component listener: deferring queues instead of calling onChanged at once.
    object->deferChanged(3);
    EXPECT_TRUE(log.onChanged.empty());
    manager().deliverDeferredChanges(nullptr);
    EXPECT_EQ(listener.calls.size(), 1u);
    EXPECT_EQ(log.onChanged, std::vector<const CmObject*>{object});

    ASSERT_TRUE(manager().addDependent(object, dependent));
    EXPECT_EQ(dependencies->notifyDependents(object, 4), Orvantide::kResultOk); // goes through changed
    EXPECT_EQ(log.updates, (std::vector<Call>{{dependent, object, 4}}));
    ASSERT_EQ(listener.calls.size(), 2u);
    EXPECT_EQ(listener.calls[1], std::make_pair(static_cast<Orvantide::FUnknown*>(object), 4));
    EXPECT_EQ(dependencies->removeDependent(object, &listener), Orvantide::kResultOk);
    object->changed(5);
    EXPECT_EQ(listener.calls.size(), 2u);
}

TEST_F(DependenciesTest, ForeignObjectsNoticesHoldAReferenceUntilDelivered)
{
    ForeignObject object;
    ForeignListener first;
    ForeignListener second;
    IDependencyService* dependencies = service();
    ASSERT_EQ(dependencies->addDependent(&object, &first), Orvantide::kResultOk);
    ASSERT_EQ(dependencies->addDependent(&object, &second), Orvantide::kResultOk);
    EXPECT_EQ(object.references, 1); // the identity is kept without a reference

    EXPECT_EQ(dependencies->notifyDependents(&object, 1), Orvantide::kResultOk);
    EXPECT_EQ(first.calls.size(), 1u);
    EXPECT_EQ(second.calls.size(), 1u);

    EXPECT_EQ(dependencies->deferNotification(&object, 2), Orvantide::kResultOk);
    EXPECT_EQ(dependencies->deferNotification(&object, 2), Orvantide::kResultOk); // merged
    EXPECT_EQ(object.references, 2);
    // Removing one of two listeners keeps the notice for the other.
    EXPECT_EQ(dependencies->removeDependent(&object, &first), Orvantide::kResultOk);
    manager().deliverDeferredChanges(nullptr);
    EXPECT_EQ(first.calls.size(), 1u);
    EXPECT_EQ(second.calls.size(), 2u);
    EXPECT_EQ(object.references, 1);

    EXPECT_EQ(dependencies->deferNotification(&object, 3), Orvantide::kResultOk);
    EXPECT_EQ(dependencies->removeDependent(&object, &second), Orvantide::kResultOk);
    EXPECT_EQ(object.references, 1); // dropped with the last listener, reference given back
    EXPECT_EQ(FComponentDependencies::instance()->countDeferred(), 0);
}

}  // namespace dependencies_test
