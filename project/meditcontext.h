#pragma once

#include <cstdint>
#include <vector>

#include "foundation/object/cminterfaces.h"
#include "project/iprojectcontext.h"
#include "project/mcontext.h"

class CmContainer;
class MEditMethods;

// The context an edit works in. Beyond a plain context it knows its parent edit context, follows
// the project when its holders make it a dependent of the root and of the tempo track (a part that
// moves to another track, a tempo change, a content domain change), offers itself to plug-ins as
// Orvantide::IProjectContext, and is listed in a program-wide registry of live edit contexts through
// which the program finds the edit context of an event or a node.
//
// Reference counted; holds its parent, so a chain from a part up to the root lives as long as its
// deepest member. The registry holds no reference. User-interface thread only, registry included.
class MEditContext : public MContext {
    CM_DECLARE_CLASS(MEditContext, MContext)
public:
    // Option: changes of the reference position do not count as a change of the context.
    static constexpr uint32_t kIgnoreReference = 0x1;

    MEditContext(MEditContext* parent, MEvent* event);
    MEditContext(MRoot* root, MDataNode* node);
    explicit MEditContext(MRoot* root);
    MEditContext(const MEditContext& other);
    MEditContext& operator=(const MEditContext&) = delete;
    ~MEditContext() override;

    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    // The plug-in face; no reference added.
    Orvantide::IProjectContext* projectContext() { return &m_face; }

    // The descent step again with the context's own values.
    void refresh();
    // Follows the root and the tempo track.
    void update(CmObject* sender, int32_t message) override;

    MEditContext* getParent() const { return m_parent; }
    uint32_t getOptions() const { return m_options; }
    void setOptions(uint32_t options) { m_options = options; }
    double getLastOffset() const { return m_lastOffset; }

    // --- the registry
    // Every live edit context, in creation order.
    static const std::vector<MEditContext*>& registered();

protected:
    void setParent(MEditContext* parent);

    uint32_t m_options = 0;
    MEditContext* m_parent = nullptr; // held
    double m_lastOffset = 0.0;

private:
    class Face final : public Orvantide::InnerInterface<Orvantide::IProjectContext> {
    public:
        explicit Face(MEditContext& owner) : InnerInterface(owner), m_owner(owner) {}
        Orvantide::IProjectContext* createSubContext(Orvantide::FUnknown* object) override;
        Orvantide::IProjectContext* getParentContext() override;
        Orvantide::IProjectObject2* getObject() override;
        double secondsToTicks(double seconds) override { return m_owner.MContext::secondsToTicks(seconds); }
        double ticksToSeconds(double ticks) override { return m_owner.MContext::ticksToSeconds(ticks); }

    private:
        MEditContext& m_owner;
    };

    void enter();
    void leave();
    // Step 1 of update: a part moved into another container takes that container's edit context.
    bool followMove();
    double eventOffset() const;

    Face m_face{*this};
};

// The sample editor's context: its own domain and origin; its descent step keeps the origin and only
// moves the reference position to the event's end in the parent.
class MLocalEditContext : public MEditContext {
    CM_DECLARE_CLASS(MLocalEditContext, MEditContext)
public:
    // The origin lies offsetSeconds before the content's zero, kept in domain.
    MLocalEditContext(MRoot* root, MDataNode* node, const TTimeDomain& domain, double offsetSeconds);
    MLocalEditContext(const MLocalEditContext& other) = default;

    bool setEvent(const MContext* parent, MEvent* event, MDataNode* node) override;
};

// --- registry and context helpers (user-interface thread)

// Appends every registered edit context whose event is that very event; true when the container
// holds at least one context afterwards. The container takes them as its mode says.
bool collectEditContexts(MEvent* event, CmContainer& container);
// The first registered edit context whose node is node, or null.
MEditContext* findEditContextForNode(MDataNode* node);
// True when the context or one of its ancestors has a node with a non-empty changed range.
bool hasChangesUpTheChain(const MEditContext* context);
// Runs refresh on every registered edit context that looks at event.
void refreshEditContextsOf(MEvent* event);
