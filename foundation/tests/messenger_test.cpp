#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/message/fmessage.h"
#include "foundation/message/fmessenger.h"
#include "foundation/message/freceiver.h"
#include "foundation/message/imessageaccess.h"
#include "foundation/message/imessageposter.h"
#include "foundation/message/imessagereceiver.h"
#include "foundation/message/inetmessenger.h"
#include "foundation/object/cminterfaces.h"
#include "foundation/object/fhostclasses.h"

namespace messenger_test {

using Orvantide::IPtr;
using Orvantide::String;

namespace {

// Records what it is handed, as "name" or "name:seq"; a hook runs inside the handler.
class Recorder : public CmObject {
public:
    int32_t notify(FMessage& message) override
    {
        std::string entry = message.getName().getText();
        if (message.hasArg("seq"))
            entry += ":" + std::to_string(message.getInt64Arg("seq"));
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            m_received.push_back(entry);
        }
        if (m_hook)
            m_hook(message);
        return 1;
    }
    std::vector<std::string> received()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_received;
    }

    std::function<void(FMessage&)> m_hook;

private:
    std::mutex m_mutex;
    std::vector<std::string> m_received;
};

FMessage* message(const char* name, int64_t seq = -1)
{
    auto* m = new FMessage(name);
    if (seq >= 0)
        m->setInt64Arg("seq", seq);
    return m;
}

using Names = std::vector<std::string>;

struct DefaultRuleGuard {
    explicit DefaultRuleGuard(bool caseSensitive) { String::setCaseSensitiveByDefault(caseSensitive); }
    ~DefaultRuleGuard() { String::setCaseSensitiveByDefault(saved); }
    bool saved = String::isCaseSensitiveByDefault();
};

// A component's object: offers only the receiving interface.
class ForeignReceiver : public Orvantide::IMessageReceiver {
public:
    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override
    {
        const Orvantide::tresult result = Orvantide::answerInterface(
            iid, obj, Orvantide::kUncounted,
            {{Orvantide::IMessageReceiver::iid, static_cast<Orvantide::IMessageReceiver*>(this)}});
        if (result == Orvantide::kResultOk)
            ++m_refs;
        return result;
    }
    uint32_t addRef() override { return static_cast<uint32_t>(++m_refs); }
    uint32_t release() override { return static_cast<uint32_t>(--m_refs); }
    int32_t receiveMessage(IMessageAccess* message) override
    {
        m_names.push_back(message->getName());
        return 1;
    }

    int32_t m_refs = 1;
    Names m_names;
};

// Neither receiving interface nor CmObject.
class Mute : public Orvantide::FUnknown {
public:
    Orvantide::tresult queryInterface(const Orvantide::TUID, void** obj) override
    {
        *obj = nullptr;
        return Orvantide::kNoInterface;
    }
    uint32_t addRef() override { return 1; }
    uint32_t release() override { return 1; }
};

} // namespace

TEST(PostedMessages, ArriveInPostingOrderInOneCall)
{
    FMessenger messenger;
    Recorder target;
    messenger.post(&target, message("A"));
    messenger.post(&target, message("B"));
    messenger.post(&target, message("C"));
    EXPECT_EQ(messenger.getPendingCount(), 3);
    EXPECT_TRUE(target.received().empty());
    messenger.dispatchPosted();
    EXPECT_EQ(target.received(), (Names{"A", "B", "C"}));
    EXPECT_FALSE(messenger.hasPosted(&target));
    messenger.dispatchPosted(); // empty: nothing again
    EXPECT_EQ(target.received().size(), 3u);
}

TEST(PostedMessages, UniquePostsMergeOnlyForTheSameTargetAndName)
{
    FMessenger messenger;
    Recorder first;
    Recorder second;
    messenger.post(&first, message("Update", 1), true);
    messenger.post(&first, message("Update", 2), true); // dropped: the first keeps its arguments
    messenger.post(&first, message("Other", 3), true);
    messenger.post(&second, message("Update", 4), true);
    messenger.dispatchPosted();
    EXPECT_EQ(first.received(), (Names{"Update:1", "Other:3"}));
    EXPECT_EQ(second.received(), (Names{"Update:4"}));
}

