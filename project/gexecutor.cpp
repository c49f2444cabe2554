#include "project/gexecutor.h"

#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cmstring.h"
#include "project/gaction.h"
#include "project/gactionprocessorbase.h"

CM_REGISTER_ABSTRACT_CLASS(GExecutor, 0)

int32_t GExecutor::notify(FMessage& message)
{
    auto* action = castTo<GAction>(message.getObjectArg("Action"));
    if (message.hasName("Execute")) {
        execute();
        if (action && hasFlag(kUndoable))
            action->setPerformed(true);
        setState(kDone);
        return 1;
    }
    if (message.hasName("Undo")) {
        undo();
        setState(kUndone);
        return 1;
    }
    if (message.hasName("Redo")) {
        redo();
        setState(kDone);
        return 1;
    }
    if (message.hasName("UniteActions")) {
        auto* previous = castTo<GAction>(message.getObjectArg("PrevAction"));
        auto* earlier = previous ? castTo<GExecutor>(previous->getObjectAttribute("Executor")) : nullptr;
        // Exact class: a derived operation may carry more than its base knows how to merge.
        return earlier && cmClassNameEquals(earlier->getClassName(), getClassName()) && earlier->uniteWith(this) ? 1 : 0;
    }
    if (message.hasName("Get Action Description")) {
        auto* text = castTo<CmString>(message.getObjectArg("String"));
        return text && getDescription(*text) ? 1 : -1;
    }
    return 0;
}

void GExecutor::attachToAction(GAction& action, const char* description)
{
    addReference();
    action.setObjectAttribute("Executor", this, true);
    if (description)
        action.setDescription(description);
    action.setTarget(this);
}

bool GExecutor::perform(const char* description, GActionProcessorBase& processor)
{
    auto action = Orvantide::IPtr<GAction>::adopt(new GAction("Edit", "Command"));
    return performAction(*action, description, processor);
}

bool GExecutor::performAction(GAction& action, const char* description, GActionProcessorBase& processor)
{
    attachToAction(action, description);
    return processor.perform(&action);
}

void GExecutor::submitPerformed(const char* description, GActionProcessorBase& processor)
{
    auto action = Orvantide::IPtr<GAction>::adopt(new GAction("Edit", "Command"));
    submitPerformedAction(*action, description, processor);
}

void GExecutor::submitPerformedAction(GAction& action, const char* description, GActionProcessorBase& processor)
{
    attachToAction(action, description);
    action.setPerformed(true);
    setState(kDone);
    processor.record(&action);
}

void GExecutor::executeWithoutHistory()
{
    setState(kNeverExecuted);
    execute();
    setState(kDone);
}

bool GExecutor::undoIfDone()
{
    if (m_state != kDone)
        return false;
    undo();
    setState(kUndone);
    return true;
}
