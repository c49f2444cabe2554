#pragma once

#include <cstdint>
#include <vector>

#include "project/mcommand.h"

class MAccessor;
class MDataNode;
class MEvent;
class MGroupEvent;
class MVirtualGroupEvent;

// Replaces a set of objects in one container by another set (pieces of a cut, a glued whole) in one
// undoable step. Members of virtual groups take their groups along: the old groups are dissolved and
// the new objects join new groups made for them, settled by finishPending once the edit's change
// notices are out. While it runs it is listed among the running replacements, so that later steps
// of the same edit can follow an object to what replaced it. Holds a reference to the container and
// to every object and group it lists. User-interface thread.
class MReplaceCommand : public MCommand {
    CM_DECLARE_CLASS(MReplaceCommand, MCommand)
public:
    MReplaceCommand() = default;
    // Each may be null.
    MReplaceCommand(MDataNode* container, MEvent* oldObject, MEvent* newObject);
    MReplaceCommand(const MReplaceCommand& other);
    MReplaceCommand& operator=(const MReplaceCommand&) = delete;
    ~MReplaceCommand() override;

    void addOld(MEvent* object);
    // A new object takes the project of the first old object.
    void addNew(MEvent* object);
    // 0: a container whose kChangeEvents was clear before is left so.
    void setKeepFlag(uint8_t keep) { m_keep = keep; }
    // The positions the objects were cut at, when the new objects are pieces; none here.
    virtual const std::vector<double>* getSplitPositions() const { return nullptr; }

    MDataNode* getContainer() const { return m_container; }
    const std::vector<MEvent*>& getOldObjects() const { return m_old; }
    const std::vector<MEvent*>& getNewObjects() const { return m_new; }
    const std::vector<MVirtualGroupEvent*>& getCreatedGroups() const { return m_groupsAdded; }
    const std::vector<MVirtualGroupEvent*>& getRemovedGroups() const { return m_groupsRemoved; }

    void collectTargets(CmContainer* containers, CmContainer* objects) const override;
    void execute() override;
    void undo() override;

    // For a running replacement that is done and had the object among its old objects, its new
    // objects (for an undone one with the object among its new objects, its old ones) join the list.
    static bool findReplacements(const MEvent* object, std::vector<MEvent*>& list);
    // After the edit's change notices: new groups lose their interval tags, those with fewer than two
    // members and the old groups dissolve, and the running list empties. The running commands forget
    // the new groups dissolved here, so that a later redo does not list them again.
    static void finishPending();
    // Tags of a new group made for one interval of a cut: its begin and end in seconds.
    static constexpr uint32_t kGroupBeginKey = 0x6E674247; // "GBgn"
    static constexpr uint32_t kGroupEndKey = 0x646E4547;   // "GEnd"

private:
    MGroupEvent* groupRoot() const;
    void splitGroups(MGroupEvent& root);
    // The new object joins the group of the array it overlaps most; false when none.
    bool joinBestGroup(MEvent* object, const std::vector<MVirtualGroupEvent*>& groups, bool bySegments);
    // Out of the container, into it; how many moved.
    int32_t swapObjects(const std::vector<MEvent*>& out, const std::vector<MEvent*>& in, MAccessor& accessor);

    MDataNode* m_container = nullptr; // one reference
    std::vector<MEvent*> m_old;       // one reference each
    std::vector<MEvent*> m_new;       // one reference each
    std::vector<MVirtualGroupEvent*> m_groupsAdded;   // one reference each
    std::vector<MVirtualGroupEvent*> m_groupsRemoved; // one reference each
    uint8_t m_keep = 1;
    bool m_executed = false;
};