TEST(PostedMessages, UniqueMergeFollowsTheDefaultCaseRule)
{
    DefaultRuleGuard rule(false);
    FMessenger messenger;
    Recorder target;
    messenger.post(&target, message("Update"), true);
    messenger.post(&target, message("update"), true);
    messenger.dispatchPosted();
    EXPECT_EQ(target.received(), (Names{"Update"}));
}

TEST(PostedMessages, UniquePostDuringItsOwnDeliveryWaitsForTheNextCall)
{
    FMessenger messenger;
    Recorder target;
    int32_t reposts = 0;
    target.m_hook = [&](FMessage& m) {
        if (m.hasName("Update") && reposts++ == 0)
            messenger.post(&target, message("Update", 2), true);
    };
    messenger.post(&target, message("Update", 1), true);
    messenger.dispatchPosted();
    EXPECT_EQ(target.received(), (Names{"Update:1"}));
    messenger.dispatchPosted();
    EXPECT_EQ(target.received(), (Names{"Update:1", "Update:2"}));
}

TEST(PostedMessages, NestedDeliveryTakesNewEntriesBehindTheWaitingOnes)
{
    FMessenger messenger;
    Recorder target;
    target.m_hook = [&](FMessage& m) {
        if (m.hasName("A")) {
            messenger.post(&target, message("D"));
            messenger.dispatchPosted();
        }
    };
    messenger.post(&target, message("A"));
    messenger.post(&target, message("B"));
    messenger.post(&target, message("C"));
    messenger.dispatchPosted();
    EXPECT_EQ(target.received(), (Names{"A", "B", "C", "D"}));
}

TEST(PostedMessages, SkipAndHoldDelayDelivery)
{
    FMessenger messenger;
    Recorder target;
    messenger.post(&target, message("A"));
    messenger.skipNextDelivery();
    messenger.dispatchPosted();
    EXPECT_TRUE(target.received().empty());

    EXPECT_FALSE(messenger.holdDelivery(true));
    messenger.post(&target, message("B"));
    messenger.dispatchPosted();
    EXPECT_TRUE(target.received().empty());
    EXPECT_TRUE(messenger.hasPosted(&target));
    EXPECT_TRUE(messenger.hasPosted(static_cast<Orvantide::FUnknown*>(nullptr)));
    EXPECT_TRUE(messenger.holdDelivery(false));

    messenger.dispatchPosted();
    EXPECT_EQ(target.received(), (Names{"A", "B"}));
}

TEST(PostedMessages, CancelRemovesTheTargetsEntriesAndReleasesEachOnce)
{
    FMessenger messenger;
    Recorder target;
    Recorder other;
    auto kept = IPtr<FMessage>::share(message("X"));   // watch one message's count
    messenger.post(&target, kept.get());
    messenger.post(&other, message("O", 1));
    messenger.post(&target, message("Y"));
    messenger.post(&other, message("O", 2));
    EXPECT_EQ(kept->getRefCount(), 2);
    messenger.cancelPosted(&target);
    EXPECT_EQ(kept->getRefCount(), 1);
    EXPECT_FALSE(messenger.hasPosted(&target));
    messenger.dispatchPosted();
    EXPECT_TRUE(target.received().empty());
    EXPECT_EQ(other.received(), (Names{"O:1", "O:2"}));
}

TEST(PostedMessages, CancelWithAFilterRemovesOnlyThatName)
{
    FMessenger messenger;
    Recorder target;
    messenger.post(&target, message("Keep", 1));
    messenger.post(&target, message("Drop"));
    messenger.post(&target, message("Keep", 2));
    FMessage filter("Drop");
    messenger.cancelPosted(&target, &filter);
    messenger.dispatchPosted();
    EXPECT_EQ(target.received(), (Names{"Keep:1", "Keep:2"}));
}

TEST(PostedMessages, AHandlerMayCancelEntriesWaitingInTheBatch)
{
    FMessenger messenger;
    Recorder target;
    target.m_hook = [&](FMessage& m) {
        if (m.hasName("A"))
            messenger.cancelPosted(&target);
    };
    messenger.post(&target, message("A"));
    messenger.post(&target, message("B"));
    messenger.dispatchPosted();
    EXPECT_EQ(target.received(), (Names{"A"}));
}

