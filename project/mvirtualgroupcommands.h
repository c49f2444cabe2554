#pragma once

#include <string>
#include <vector>

#include "project/mcommand.h"

class MEvent;
class MGroupEvent;
class MVirtualGroupEvent;

// Makes a virtual group of the objects added, in the project root's list of groups; undo dissolves
// it (the members lose kVirtualGroupMember), redo lists the same group again. An object already in a
// group is left out; with no object left the command records nothing. Every step tells the nodes
// that hold the members. Holds a reference to the objects until the group is made, then to the group;
// the root outlives its history and is not referenced.
class MVGroupCreateCommand : public MCommand {
    CM_DECLARE_CLASS(MVGroupCreateCommand, MCommand)
public:
    MVGroupCreateCommand() = default;
    explicit MVGroupCreateCommand(MGroupEvent* root, const char* name = nullptr);
    MVGroupCreateCommand(const MVGroupCreateCommand& other);
    MVGroupCreateCommand& operator=(const MVGroupCreateCommand&) = delete;
    ~MVGroupCreateCommand() override;

    // Once per object.
    void addObject(MEvent* object);
    MVirtualGroupEvent* getGroup() const { return m_group; }

    void collectTargets(CmContainer* containers, CmContainer* objects) const override;
    void execute() override;
    void undo() override;

private:
    MGroupEvent* m_root = nullptr;
    std::string m_name;
    std::vector<MEvent*> m_objects;        // one reference each, until the group is made
    MVirtualGroupEvent* m_group = nullptr; // one reference
};

// Dissolves the virtual group that holds an object; undo lists it again with its members. Without
// such a group the command records nothing. Holds a reference to the group.
class MVGroupRemoveCommand : public MCommand {
    CM_DECLARE_CLASS(MVGroupRemoveCommand, MCommand)
public:
    MVGroupRemoveCommand() = default;
    MVGroupRemoveCommand(MGroupEvent* root, MEvent* object);
    MVGroupRemoveCommand(const MVGroupRemoveCommand& other);
    MVGroupRemoveCommand& operator=(const MVGroupRemoveCommand&) = delete;
    ~MVGroupRemoveCommand() override;

    MVirtualGroupEvent* getGroup() const { return m_group; }

    void collectTargets(CmContainer* containers, CmContainer* objects) const override;
    void execute() override;
    void undo() override;

private:
    MGroupEvent* m_root = nullptr;
    MVirtualGroupEvent* m_group = nullptr; // one reference
};

// Tells the node that holds each member of the group that the member changed.
void announceVirtualGroupMembers(MVirtualGroupEvent* group);
// Lists the group again (a reference of its own for the root); false when it is listed already.
bool relistVirtualGroup(MGroupEvent* root, MVirtualGroupEvent* group);
// Takes the group off the root's list, dropping the root's reference; false when not listed.
bool unlistVirtualGroup(MGroupEvent* root, MVirtualGroupEvent* group);
