#include "project/gactionprocessor.h"

#include "foundation/object/cmclassinfo.h"
#include "platform/clock.h"
#include "project/gaction.h"
#include "project/gactionidentifier.h"

CM_REGISTER_CLASS(GActionProcessor, 0)

namespace {

int32_t historyStampOf(const std::unordered_map<const GAction*, int32_t>& stamps, const GAction* action, int32_t fallback)
{
    const auto found = stamps.find(action);
    return found == stamps.end() ? fallback : found->second;
}

} // namespace

GActionProcessor::GActionProcessor() : m_clock(&platform::systemClock()) {}

GActionProcessor::~GActionProcessor()
{
    releaseAll(m_undo);
    releaseAll(m_redo);
}

void GActionProcessor::setClock(const platform::Clock* clock)
{
    m_clock = clock ? clock : &platform::systemClock();
}

void GActionProcessor::releaseAll(Stack& stack)
{
    Stack actions;
    actions.swap(stack);
    for (GAction* action : actions)
        action->releaseReference();
}

void GActionProcessor::record(GAction* action)
{
    if (!action || !action->isPerformed())
        return;
    action->addReference();
    if (GAction* group = getRecordingGroup()) {
        group->addChild(action);
        if (!getReceivingProcessor())
            setReceivingProcessor(this);
        return;
    }
    const int64_t now = m_clock->nanoseconds();
    // Every recording forgets the redo stack, a merge too: the redone actions were undone from a
    // state that the merged edit has changed.
    for (const GAction* redone : m_redo)
        m_stamps.erase(redone);
    releaseAll(m_redo);
    if (!m_undo.empty() && now - m_lastRecordTime < kMergeWindowNanoseconds && action->getTarget() &&
        action->countChildren(false) == 0) {
        GAction* previous = m_undo.back();
        if (action->sendToTarget("UniteActions", previous) == 1) {
            m_stamps[previous] = ++m_lastStamp;
            m_lastRecordTime = now;
            action->releaseReference();
            return;
        }
    }
    m_lastRecordTime = now;
    const int32_t limit = getHistoryLimit();
    if (limit != -1) {
        const size_t keep = limit > 0 ? static_cast<size_t>(limit - 1) : 0;
        if (m_undo.size() > keep) {
            const auto drop = static_cast<std::ptrdiff_t>(m_undo.size() - keep);
            Stack oldest(m_undo.begin(), m_undo.begin() + drop);
            m_undo.erase(m_undo.begin(), m_undo.begin() + drop);
            m_baseStamp = historyStampOf(m_stamps, oldest.back(), m_baseStamp);
            for (const GAction* dropped : oldest)
                m_stamps.erase(dropped);
            releaseAll(oldest);
        }
    }
    if (limit != 0) {
        m_undo.push_back(action);
        m_stamps[action] = ++m_lastStamp;
    } else {
        m_baseStamp = ++m_lastStamp;
        action->releaseReference();
    }
    if (isActive())
        updateEditMenus();
    changed(kRecorded);
}

void GActionProcessor::undo()
{
    if (isEditing() || m_undo.empty())
        return;
    GAction* action = m_undo.back();
    m_undo.pop_back();
    action->undo();
    m_redo.push_back(action);
    if (isActive())
        updateEditMenus();
    changed(kUndone);
}

void GActionProcessor::redo()
{
    if (isEditing() || m_redo.empty())
        return;
    GAction* action = m_redo.back();
    m_redo.pop_back();
    action->redo();
    m_undo.push_back(action);
    if (isActive())
        updateEditMenus();
    changed(kRedone);
}

void GActionProcessor::clearHistory()
{
    m_baseStamp = getStamp();
    m_stamps.clear();
    releaseAll(m_undo);
    releaseAll(m_redo);
    changed(kCleared);
}

bool GActionProcessor::removeActionsOf(CmObject* target)
{
    bool removed = false;
    for (Stack* stack : {&m_undo, &m_redo}) {
        Stack kept;
        Stack gone;
        for (GAction* action : *stack)
            (action->refersTo(target) ? gone : kept).push_back(action);
        if (gone.empty())
            continue;
        stack->swap(kept);
        releaseAll(gone);
        removed = true;
    }
    if (removed && isActive()) {
        updateEditMenus();
        changed(kRemovedOrActivated);
    }
    return true;
}

bool GActionProcessor::removeFrom(Stack& stack, GAction* action)
{
    for (size_t i = stack.size(); i-- > 0;) {
        GAction* entry = stack[i];
        bool drop = entry == action;
        if (!drop) {
            if (!entry->removeDescendant(action))
                continue;
            drop = !entry->hasTarget();
        }
        if (drop) {
            stack.erase(stack.begin() + static_cast<std::ptrdiff_t>(i));
            entry->releaseReference();
        }
        return true;
    }
    return false;
}

bool GActionProcessor::removeAction(GAction* action)
{
    if (!action)
        return false;
    if (GAction* group = getRecordingGroup(); group && group->removeDescendant(action))
        return true;
    if (!removeFrom(m_undo, action) && !removeFrom(m_redo, action))
        return false;
    if (isActive()) {
        updateEditMenus();
        changed(kRemovedOrActivated);
    }
    return true;
}

GAction* GActionProcessor::findAction(GActionIdentifier& identifier) const
{
    if (GAction* group = getRecordingGroup())
        if (GAction* found = group->findDescendant(identifier))
            return found;
    for (const Stack* stack : {&m_undo, &m_redo}) {
        for (size_t i = stack->size(); i-- > 0;) {
            GAction* action = (*stack)[i];
            if (identifier.matches(action))
                return action;
            if (GAction* found = action->findDescendant(identifier))
                return found;
        }
    }
    return nullptr;
}

GAction* GActionProcessor::findTopLevelAction(GActionIdentifier& identifier) const
{
    for (const Stack* stack : {&m_undo, &m_redo})
        for (size_t i = stack->size(); i-- > 0;) {
            GAction* action = (*stack)[i];
            if (identifier.matches(action) || action->findDescendant(identifier))
                return action;
        }
    return nullptr;
}

GAction* GActionProcessor::undoAt(int32_t index) const
{
    if (index < 0 || index >= countUndo())
        return nullptr;
    return m_undo[static_cast<size_t>(index)];
}

int32_t GActionProcessor::getStamp() const
{
    return m_undo.empty() ? m_baseStamp : historyStampOf(m_stamps, m_undo.back(), m_baseStamp);
}

GAction* GActionProcessor::redoAt(int32_t index) const
{
    if (index < 0 || index >= countRedo())
        return nullptr;
    return m_redo[static_cast<size_t>(index)];
}

bool GActionProcessor::takeFromStack(GAction* action, bool undoStack)
{
    Stack& stack = undoStack ? m_undo : m_redo;
    for (size_t i = stack.size(); i-- > 0;)
        if (stack[i] == action) {
            const bool beneathTop = i + 1 < stack.size();
            stack.erase(stack.begin() + static_cast<std::ptrdiff_t>(i));
            // The state under the same top action is no longer the one its stamp names.
            if (undoStack && beneathTop)
                m_stamps[stack.back()] = ++m_lastStamp;
            return true;
        }
    return false;
}

void GActionProcessor::pushOnStack(GAction* action, bool undoStack)
{
    if (!action)
        return;
    if (undoStack) {
        m_undo.push_back(action);
        m_stamps[action] = ++m_lastStamp;
    } else {
        m_redo.push_back(action);
    }
}
