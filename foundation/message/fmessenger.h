#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/message/imessageposter.h"
#include "foundation/object/cmobject.h"
#include "foundation/thread/flock.h"

class FPostedMessage;
class INetMessenger;

// The program's message hub: the posted-message queue of the user-interface thread, receivers
// registered under names, and numbered broadcast groups. One program-wide messenger exists
// (instance); tests may make their own.
//
// Threads. Any thread may post; delivery runs on the thread that calls dispatchPosted (the
// user-interface thread's loop calls it after each window message). sendToNamed and sendToGroup
// run the handlers on the calling thread.
//
// Lock rules. Four locks, always taken in this order: registry (names, groups, the network
// messenger), delivery (the batch being delivered), pending (the posted queue), calls (the handler
// calls in progress; a leaf). Each is held only to read or change its lists: no handler, network
// messenger or message release ever runs under any of them, so a handler may register, send,
// post, cancel, withdraw or deliver again, and may wait for a thread that does. Before a handler
// runs, its target is entered among the calls in progress while the list it came from is still
// locked; it leaves when the handler returns.
//
// Withdrawal. Nothing here holds a reference to a target, a named receiver or a group member: an
// object withdraws (removeObject, or cancelPosted without a filter for a foreign target) before it
// goes away. Withdrawing removes its entries, names and memberships, then waits for the calls of
// that one object in progress on other threads, never for the rest of a batch, and never for a
// call on the withdrawing thread itself (an object may withdraw from its own handler). Once it
// has returned, nothing of the object is called.
class FMessenger : public CmObject {
    CM_DECLARE_CLASS(FMessenger, CmObject)

public:
    FMessenger();
    FMessenger(const FMessenger&) = delete;
    FMessenger& operator=(const FMessenger&) = delete;
    // Entries still queued are released undelivered.
    ~FMessenger() override;

    // The program-wide messenger, made on first use; null once clearInstance has run (the
    // application's shutdown) or the messenger has been destroyed at exit.
    static FMessenger* instance();
    static void clearInstance();

    // Never destroyed through its count: both answer 1.
    int32_t addReference() override { return 1; }
    int32_t releaseReference() override { return 1; }
    // Answers the posting interface for IMessagePoster::iid.
    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    IMessagePoster* getPoster() { return &m_poster; }

    // --- posted messages
    // The message's reference passes to the queue. With unique set, a message whose name equals
    // (default case rule) that of one still pending for the same target is released instead.
    void post(Orvantide::FUnknown* target, FMessage* message, bool unique = false);
    void post(CmObject* target, FMessage* message, bool unique = false)
    {
        post(static_cast<Orvantide::FUnknown*>(target), message, unique);
    }
    // Removes and releases the target's entries, pending or waiting in the current batch; with a
    // filter only those whose name equals the filter's. Without a filter it is a withdrawal: a call
    // of the target in progress on another thread is waited for.
    void cancelPosted(Orvantide::FUnknown* target, const FMessage* filter = nullptr);
    void cancelPosted(CmObject* target, const FMessage* filter = nullptr)
    {
        cancelPosted(static_cast<Orvantide::FUnknown*>(target), filter);
    }
    // With a target: an entry for it waits. Without: something is pending.
    bool hasPosted(Orvantide::FUnknown* target);
    bool hasPosted(CmObject* target) { return hasPosted(static_cast<Orvantide::FUnknown*>(target)); }
    // Delivers, in posting order, everything pending at the call. An empty queue costs one atomic
    // read. Results of the handlers are not used.
    void dispatchPosted();
    // The next dispatchPosted delivers nothing.
    void skipNextDelivery() { m_skipNext.store(true, std::memory_order_relaxed); }
    // While held nothing is delivered; answers the previous value, to be restored by the caller.
    bool holdDelivery(bool hold) { return m_hold.exchange(hold); }
    // Entries pending (not counting a batch being delivered).
    int32_t getPendingCount() const { return m_pendingCount.load(std::memory_order_acquire); }

