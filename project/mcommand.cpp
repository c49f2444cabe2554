#include "project/mcommand.h"

#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cmcontainer.h"
#include "foundation/object/cmlinkedlist.h"
#include "foundation/object/cmstring.h"
#include "project/gaction.h"
#include "project/gactionmessages.h"
#include "project/gactionprocessor.h"
#include "project/mdatanode.h"
#include "project/mevent.h"
#include "project/mroot.h"

CM_REGISTER_ABSTRACT_CLASS(MCommand, 0)

namespace {

const char* prefixOf(const CmObject* event)
{
    if (!event)
        return "";
    if (event->isA("MTrackEvent"))
        return "Tr: ";
    if (event->isA("MPartEvent") || event->isA("MRoot"))
        return "Pt: ";
    return "Ev: ";
}

} // namespace

void MCommand::describeTargets(const CmContainer& containers, const CmContainer& objects, Orvantide::String& text)
{
    const int32_t containerCount = containers.count();
    for (int32_t i = 0; i < containerCount; ++i) {
        auto* node = castTo<MDataNode>(containers.at(i));
        if (!node)
            continue;
        const MEvent* owner = node->getFirstOwner();
        // The project root holds the track list: naming it says nothing.
        if (owner && owner->isA("MRoot"))
            continue;
        text.append(prefixOf(owner));
        text.append(node->getName().getText());
        text.append(i + 1 == containerCount ? " - " : ", ");
    }
    const int32_t objectCount = objects.count();
    for (int32_t i = 0; i < objectCount; ++i) {
        auto* event = castTo<MEvent>(objects.at(i));
        text.append(prefixOf(event));
        if (event && event->getName())
            text.append(event->getName());
        text.append(i + 1 == objectCount ? " " : ", ");
    }
}

bool MCommand::getDescription(Orvantide::String& text) const
{
    CmLinkedList containers;
    CmLinkedList objects;
    collectTargets(&containers, &objects);
    if (containers.count() == 0 && objects.count() == 0)
        return false;
    describeTargets(containers, objects, text);
    return true;
}

bool MCommand::collectCommandsOf(const char* className, CmContainer& list)
{
    if (!isA(className))
        return false;
    list.add(this);
    return true;
}

int32_t MCommand::notify(FMessage& message)
{
    return answerActionMessage(*this, message, "Command");
}

GActionProcessorBase* MCommand::processorFor(MRoot* root)
{
    if (root)
        return &root->getActionProcessor();
    return GActionProcessorBase::getCurrent();
}

void MCommand::attachToAction(GAction& action, const char* description, MRoot* root)
{
    addReference();
    action.setObjectAttribute("Command", this, true);
    if (description)
        action.setDescription(description);
    action.setTarget(root ? static_cast<CmObject*>(root) : this);
}

bool MCommand::perform(const char* description, MRoot* root)
{
    auto action = Orvantide::IPtr<GAction>::adopt(new GAction("Edit", "Command"));
    return performAction(*action, description, root);
}

bool MCommand::performAction(GAction& action, const char* description, MRoot* root)
{
    GActionProcessorBase* processor = processorFor(root);
    if (!processor)
        return false;
    attachToAction(action, description, root);
    return processor->perform(&action);
}

bool MCommand::submitPerformed(const char* description, MRoot* root, bool notifyRoot)
{
    auto action = Orvantide::IPtr<GAction>::adopt(new GAction("Edit", "Command"));
    return submitPerformedAction(*action, description, root, notifyRoot);
}

bool MCommand::submitPerformedAction(GAction& action, const char* description, MRoot* root, bool notifyRoot)
{
    GActionProcessorBase* processor = processorFor(root);
    if (!processor)
        return false;
    attachToAction(action, description, root);
    action.setPerformed(true);
    setState(kDone);
    if (root && notifyRoot) {
        FMessage note("SetPerformed");
        note.setObjectArg("Action", &action);
        root->notify(note);
    }
    processor->record(&action);
    return true;
}

void MCommand::executeWithoutHistory()
{
    setState(kNeverExecuted);
    execute();
    setState(kDone);
}

bool MCommand::undoIfDone()
{
    if (m_state != kDone)
        return false;
    undo();
    setState(kUndone);
    return true;
}

void MCommand::forceUndo()
{
    setState(kDone);
    undo();
    setState(kUndone);
}

void MCommand::addTarget(CmContainer* list, CmObject* target)
{
    if (list && target && !list->contains(target))
        list->add(target);
}
