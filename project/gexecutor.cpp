#include "project/gexecutor.h"

#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cmstring.h"
#include "project/gaction.h"
#include "project/gactionmessages.h"
#include "project/gactionprocessorbase.h"

CM_REGISTER_ABSTRACT_CLASS(GExecutor, 0)

int32_t GExecutor::notify(FMessage& message)
{
    return answerActionMessage(*this, message, "Executor");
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