TEST(PostedMessages, ForeignTargetsGetTheMessageInterface)
{
    FMessenger messenger;
    ForeignReceiver foreign;
    Mute mute;
    messenger.post(&foreign, message("Hello"));
    auto dropped = IPtr<FMessage>::share(message("Nobody"));
    messenger.post(&mute, dropped.get());
    messenger.dispatchPosted();
    EXPECT_EQ(foreign.m_names, (Names{"Hello"}));
    EXPECT_EQ(foreign.m_refs, 1); // the receiving interface was released again
    EXPECT_EQ(dropped->getRefCount(), 1);
}

TEST(PostedMessages, ComponentsPostThroughThePosterInterface)
{
    runStartupFunctions();
    auto* poster = static_cast<IMessagePoster*>(createHostClassObject(IMessagePoster::iid));
    ASSERT_NE(poster, nullptr);
    FMessenger* messenger = FMessenger::instance();
    ASSERT_NE(messenger, nullptr);
    Recorder target;
    FMessage* posted = message("ViaInterface");
    EXPECT_EQ(poster->post(&target, posted->getAccess()), Orvantide::kResultOk);
    Recorder notAMessage;
    EXPECT_EQ(poster->post(&target, &notAMessage), Orvantide::kResultFalse);
    EXPECT_EQ(poster->hasPosted(&target), Orvantide::kResultOk);
    messenger->dispatchPosted();
    EXPECT_EQ(target.received(), (Names{"ViaInterface"}));
    EXPECT_EQ(poster->hasPosted(&target), Orvantide::kResultFalse);
    EXPECT_EQ(notAMessage.getRefCount(), 1);
}

TEST(NamedReceivers, RegisterSendAndPostByName)
{
    FMessenger messenger;
    Recorder a;
    Recorder b;
    EXPECT_TRUE(messenger.registerReceiver("Mixer", &a));
    EXPECT_FALSE(messenger.registerReceiver("Mixer", &b)); // the first stays
    EXPECT_EQ(messenger.findReceiver("Mixer"), &a);
    EXPECT_EQ(messenger.findReceiver("mixer"), nullptr);

    FMessage ping("Ping");
    EXPECT_EQ(messenger.sendToNamed("Mixer", ping), 1);
    EXPECT_EQ(messenger.sendToNamed("Nobody", ping), 0);
    EXPECT_EQ(a.received(), (Names{"Ping"}));

    messenger.postToNamed("Mixer", message("Later"));
    auto lost = IPtr<FMessage>::share(message("Lost"));
    messenger.postToNamed("Nobody", lost.get());
    EXPECT_EQ(lost->getRefCount(), 1); // released, nothing posted
    messenger.dispatchPosted();
    EXPECT_EQ(a.received(), (Names{"Ping", "Later"}));
}

TEST(NamedReceivers, UnregisteringCancelsTheReceiversMessages)
{
    FMessenger messenger;
    Recorder a;
    ASSERT_TRUE(messenger.registerReceiver("Pool", &a));
    messenger.postToNamed("Pool", message("Queued"));
    EXPECT_TRUE(messenger.unregisterReceiver("Pool"));
    EXPECT_FALSE(messenger.unregisterReceiver("Pool"));
    messenger.dispatchPosted();
    EXPECT_TRUE(a.received().empty());
    FMessage ping("Ping");
    EXPECT_EQ(messenger.sendToNamed("Pool", ping), 0);
}

namespace {

struct FakeNet : INetMessenger {
    void forwardMessage(const char* name, const FMessage& message) override
    {
        forwarded.push_back(std::string(name) + "/" + message.getName().getText());
    }
    Names forwarded;
};

} // namespace

TEST(NamedReceivers, ForwardingReachesTheFirstNetworkMessengerOnly)
{
    FMessenger messenger;
    Recorder a;
    ASSERT_TRUE(messenger.registerReceiver("Remote", &a));
    FMessage ping("Ping");
    EXPECT_EQ(messenger.sendToNamed("Remote", ping, true), 1); // no network messenger: nothing more

    FakeNet first;
    FakeNet second;
    EXPECT_TRUE(messenger.registerNetMessenger(&first));
    EXPECT_FALSE(messenger.registerNetMessenger(&second));
    (void)messenger.sendToNamed("Remote", ping, true);
    (void)messenger.sendToNamed("Remote", ping, false);
    messenger.postToNamed("Remote", message("Post"), true);
    EXPECT_EQ(first.forwarded, (Names{"Remote/Ping", "Remote/Post"}));
    EXPECT_TRUE(second.forwarded.empty());
    messenger.unregisterNetMessenger(&first);
    (void)messenger.sendToNamed("Remote", ping, true);
    EXPECT_EQ(first.forwarded.size(), 2u);
    messenger.dispatchPosted();
}

