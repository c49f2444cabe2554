#pragma once

#include <cstdint>

#include "foundation/object/cmobject.h"

class CmContainer;
class FMessage;
class GAction;
class GActionProcessorBase;
class MRoot;
namespace Orvantide {
class String;
}

// An undoable edit of the project. The history never calls it directly: it travels in an edit
// action ("Edit" / "Command", itself under "Command") whose target, the command or the project root
// forwarding to it, answers the action messages. The message handler keeps the state word; a
// command clears kUndoable when it found nothing to do (it is then neither recorded nor kept by a
// macro) and sets kFailed when it could not complete (its macro rolls back).
// User-interface thread, inside the executor's calls.
class MCommand : public CmObject {
    CM_DECLARE_CLASS(MCommand, CmObject)
public:
    enum State : int16_t { kNeverExecuted = 0, kDone = 1, kUndone = 2 };
    // 0x0008, 0x0010 and 0x0020 belong to each subclass.
    enum Flags : uint16_t { kOwnsObject = 0x0001, kUndoable = 0x0002, kFailed = 0x0004 };

    MCommand() = default;
    MCommand(const MCommand& other) : CmObject(other), m_state(other.m_state), m_flags(other.m_flags) {}
    MCommand& operator=(const MCommand&) = delete;

    // Appends the data nodes (containers) and project objects the command touches; either may be null.
    virtual void collectTargets(CmContainer* containers, CmContainer* objects) const = 0;
    virtual bool containsCommandOf(const char* className) const { return isA(className); }
    // Appends "Tr: ", "Pt: " or "Ev: " descriptions of the targets; false without targets.
    virtual bool getDescription(Orvantide::String& text) const;
    virtual bool collectCommandsOf(const char* className, CmContainer& list);
    virtual void execute() = 0;
    virtual void undo() = 0;
    virtual void redo() { execute(); }
    // Merges a later command of exactly this class into this one.
    virtual bool uniteWith(MCommand* later)
    {
        (void)later;
        return false;
    }
    virtual void setState(int16_t state) { m_state = state; }

    // "Execute", "Undo", "Redo", "UniteActions", "Get Action Description"; 0 for any other.
    int32_t notify(FMessage& message) override;

    int16_t getState() const { return m_state; }
    uint16_t getFlags() const { return m_flags; }
    bool hasFlag(uint16_t flag) const { return (m_flags & flag) != 0; }
    void setFlag(uint16_t flag, bool on) { m_flags = on ? (m_flags | flag) : (m_flags & ~flag); }

    // The root's history, else the application's current one, else the default one; null without any.
    static GActionProcessorBase* processorFor(MRoot* root);
    // Stores itself counted under "Command"; the target is the root when given, else the command.
    void attachToAction(GAction& action, const char* description, MRoot* root);
    // Performs a new ("Edit", "Command") action; true when it was performed. False without a history.
    bool perform(const char* description = nullptr, MRoot* root = nullptr);
    bool performAction(GAction& action, const char* description = nullptr, MRoot* root = nullptr);
    // Records a command the caller already executed; the root hears "SetPerformed" when asked to.
    bool submitPerformed(const char* description, MRoot* root, bool notifyRoot);
    bool submitPerformedAction(GAction& action, const char* description, MRoot* root, bool notifyRoot);
    void executeWithoutHistory();
    bool undoIfDone();
    void forceUndo();

protected:
    // Adds an object to a target list once (null lists and objects are skipped).
    static void addTarget(CmContainer* list, CmObject* target);
    // The text of getDescription for the given targets.
    static void describeTargets(const CmContainer& containers, const CmContainer& objects, Orvantide::String& text);

private:
    int16_t m_state = kNeverExecuted;
    uint16_t m_flags = kOwnsObject | kUndoable;
};