    // --- named receivers
    // False when the name is taken already (the first registration stays), or without name or object.
    bool registerReceiver(const char* name, CmObject* object);
    // Removes the name and cancels every message posted to its object; false when not registered.
    bool unregisterReceiver(const char* name);
    CmObject* findReceiver(const char* name);
    // With forward, first hands name and message to the network messenger, if one is registered.
    // The object's notify result; 0 for an unknown name. The caller keeps the message.
    int32_t sendToNamed(const char* name, FMessage& message, bool forward = false);
    // Like sendToNamed, but posts (not unique); the reference passes, and is released when the
    // name is unknown.
    void postToNamed(const char* name, FMessage* message, bool forward = false);

    // --- groups: numbered from 1 in the order made; removing one moves the later ones forward
    int32_t createGroup();
    // False when there is no such group.
    bool joinGroup(int32_t number, CmObject* object);
    bool leaveGroup(int32_t number, CmObject* object);
    bool removeGroup(int32_t number);
    int32_t getGroupCount();
    // Calls notify of every member in order (members that leave meanwhile are skipped); false when
    // there is no such group.
    bool sendToGroup(int32_t number, FMessage& message);
    // Posts a copy to every member, then releases the caller's reference.
    void postToGroup(int32_t number, FMessage* message);

    // --- withdrawal
    // Everything the messenger knows of an object: its posted messages, its names, its group
    // memberships. Objects call it in their destructors; cheap when the messenger holds nothing.
    void removeObject(CmObject* object);

    // --- the network messenger: the first one registered receives forwarded messages
    bool registerNetMessenger(INetMessenger* messenger);
    void unregisterNetMessenger(INetMessenger* messenger);

private:
    // The messenger as components see it.
    class Poster : public IMessagePoster {
    public:
        explicit Poster(FMessenger& owner) : m_owner(owner) {}
        Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
        uint32_t addRef() override { return 1; }
        uint32_t release() override { return 1; }
        Orvantide::tresult post(Orvantide::FUnknown* target, Orvantide::FUnknown* message) override;
        Orvantide::tresult cancelPosted(Orvantide::FUnknown* target, Orvantide::FUnknown* filter) override;
        Orvantide::tresult hasPosted(Orvantide::FUnknown* target) override;

    private:
        FMessenger& m_owner;
    };

    using Group = std::vector<CmObject*>;
    using EntryList = std::deque<FPostedMessage*>;

    // Moves the matching entries of the list to out; called under the list's lock.
    static void takeMatching(EntryList& list, Orvantide::FUnknown* target, const FMessage* filter,
                             std::vector<FPostedMessage*>& out);
    // A handler call of target begins (under the lock of the list the target came from) or ends.
    void beginCall(const void* target);
    void endCall(const void* target);
    // Until no other thread is in a call of target; takes no lock but the calls lock.
    void waitForCalls(const void* target);
    bool isIdle() const;
    std::shared_ptr<Group> findGroup(int32_t number) const;   // under the registry lock
    void updateRegistryEmpty();                               // under the registry lock

    Poster m_poster{*this};

    FLock m_registryLock;
    std::map<std::string, CmObject*> m_receivers;
    std::vector<std::shared_ptr<Group>> m_groups;
    INetMessenger* m_netMessenger = nullptr;

    FLock m_deliveryLock;
    EntryList m_delivery;

    FLock m_pendingLock;
    EntryList m_pending;

    struct Call {
        const void* target;
        int32_t thread;
    };
    std::mutex m_callLock;
    std::condition_variable m_callEnded;
    std::vector<Call> m_calls;
    std::atomic<int32_t> m_callCount{0};

    std::atomic<int32_t> m_pendingCount{0};
    std::atomic<int32_t> m_queuedCount{0};       // entries in either list
    std::atomic<bool> m_registryEmpty{true};     // no names, no group members
    std::atomic<bool> m_skipNext{false};
    std::atomic<bool> m_hold{false};
};