TEST(Groups, NumbersCloseUpWhenAGroupIsRemoved)
{
    FMessenger messenger;
    FMessage ping("Ping");
    EXPECT_FALSE(messenger.sendToGroup(1, ping)); // no group yet
    Recorder one;
    Recorder three;
    EXPECT_EQ(messenger.createGroup(), 1);
    EXPECT_EQ(messenger.createGroup(), 2);
    EXPECT_EQ(messenger.createGroup(), 3);
    EXPECT_TRUE(messenger.sendToGroup(2, ping)); // empty group
    EXPECT_FALSE(messenger.sendToGroup(4, ping)); // no such group
    EXPECT_FALSE(messenger.joinGroup(4, &one));
    ASSERT_TRUE(messenger.joinGroup(1, &one));
    ASSERT_TRUE(messenger.joinGroup(3, &three));
    EXPECT_TRUE(messenger.removeGroup(2));
    EXPECT_FALSE(messenger.removeGroup(3));
    EXPECT_EQ(messenger.getGroupCount(), 2);
    EXPECT_TRUE(messenger.sendToGroup(2, ping));
    EXPECT_TRUE(three.received() == Names{"Ping"});
    EXPECT_TRUE(one.received().empty());
}

TEST(Groups, SendCallsMembersInOrderAndSkipsThoseWhoLeaveMeanwhile)
{
    FMessenger messenger;
    const int32_t group = messenger.createGroup();
    Recorder a;
    Recorder b;
    Recorder c;
    std::vector<std::string> order;
    a.m_hook = [&](FMessage&) {
        order.push_back("a");
        EXPECT_TRUE(messenger.leaveGroup(group, &b));
    };
    b.m_hook = [&](FMessage&) { order.push_back("b"); };
    c.m_hook = [&](FMessage&) { order.push_back("c"); };
    for (Recorder* member : {&a, &b, &c})
        ASSERT_TRUE(messenger.joinGroup(group, member));
    FMessage ping("Ping");
    EXPECT_TRUE(messenger.sendToGroup(group, ping));
    EXPECT_EQ(order, (Names{"a", "c"}));
}

TEST(Groups, PostSendsEachMemberACopyAndReleasesTheOriginal)
{
    FMessenger messenger;
    const int32_t group = messenger.createGroup();
    Recorder a;
    Recorder b;
    ASSERT_TRUE(messenger.joinGroup(group, &a));
    ASSERT_TRUE(messenger.joinGroup(group, &b));
    auto original = IPtr<FMessage>::share(message("Broadcast", 7));
    messenger.postToGroup(group, original.get());
    EXPECT_EQ(original->getRefCount(), 1);
    auto orphan = IPtr<FMessage>::share(message("Orphan"));
    messenger.postToGroup(9, orphan.get());
    EXPECT_EQ(orphan->getRefCount(), 1);
    messenger.dispatchPosted();
    EXPECT_EQ(a.received(), (Names{"Broadcast:7"}));
    EXPECT_EQ(b.received(), (Names{"Broadcast:7"}));
}

namespace {

// Withdraws in its destructor, as every object that receives messages does.
class Withdrawing : public Recorder {
public:
    explicit Withdrawing(FMessenger& messenger, std::atomic<int32_t>* late = nullptr)
        : m_messenger(messenger), m_late(late)
    {
    }
    ~Withdrawing() override
    {
        m_messenger.removeObject(this);
        m_dead = true;
    }
    int32_t notify(FMessage& message) override
    {
        if (m_dead && m_late)
            ++*m_late;
        return Recorder::notify(message);
    }
    bool isDead() const { return m_dead; }

private:
    FMessenger& m_messenger;
    std::atomic<int32_t>* m_late;
    std::atomic<bool> m_dead{false};
};

} // namespace

