#include "project/gcombinedactionprocessor.h"

#include <algorithm>

#include "foundation/object/cmclassinfo.h"
#include "project/gaction.h"

CM_REGISTER_CLASS(GCombinedActionProcessor, 0)

GCombinedActionProcessor::~GCombinedActionProcessor()
{
    std::vector<GActionProcessorBase*> processors;
    processors.swap(m_processors);
    for (GActionProcessorBase* processor : processors) {
        processor->removeDependent(this);
        processor->releaseReference();
    }
}

void GCombinedActionProcessor::addProcessor(GActionProcessorBase* processor)
{
    if (!processor)
        return;
    processor->addReference();
    processor->addDependent(this);
    m_processors.push_back(processor);
}

void GCombinedActionProcessor::record(GAction* action)
{
    if (getRecordingGroup() && !getReceivingProcessor() && m_current)
        setReceivingProcessor(m_current);
    if (m_current)
        m_current->record(action);
    else if (GActionProcessorBase* fallback = getDefault(); fallback && fallback != this)
        fallback->record(action);
}

void GCombinedActionProcessor::undo()
{
    if (!m_undoOrder.empty())
        m_undoOrder.back()->undo();
}

void GCombinedActionProcessor::redo()
{
    if (!m_redoOrder.empty())
        m_redoOrder.back()->redo();
}

GAction* GCombinedActionProcessor::topUndo() const
{
    return m_undoOrder.empty() ? nullptr : m_undoOrder.back()->topUndo();
}

GAction* GCombinedActionProcessor::topRedo() const
{
    return m_redoOrder.empty() ? nullptr : m_redoOrder.back()->topRedo();
}

void GCombinedActionProcessor::clearHistory()
{
    for (GActionProcessorBase* processor : std::vector<GActionProcessorBase*>(m_processors))
        processor->clearHistory();
    m_undoOrder.clear();
    m_redoOrder.clear();
}

bool GCombinedActionProcessor::removeActionsOf(CmObject* target)
{
    bool any = false;
    for (GActionProcessorBase* processor : m_processors)
        any = processor->removeActionsOf(target) || any;
    return any;
}

bool GCombinedActionProcessor::removeAction(GAction* action)
{
    for (GActionProcessorBase* processor : m_processors)
        if (processor->removeAction(action))
            return true;
    return false;
}

GAction* GCombinedActionProcessor::findAction(GActionIdentifier& identifier) const
{
    for (GActionProcessorBase* processor : m_processors)
        if (GAction* found = processor->findAction(identifier))
            return found;
    return nullptr;
}

GAction* GCombinedActionProcessor::findTopLevelAction(GActionIdentifier& identifier) const
{
    for (GActionProcessorBase* processor : m_processors)
        if (GAction* found = processor->findTopLevelAction(identifier))
            return found;
    return nullptr;
}

void GCombinedActionProcessor::setEditing(bool on)
{
    for (GActionProcessorBase* processor : m_processors)
        processor->setEditing(on);
}

bool GCombinedActionProcessor::isEditing() const
{
    return std::any_of(m_processors.begin(), m_processors.end(),
                       [](const GActionProcessorBase* processor) { return processor->isEditing(); });
}

bool GCombinedActionProcessor::setActive(bool active, bool updateMenus)
{
    for (GActionProcessorBase* processor : m_processors)
        (void)processor->setActive(active, updateMenus);
    return GActionProcessorBase::setActive(active, updateMenus);
}

void GCombinedActionProcessor::removeTopmost(std::vector<GActionProcessorBase*>& order, GActionProcessorBase* processor)
{
    for (size_t i = order.size(); i-- > 0;)
        if (order[i] == processor) {
            order.erase(order.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}

void GCombinedActionProcessor::update(CmObject* sender, int32_t message)
{
    auto* processor = castTo<GActionProcessorBase>(sender);
    if (!processor)
        return;
    switch (message) {
    case kRecorded:
        m_redoOrder.clear();
        m_undoOrder.push_back(processor);
        updateEditMenus();
        break;
    case kUndone:
        m_redoOrder.push_back(processor);
        removeTopmost(m_undoOrder, processor);
        if (isActive())
            updateEditMenus();
        break;
    case kRedone:
        m_undoOrder.push_back(processor);
        removeTopmost(m_redoOrder, processor);
        if (isActive())
            updateEditMenus();
        break;
    case kCleared:
        m_undoOrder.erase(std::remove(m_undoOrder.begin(), m_undoOrder.end(), processor), m_undoOrder.end());
        m_redoOrder.erase(std::remove(m_redoOrder.begin(), m_redoOrder.end(), processor), m_redoOrder.end());
        if (isActive())
            updateEditMenus();
        break;
    default:
        break;
    }
}
