#pragma once

#include <cstdint>
#include <vector>

#include "foundation/object/funknown.h"
#include "foundation/value/gmodel.h"
#include "transport/time/ttimedomain.h"

class FRwLock;
class MAccessor;
class MEvent;
class MRoot;

// How an accessor holds the project root's lock for its life.
enum class MLockMode : int32_t { kRead = 0, kWrite = 1, kNone = 2 };

// The container of the child events of a project object that has content (a part, a track, a track
// list, the root, an audio clip, an automation node). The events that hold the node are its owners;
// several may share one node, and the node counts how often it is used in the project.
//
// Between two deliveries the node accumulates a changed range (in its own local time) and a word of
// change bits; a delivery announces them once and clears both. With a root, deferred changes go
// through the root's change collector, which delivers later on the user-interface thread.
//
// The content of a node with a root is guarded by the root's FRwLock (getAt reads under it, insert
// and remove write under it, accessors hold it for their life). getCount, the changed range and the
// change bits take no lock: the user-interface thread reads them.
//
// Reference counted; owners hold references, the root does not.
class MDataNode : public GModel {
    CM_DECLARE_CLASS(MDataNode, GModel)
public:
    // State word.
    enum State : uint32_t {
        kStateQueued = 0x02,        // waiting in the root's change collector
        kStateStrictlyOrdered = 0x04, // starts must stay strictly increasing
        kStateListOption = 0x10,    // a list node made with its option
    };
    // Change bits.
    enum Change : uint32_t {
        kChangeEvents = 0x01,       // events changed inside the changed range
        kChangeName = 0x02,
        kChangeUseCount = 0x04,
        kChangeMembership = 0x08,   // an event was inserted or removed
        kChangeAll = 0x10,          // all of the content changed
        kChangeTrackInclude = 0x20, // an event was included while the first owner is a track
        kChangeFollow = 0x80,       // the owner's range follows the content
    };
    static constexpr double kEmptyRangeStart = 9.0e15;
    static constexpr double kEmptyRangeEnd = 0.0;

    // Null gives the empty name.
    explicit MDataNode(const char* name = nullptr);
    // Name, root and domain, with bit 0x4 of the state word; no owners, no users, no changes.
    MDataNode(const MDataNode& other);
    ~MDataNode() override;

    // ---- GModel
    // True while the changed range is not empty.
    bool isModified() const override { return m_rangeStart <= m_rangeEnd; }
    // Only a different text renames: change bit 0x02 and an immediate notice (code 1).
    void setName(const char* name) override;

    // ---- virtual operations of data nodes
    virtual int32_t getCount() const { return 0; }
    virtual MEvent* getAt(int32_t index) const { (void)index; return nullptr; }
    [[nodiscard]] virtual Orvantide::IPtr<MAccessor> newAccessor(MLockMode mode);
    virtual void addOwner(MEvent* event);
    // Removes the first entry of that very event.
    virtual void removeOwner(MEvent* event);
    // Points an owner's content slot at node: the slot holds one reference and the owner is listed
    // among the node's owners; the node it held lets go of both.
    static void rebindOwner(MEvent* owner, MDataNode*& slot, MDataNode* node);
    // Raises (lowers) the use count by 1, or by via's use count, and tells the content.
    virtual void addUser(MDataNode* via);
    virtual void removeUser(MDataNode* via);
    // Widens the changed range (equal values change nothing); mark sets change bit 0x01.
    virtual void extendRange(double start, double end, bool mark);
    // Widens the range by the event's time range.
    virtual void includeEvent(MEvent* event, bool mark);
    // The changed range; false when it is empty.
    virtual bool getRange(double& start, double& end) const;
    virtual void resetRange();
    virtual bool hasChanges() const { return m_changes != 0; }
    virtual const TTimeDomain& getDomain() const { return m_domain; }
    virtual void setDomain(const TTimeDomain& domain) { m_domain = domain; }
    virtual bool followsTempo() const { return false; }
    virtual bool activateContent() { return true; }
    virtual bool deactivateContent() { return true; }
    // The node takes over the caller's reference on insert and hands it back on remove.
    virtual bool remove(MEvent* event) { (void)event; return false; }
    virtual bool insert(MEvent* event) { (void)event; return false; }
    virtual int32_t nextPriority() { return 0; }
    // Binds the node and its content to a project root (null: out of the project).
    virtual void setRoot(MRoot* root);
    // A change notice (code 1, from this node) to the first owner when that owner is a track.
    virtual void notifyOwnerTrack();

    // ---- change bits and state
    uint32_t getChangeFlags() const { return m_changes; }
    void addFlags(uint32_t bits) { m_changes |= bits; }
    void clearFlags(uint32_t bits) { m_changes &= ~bits; }
    uint32_t getState() const { return m_state; }
    void setStateBits(uint32_t bits) { m_state |= bits; }
    void clearStateBits(uint32_t bits) { m_state &= ~bits; }
    // extendRange from -1e100 to 1e100.
    void markAllChanged(bool mark) { extendRange(-1.0e100, 1.0e100, mark); }
    // Announces pending changes once, deferred, when the changed range is not empty.
    void commitChanges();
    // Whether a rename to text would change the name.
    static bool nameDiffers(const char* text, const Orvantide::String& name);

    // ---- change protocol
    // Deferred through the root's collector; dropped (range and bits cleared, no notice) when the
    // root refuses; the plain deferred notice without a root.
    void deferChanged(int32_t message) override;
    // The after-change hook: empties the range and clears every change bit.
    void onChanged() override;

    // ---- tree
    MRoot* getRoot() const { return m_root; }
    // The root's lock, or null outside a project.
    FRwLock* getLock() const;
    int32_t getUseCount() const { return m_useCount; }
    int32_t countOwners() const { return static_cast<int32_t>(m_owners.size()); }
    MEvent* getOwner(int32_t index) const;
    MEvent* getFirstOwner() const { return m_owners.empty() ? nullptr : m_owners.front(); }

    // ---- stored forms: the name, then the domain
    bool writeObject(FObjectArchiveBase& archive) override;
    bool readObject(FObjectArchiveBase& archive) override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

protected:
    // The domain's binary form, or its in-process form while a track copies itself.
    [[nodiscard]] bool writeDomain(FObjectArchiveBase& archive) const;
    [[nodiscard]] bool readDomain(FObjectArchiveBase& archive);
    // Tells each event of the content; accessors make the walk (no lock while binding roots).
    void forEachChild(MLockMode mode, void (*action)(MEvent* child, void* value), void* value);

private:
    void changeUsers(MDataNode* via, int32_t sign);

    uint32_t m_state = 0;
    uint32_t m_changes = 0;
    double m_rangeStart = kEmptyRangeStart;
    double m_rangeEnd = kEmptyRangeEnd;
    MRoot* m_root = nullptr;        // not referenced
    int32_t m_useCount = 0;
    TTimeDomain m_domain;
    std::vector<MEvent*> m_owners;  // plain, in the order they attached
};
