#pragma once

#include <cstdint>
#include <memory>

#include "foundation/object/cmcontainer.h"
#include "foundation/object/cmdlinkedlist.h"

class GViewer;

// The set of objects a viewer has selected, and the contract every selection keeps: content changes
// post a deferred change notice (message 1) while the selection is notifying; when a notice is
// delivered the dependents hear it first, then the owning viewer (through onChanged). A caller making
// many changes turns notifying off and on again, which announces one change at once. Subclasses
// decide how objects are held and compared. The viewer is not retained. UI thread.
class GSelection : public CmContainer {
    CM_DECLARE_CLASS(GSelection, CmContainer)
public:
    static constexpr int32_t kMsgChanged = 1;
    // Flag bits; further bits belong to subclasses.
    static constexpr int32_t kNotifying = 0x1;

    // Kinds answered by getKind.
    static constexpr int32_t kKindObjects = 1;
    static constexpr int32_t kKindRange = 2;

    explicit GSelection(GViewer* viewer = nullptr);
    // Takes the viewer and the flags, no content.
    GSelection(const GSelection& other);
    GSelection& operator=(const GSelection&) = delete;
    ~GSelection() override;

    GViewer* getViewer() const { return m_viewer; }
    int32_t getFlags() const { return m_flags; }
    bool isNotifying() const { return (m_flags & kNotifying) != 0; }

    // Tells the viewer (update with this selection and 1).
    void onChanged() override;
    // Selections are not indexed: always refused.
    bool removeAt(int32_t index) override;

    // The selected objects; the container's own iterator unless a subclass holds more than objects.
    [[nodiscard]] virtual std::unique_ptr<CmIterator> newObjectIterator() const { return newIterator(); }
    virtual int32_t getKind() const = 0;
    // Turning it on announces a change at once; no change when the flag has that state already.
    virtual void setNotifying(bool on);
    // Remembers the selection for later; nothing here.
    virtual void storeSelection() {}
    // Drops the content without the usual bookkeeping; nothing here.
    virtual void reset() {}

protected:
    // A deferred change notice while notifying.
    void announceChange();

    GViewer* m_viewer = nullptr;
    int32_t m_flags = kNotifying;
};

// The plain selection: the selected objects in the order they were added, each once (by identity).
// Neither owns nor retains them. UI thread.
class GSelectionList : public GSelection {
    CM_DECLARE_CLASS(GSelectionList, GSelection)
public:
    explicit GSelectionList(GViewer* viewer = nullptr);
    // Same objects in the same order, the viewer and the flags.
    GSelectionList(const GSelectionList& other);

    // False and no notice when null or held already.
    bool add(CmObject* object) override;
    bool remove(CmObject* object) override;
    // The iterator must come from this selection's newIterator.
    bool removeAtIterator(CmIterator& iterator) override;
    // Announces a change even when the list was empty.
    void removeAll() override;
    // Whether the list holds that very object.
    bool containsEqual(const CmObject* object) const override;
    [[nodiscard]] std::unique_ptr<CmIterator> newIterator() const override { return m_items.newIterator(); }
    int32_t getKind() const override { return kKindObjects; }

private:
    CmDLinkedList m_items; // plain pointers
};