TEST(Withdrawal, AnObjectThatIsGoneGetsNothing)
{
    FMessenger messenger;
    Recorder survivor;
    auto* doomed = new Withdrawing(messenger);
    const int32_t group = messenger.createGroup();
    ASSERT_TRUE(messenger.registerReceiver("Doomed", doomed));
    ASSERT_TRUE(messenger.joinGroup(group, doomed));
    ASSERT_TRUE(messenger.joinGroup(group, &survivor));
    messenger.post(doomed, message("Never"));
    messenger.post(&survivor, message("Kept"));
    doomed->releaseReference();

    EXPECT_EQ(messenger.findReceiver("Doomed"), nullptr);
    messenger.dispatchPosted(); // ASan reports any call into the freed object
    FMessage ping("Ping");
    EXPECT_TRUE(messenger.sendToGroup(group, ping));
    EXPECT_EQ(survivor.received(), (Names{"Kept", "Ping"}));
}

TEST(Withdrawal, AReceiverThatDestroysItselfInItsHandlerGetsNoMoreOfTheBatch)
{
    FMessenger messenger;
    auto* doomed = new Withdrawing(messenger);
    Recorder other;
    doomed->m_hook = [&](FMessage& m) {
        if (m.hasName("Die"))
            doomed->releaseReference();
    };
    messenger.post(doomed, message("Die"));
    messenger.post(&other, message("Between"));
    messenger.post(doomed, message("AfterDeath"));
    messenger.dispatchPosted();
    EXPECT_EQ(other.received(), (Names{"Between"}));
}

TEST(Withdrawal, ProgramReceiversWithdrawFromTheProgramMessenger)
{
    FMessenger* messenger = FMessenger::instance();
    ASSERT_NE(messenger, nullptr);
    auto* receiver = new FReceiver;
    ASSERT_TRUE(messenger->registerReceiver("ShortLived", receiver));
    messenger->post(receiver, message("Never"));
    receiver->releaseReference();
    EXPECT_EQ(messenger->findReceiver("ShortLived"), nullptr);
    EXPECT_FALSE(messenger->hasPosted(static_cast<Orvantide::FUnknown*>(nullptr)));
}

TEST(Withdrawal, DestructionOnAnotherThreadWaitsForTheRunningBatch)
{
    FMessenger messenger;
    std::atomic<int32_t> late{0};
    for (int round = 0; round < 50; ++round) {
        auto* target = new Withdrawing(messenger, &late);
        std::atomic<bool> inHandler{false};
        target->m_hook = [&](FMessage&) {
            inHandler = true;
            std::this_thread::sleep_for(std::chrono::microseconds(500));
            // Still alive: its destruction waits until the batch is done.
            if (target->isDead())
                ++late;
        };
        // The last (here the only) entry of a batch is the one a careless count lets slip.
        messenger.post(target, message("Work"));
        std::thread killer([&] {
            while (!inHandler)
                std::this_thread::yield();
            target->releaseReference();
        });
        messenger.dispatchPosted();
        killer.join();
        messenger.dispatchPosted();
    }
    EXPECT_EQ(late.load(), 0);
}

TEST(Contention, EveryMessageArrivesOnceInEachSendersOrder)
{
    FMessenger messenger;
    constexpr int kSenders = 4;
    constexpr int kPerSender = 2000;
    std::vector<std::vector<int64_t>> seen(kSenders);
    class Sink : public CmObject {
    public:
        explicit Sink(std::vector<std::vector<int64_t>>& seen) : m_seen(seen) {}
        int32_t notify(FMessage& message) override
        {
            m_seen[static_cast<size_t>(message.getInt64Arg("sender"))].push_back(message.getInt64Arg("seq"));
            return 1;
        }
        std::vector<std::vector<int64_t>>& m_seen;
    } sink(seen);

    std::atomic<int> running{kSenders};
    std::vector<std::thread> senders;
    for (int s = 0; s < kSenders; ++s) {
        senders.emplace_back([&, s] {
            for (int i = 0; i < kPerSender; ++i) {
                auto* m = new FMessage("Data");
                m->setInt64Arg("sender", s);
                m->setInt64Arg("seq", i);
                messenger.post(&sink, m);
                if (i % 64 == 0)
                    (void)messenger.hasPosted(&sink);
            }
            --running;
        });
    }
    // This thread delivers while the others post.
    while (running > 0)
        messenger.dispatchPosted();
    for (auto& t : senders)
        t.join();
    messenger.dispatchPosted();

    for (int s = 0; s < kSenders; ++s) {
        ASSERT_EQ(seen[static_cast<size_t>(s)].size(), static_cast<size_t>(kPerSender)) << "sender " << s;
        for (int i = 0; i < kPerSender; ++i)
            ASSERT_EQ(seen[static_cast<size_t>(s)][static_cast<size_t>(i)], i) << "sender " << s;
    }
}

