#pragma once

#include <cstdint>

#include "foundation/object/cmlinkedlist.h"
#include "foundation/object/cmobject.h"
#include "foundation/object/fstring.h"

class FMessage;
class GAction;
class GActionProcessorBase;
class GTree;
class GTreeEntry;

// An undoable edit of a GTree, carried by an action (under "TreeCommand") through the history,
// which drives it with "Execute", "Undo" and "Redo"; "TestAffected" asks whether an object is
// involved. A command that edits children the informer built from the model leaves no history
// step unless made with keep-undoable, since the model records its own change. UI thread.
class GTreeCommand : public CmObject {
    CM_DECLARE_CLASS(GTreeCommand, CmObject)
public:
    enum State : int16_t { kNeverRun = 0, kDone = 1, kUndone = 2 };
    enum Flags : uint16_t { kUndoable = 0x1, kKeepUndoable = 0x2 };

    // Null executor: the program's default history.
    explicit GTreeCommand(GTree* tree = nullptr, GActionProcessorBase* executor = nullptr);
    GTreeCommand(const GTreeCommand& other) = default;
    GTreeCommand& operator=(const GTreeCommand&) = delete;

    GTree* getTree() const { return m_tree; }
    int16_t getState() const { return m_state; }
    void setState(int16_t state) { m_state = state; }
    uint16_t getCommandFlags() const { return m_flags; }
    bool hasFlag(uint16_t flag) const { return (m_flags & flag) != 0; }
    void setFlag(uint16_t flag, bool on) { m_flags = on ? uint16_t(m_flags | flag) : uint16_t(m_flags & ~flag); }
    GActionProcessorBase* getExecutor() const { return m_executor; }

    // The action holding this command under "TreeCommand" as its target; a new ("Edit", "Command")
    // action when none is given (the caller owns the answer's reference then).
    Orvantide::IPtr<GAction> makeAction(const char* description, GAction* action);
    void perform(const char* description, GActionProcessorBase* executor = nullptr);
    void performWithAction(GAction& action, const char* description, GActionProcessorBase* executor = nullptr);

    int32_t notify(FMessage& message) override;

    virtual void execute() = 0;
    virtual void undo() = 0;
    virtual bool isAffectedBy(CmObject* object) = 0;
    virtual void redo() { execute(); }

protected:
    // Commands on children the informer built stay out of the history unless kept undoable.
    void checkInformerBuilt(GTreeEntry* parent);
    void announce();

    GTree* m_tree; // not counted
    int16_t m_state = kNeverRun;
    uint16_t m_flags = kUndoable;
    GActionProcessorBase* m_executor;
};

// Inserts a new entry for an object (or an existing entry) under a parent.
class GTreeInsertCommand : public GTreeCommand {
    CM_DECLARE_CLASS(GTreeInsertCommand, GTreeCommand)
public:
    GTreeInsertCommand() = default;
    GTreeInsertCommand(GTree* tree, GTreeEntry* parent, CmObject* object, const char* name, bool keepUndoable);
    GTreeInsertCommand(const GTreeInsertCommand& other);
    ~GTreeInsertCommand() override;

    GTreeEntry* getInsertedEntry() const { return m_inserted; }

    void execute() override;
    void undo() override;
    void redo() override;
    bool isAffectedBy(CmObject* object) override;

private:
    GTreeEntry* m_parent = nullptr;
    GTreeEntry* m_inserted = nullptr;
    Orvantide::IPtr<CmObject> m_object;
    FString m_name;
    bool m_holding = false; // one reference on m_inserted while undone
};

class GTreeRemoveCommand : public GTreeCommand {
    CM_DECLARE_CLASS(GTreeRemoveCommand, GTreeCommand)
public:
    GTreeRemoveCommand() = default;
    GTreeRemoveCommand(GTree* tree, GTreeEntry* entry, bool keepUndoable);
    GTreeRemoveCommand(const GTreeRemoveCommand& other);
    ~GTreeRemoveCommand() override;

    void execute() override;
    void undo() override;
    bool isAffectedBy(CmObject* object) override;

private:
    GTreeEntry* m_entry = nullptr; // one reference while done
    GTreeEntry* m_parent = nullptr;
    bool m_holding = false;
};

class GTreeMoveCommand : public GTreeCommand {
    CM_DECLARE_CLASS(GTreeMoveCommand, GTreeCommand)
public:
    GTreeMoveCommand() = default;
    GTreeMoveCommand(GTree* tree, GTreeEntry* entry, GTreeEntry* target, bool keepUndoable);
    GTreeMoveCommand(const GTreeMoveCommand& other) = default;

    void execute() override;
    void undo() override { execute(); }
    bool isAffectedBy(CmObject* object) override;

private:
    GTreeEntry* m_entry = nullptr;
    GTreeEntry* m_target = nullptr;
};

// Several commands run as one; its users append commands to getCommands (the list adopts them).
class GTreeMacroCommand : public GTreeCommand {
    CM_DECLARE_CLASS(GTreeMacroCommand, GTreeCommand)
public:
    explicit GTreeMacroCommand(GTree* tree = nullptr);
    GTreeMacroCommand(const GTreeMacroCommand& other);

    CmLinkedList& getCommands() { return m_commands; }

    void execute() override;
    void undo() override;
    void redo() override;
    bool isAffectedBy(CmObject* object) override;

private:
    CmLinkedList m_commands; // owned: mode 1
};
