#pragma once

#include <cstdint>

#include "foundation/object/cmobject.h"

class FMessage;
class GAction;
class GActionProcessorBase;
namespace Orvantide {
class String;
}

// An undoable operation that an edit action targets: the history reaches it only through the action
// messages, which this class answers by calling execute, undo, redo and uniteWith and keeping the
// state word. Editors outside the project model derive their own operations from it; project edits
// are MCommands. User-interface thread.
class GExecutor : public CmObject {
    CM_DECLARE_CLASS(GExecutor, CmObject)
public:
    enum State : int16_t { kNeverExecuted = 0, kDone = 1, kUndone = 2 };
    enum Flags : uint16_t { kOwns = 0x0001, kUndoable = 0x0002, kFailed = 0x0004 };

    GExecutor() = default;
    GExecutor(const GExecutor& other) : CmObject(other), m_state(other.m_state), m_flags(other.m_flags) {}
    GExecutor& operator=(const GExecutor&) = delete;

    virtual bool getDescription(Orvantide::String& text)
    {
        (void)text;
        return false;
    }
    virtual bool containsExecutorOf(const char* className) const { return isA(className); }
    virtual void execute() = 0;
    virtual void undo() = 0;
    virtual void redo() { execute(); }
    virtual bool uniteWith(GExecutor* later)
    {
        (void)later;
        return false;
    }
    virtual void setState(int16_t state) { m_state = state; }

    int32_t notify(FMessage& message) override;

    int16_t getState() const { return m_state; }
    uint16_t getFlags() const { return m_flags; }
    bool hasFlag(uint16_t flag) const { return (m_flags & flag) != 0; }
    void setFlag(uint16_t flag, bool on) { m_flags = on ? (m_flags | flag) : (m_flags & ~flag); }

    // Stores itself counted under "Executor" and becomes the action's target.
    void attachToAction(GAction& action, const char* description);
    // A new ("Edit", "Command") action through the processor's perform; true when it was performed.
    bool perform(const char* description, GActionProcessorBase& processor);
    bool performAction(GAction& action, const char* description, GActionProcessorBase& processor);
    // For an executor the caller already ran: recorded as performed, nothing executed again.
    void submitPerformed(const char* description, GActionProcessorBase& processor);
    void submitPerformedAction(GAction& action, const char* description, GActionProcessorBase& processor);
    void executeWithoutHistory();
    bool undoIfDone();

private:
    int16_t m_state = kNeverExecuted;
    uint16_t m_flags = kOwns | kUndoable;
};