TEST(Contention, RegistryChangesDuringDeliveryDoNotDeadlock)
{
    // A handler registers names while another thread unregisters them (which cancels posts):
    // both orders of the registry and delivery locks would deadlock sooner or later.
    FMessenger messenger;
    Recorder target;
    Recorder named;
    std::atomic<bool> stop{false};
    target.m_hook = [&](FMessage&) {
        (void)messenger.registerReceiver("Flip", &named);
        FMessage ping("Ping");
        (void)messenger.sendToNamed("Flip", ping);
    };
    std::thread other([&] {
        while (!stop) {
            (void)messenger.unregisterReceiver("Flip");
            messenger.postToNamed("Flip", message("X"));
        }
    });
    for (int i = 0; i < 3000; ++i) {
        messenger.post(&target, message("Tick"));
        messenger.dispatchPosted();
    }
    stop = true;
    other.join();
    messenger.dispatchPosted();
    EXPECT_EQ(target.received().size(), 3000u);
}

// The engine's thread holds its own lock and withdraws one object while a handler on the delivering
// thread waits for that lock: the withdrawal must not wait for the other receiver's call, or both
// threads hang. One row per way a handler is run.
TEST(Withdrawal, AThreadHoldingALockWithdrawsWithoutWaitingForOtherReceivers)
{
    enum class Way { kPosted, kNamed, kGroup };
    for (const Way way : {Way::kPosted, Way::kNamed, Way::kGroup}) {
        FMessenger messenger;
        Recorder busy;
        Recorder bystander;
        // A plain mutex polled with a deadline: the sanitizer does not see a timed mutex's timed lock
        // and would report its unlock as foreign.
        std::mutex engineLock;
        std::atomic<bool> inHandler{false};
        std::atomic<bool> handlerGotLock{false};
        std::atomic<bool> engineHolds{false};
        busy.m_hook = [&](FMessage&) {
            inHandler = true;
            while (!engineHolds)
                std::this_thread::yield();
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
            while (std::chrono::steady_clock::now() < deadline) {
                if (engineLock.try_lock()) {
                    handlerGotLock = true;
                    engineLock.unlock();
                    break;
                }
                std::this_thread::yield();
            }
        };
        ASSERT_TRUE(messenger.registerReceiver("Busy", &busy));
        const int32_t group = messenger.createGroup();
        ASSERT_TRUE(messenger.joinGroup(group, &busy));

        std::thread engine([&] {
            while (!inHandler)
                std::this_thread::yield();
            std::lock_guard<std::mutex> hold(engineLock);
            engineHolds = true;
            messenger.removeObject(&bystander);
            messenger.cancelPosted(&bystander);
            (void)messenger.hasPosted(&bystander);
        });
        FMessage ping("Ping");
        switch (way) {
        case Way::kPosted:
            messenger.post(&busy, message("Ping"));
            messenger.post(&bystander, message("Queued")); // waits in the batch behind the busy call
            messenger.dispatchPosted();
            break;
        case Way::kNamed:
            messenger.post(&bystander, message("Queued"));
            (void)messenger.sendToNamed("Busy", ping);
            break;
        case Way::kGroup:
            messenger.post(&bystander, message("Queued"));
            (void)messenger.sendToGroup(group, ping);
            break;
        }
        engine.join();
        EXPECT_TRUE(handlerGotLock) << static_cast<int>(way);
        messenger.dispatchPosted();
        EXPECT_EQ(bystander.received(), Names{}) << static_cast<int>(way);
    }
}

}  // namespace messenger_test
