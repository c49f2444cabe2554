#pragma once

#include <cstdint>

#include "foundation/object/cmobject.h"

class CmObject;
class GAction;
class GActionIdentifier;

// The face of an undo history: performs and records edit actions, undoes and redoes them. This base
// keeps no history (its history operations do nothing); GActionProcessor does. While the editing
// count is above zero undo and redo are refused. Change codes to dependents: kRecorded, kUndone,
// kRedone, kCleared, kRemovedOrActivated. User-interface thread.
class GActionProcessorBase : public CmObject {
    CM_DECLARE_CLASS(GActionProcessorBase, CmObject)
public:
    enum Change : int32_t {
        kRemovedOrActivated = 1,
        kRecorded = 1000,
        kUndone = 1001,
        kRedone = 1002,
        kCleared = 1003,
    };
    static constexpr uint32_t kActive = 0x1;

    GActionProcessorBase() = default;
    GActionProcessorBase(const GActionProcessorBase&) = delete;
    GActionProcessorBase& operator=(const GActionProcessorBase&) = delete;
    ~GActionProcessorBase() override;

    // Executes the action, then records it; true when it was performed.
    virtual bool perform(GAction* action);
    virtual void record(GAction* action) { (void)action; }
    virtual void undo() {}
    virtual void redo() {}
    virtual void clearHistory() {}
    virtual bool removeActionsOf(CmObject* target)
    {
        (void)target;
        return false;
    }
    virtual bool removeAction(GAction* action)
    {
        (void)action;
        return false;
    }
    virtual GAction* findAction(GActionIdentifier& identifier) const
    {
        (void)identifier;
        return nullptr;
    }
    virtual GAction* findTopLevelAction(GActionIdentifier& identifier) const
    {
        (void)identifier;
        return nullptr;
    }
    virtual GAction* topUndo() const { return nullptr; }
    virtual GAction* topRedo() const { return nullptr; }
    // Calls pair: on raises the editing count, off lowers it.
    virtual void setEditing(bool on);
    virtual bool isEditing() const { return m_editCount > 0; }
    virtual bool setActive(bool active, bool updateMenus);
    bool isActive() const { return (m_flags & kActive) != 0; }

    // Posts "UpdateEditMenus" (unique) to the application object, when one is installed.
    void updateEditMenus();

    // ---- program-wide references (plain pointers; their owners keep them alive)
    static GActionProcessorBase* getDefault();
    static void setDefault(GActionProcessorBase* processor);
    // The application's current processor, else the default one; may be null.
    static GActionProcessorBase* getCurrent();
    // Installed by the application shell; null without one.
    static void setApplicationCurrent(GActionProcessorBase* processor);
    // Where "UpdateEditMenus" is posted; null posts nothing.
    static void setApplicationObject(CmObject* application);
    // -1 keeps every action; the shell sets it from its "Maximum Undo" setting.
    static int32_t getHistoryLimit();
    static void setHistoryLimit(int32_t limit);
    // While set, every recorded action joins it as a sub-action instead of a history.
    static GAction* getRecordingGroup();
    // Clearing the group clears the receiving processor too.
    static void setRecordingGroup(GAction* group);
    static GActionProcessorBase* getReceivingProcessor();

protected:
    static void setReceivingProcessor(GActionProcessorBase* processor);

private:
    uint32_t m_flags = kActive;
    int32_t m_editCount = 0;
};
