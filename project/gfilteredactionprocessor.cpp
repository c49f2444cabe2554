#include "project/gfilteredactionprocessor.h"

#include <algorithm>

#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cmlinkedlist.h"
#include "project/gaction.h"
#include "project/gactionidentifier.h"
#include "project/gactionprocessor.h"
#include "project/mcommand.h"

CM_REGISTER_CLASS(GFilteredActionProcessor, 0)

namespace {

// The containers and objects an action's commands touch, its sub-actions' included.
void collectTouchedByAction(const GAction& action, CmLinkedList& touched)
{
    for (CmObject* holder : {action.getTarget(), action.getObjectAttribute("Command")})
        if (auto* command = castTo<MCommand>(holder))
            command->collectTargets(&touched, &touched);
    for (int32_t i = 0; GAction* child = action.getChild(i); ++i)
        collectTouchedByAction(*child, touched);
}

bool actionsShareTargets(const GAction& a, const GAction& b)
{
    CmLinkedList first;
    collectTouchedByAction(a, first);
    if (first.isEmpty())
        return false;
    CmLinkedList second;
    collectTouchedByAction(b, second);
    for (int32_t i = 0; i < second.count(); ++i)
        if (first.contains(second.at(i)))
            return true;
    return false;
}

} // namespace

GFilteredActionProcessor::GFilteredActionProcessor(GActionProcessorBase* inner, GActionIdentifier* identifier)
    : m_inner(inner), m_identifier(identifier)
{
    if (m_inner) {
        m_inner->addReference();
        m_inner->addDependent(this);
    }
}

GFilteredActionProcessor::~GFilteredActionProcessor()
{
    if (m_inner) {
        m_inner->removeDependent(this);
        m_inner->releaseReference();
    }
}

void GFilteredActionProcessor::record(GAction* action)
{
    if (!m_inner)
        return;
    if (getRecordingGroup() && !getReceivingProcessor())
        setReceivingProcessor(m_inner);
    m_inner->record(action);
    updateEditMenus();
}

GAction* GFilteredActionProcessor::findTop(bool undoStack) const
{
    auto* history = castTo<GActionProcessor>(m_inner);
    if (!history || !m_identifier)
        return nullptr;
    const int32_t count = undoStack ? history->countUndo() : history->countRedo();
    for (int32_t i = count; i-- > 0;) {
        GAction* action = undoStack ? history->undoAt(i) : history->redoAt(i);
        if (m_identifier->matches(action))
            return action;
    }
    return nullptr;
}

GAction* GFilteredActionProcessor::topUndo() const
{
    return findTop(true);
}

GAction* GFilteredActionProcessor::topRedo() const
{
    return findTop(false);
}

void GFilteredActionProcessor::undo()
{
    step(true);
}

void GFilteredActionProcessor::redo()
{
    step(false);
}

void GFilteredActionProcessor::step(bool undoStack)
{
    auto* history = castTo<GActionProcessor>(m_inner);
    if (!history || isEditing())
        return;
    GAction* action = findTop(undoStack);
    if (!action)
        return;
    // Refused while a newer step of the same stack changed what this one would swap back.
    const int32_t count = undoStack ? history->countUndo() : history->countRedo();
    for (int32_t i = count; i-- > 0;) {
        GAction* above = undoStack ? history->undoAt(i) : history->redoAt(i);
        if (above == action)
            break;
        if (actionsShareTargets(*action, *above))
            return;
    }
    if (!history->takeFromStack(action, undoStack))
        return;
    if (undoStack)
        action->undo();
    else
        action->redo();
    history->pushOnStack(action, !undoStack);
    updateEditMenus();
    const int32_t code = undoStack ? kUndone : kRedone;
    // The inner notice would reach this processor too: it announces once, below.
    m_ignoreNextNotice = 1;
    history->changed(code);
    m_ignoreNextNotice = 0;
    changed(code);
}

void GFilteredActionProcessor::clearHistory()
{
    if (m_inner)
        m_inner->clearHistory();
}

bool GFilteredActionProcessor::removeActionsOf(CmObject* target)
{
    return m_inner && m_inner->removeActionsOf(target);
}

bool GFilteredActionProcessor::removeAction(GAction* action)
{
    return m_inner && m_inner->removeAction(action);
}

GAction* GFilteredActionProcessor::findAction(GActionIdentifier& identifier) const
{
    return m_inner ? m_inner->findAction(identifier) : nullptr;
}

GAction* GFilteredActionProcessor::findTopLevelAction(GActionIdentifier& identifier) const
{
    return m_inner ? m_inner->findTopLevelAction(identifier) : nullptr;
}

void GFilteredActionProcessor::setEditing(bool on)
{
    if (m_inner)
        m_inner->setEditing(on);
}

bool GFilteredActionProcessor::isEditing() const
{
    return m_inner && m_inner->isEditing();
}

bool GFilteredActionProcessor::setActive(bool active, bool updateMenus)
{
    if (m_inner)
        (void)m_inner->setActive(active, updateMenus);
    return GActionProcessorBase::setActive(active, updateMenus);
}

void GFilteredActionProcessor::update(CmObject* sender, int32_t message)
{
    if (!m_inner || sender != m_inner)
        return;
    if (m_ignoreNextNotice) {
        m_ignoreNextNotice = 0;
        return;
    }
    if (message != -1 && isActive()) {
        updateEditMenus();
        changed(message);
    }
}
