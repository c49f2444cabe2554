#include "ui/trees/gtreecommands.h"

#include <vector>

#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "project/gaction.h"
#include "project/gactionprocessorbase.h"
#include "ui/trees/gtree.h"
#include "ui/trees/gtreeinformer.h"

CM_REGISTER_ABSTRACT_CLASS(GTreeCommand, 0)
CM_REGISTER_CLASS(GTreeMacroCommand, 0)
CM_REGISTER_CLASS(GTreeInsertCommand, 0)
CM_REGISTER_CLASS(GTreeRemoveCommand, 0)
CM_REGISTER_CLASS(GTreeMoveCommand, 0)

using Orvantide::IPtr;

namespace gtreecommands_detail {

// Re-linking an entry asks the informer again whether it may hold children.
void checkFolder(GTree* tree, GTreeEntry* entry, GTreeEntry* parent)
{
    GTreeInformer* informer = tree ? tree->getInformer() : nullptr;
    if (informer && entry->getDataObject() && !informer->canHaveChildren(entry->getDataObject(), parent))
        entry->setFlag(GTreeEntry::kFolder, false);
}

} // namespace gtreecommands_detail

// ---------------------------------------------------------------------------------------------
// GTreeCommand

GTreeCommand::GTreeCommand(GTree* tree, GActionProcessorBase* executor)
    : m_tree(tree), m_executor(executor ? executor : GActionProcessorBase::getDefault())
{
}

IPtr<GAction> GTreeCommand::makeAction(const char* description, GAction* action)
{
    IPtr<GAction> result = action ? IPtr<GAction>::share(action) : IPtr<GAction>::adopt(new GAction("Edit", "Command"));
    addReference();
    (void)result->setObjectAttribute("TreeCommand", this, true);
    result->setDescription(description);
    result->setTarget(this);
    return result;
}

void GTreeCommand::perform(const char* description, GActionProcessorBase* executor)
{
    if (executor)
        m_executor = executor;
    if (!m_executor)
        return;
    IPtr<GAction> action = makeAction(description, nullptr);
    (void)m_executor->perform(action.get());
}

void GTreeCommand::performWithAction(GAction& action, const char* description, GActionProcessorBase* executor)
{
    if (executor)
        m_executor = executor;
    if (!m_executor)
        return;
    IPtr<GAction> held = makeAction(description, &action);
    (void)m_executor->perform(held.get());
}

int32_t GTreeCommand::notify(FMessage& message)
{
    // The history may drop the action, and with it this command, while it runs.
    auto keep = IPtr<GTreeCommand>::share(this);
    if (message.hasName("Execute")) {
        execute();
        if (hasFlag(kUndoable))
            if (auto* action = castTo<GAction>(message.getObjectArg("Action")))
                action->setPerformed(true);
        m_state = kDone;
        return 1;
    }
    if (message.hasName("Undo")) {
        undo();
        m_state = kUndone;
        return 1;
    }
    if (message.hasName("Redo")) {
        redo();
        m_state = kDone;
        return 1;
    }
    if (message.hasName("TestAffected"))
        return isAffectedBy(message.getObjectArg("Object")) ? 1 : 0;
    return 0;
}

void GTreeCommand::checkInformerBuilt(GTreeEntry* parent)
{
    if (parent && parent->hasFlag(GTreeEntry::kBuilt) && !hasFlag(kKeepUndoable))
        setFlag(kUndoable, false);
}

void GTreeCommand::announce()
{
    if (m_tree)
        m_tree->deferChanged(1);
}

// ---------------------------------------------------------------------------------------------
// GTreeInsertCommand

GTreeInsertCommand::GTreeInsertCommand(GTree* tree, GTreeEntry* parent, CmObject* object, const char* name,
                                       bool keepUndoable)
    : GTreeCommand(tree), m_parent(parent), m_object(IPtr<CmObject>::share(object)), m_name(name ? name : "")
{
    setFlag(kKeepUndoable, keepUndoable);
}

GTreeInsertCommand::GTreeInsertCommand(const GTreeInsertCommand& other)
    : GTreeCommand(other), m_parent(other.m_parent), m_inserted(other.m_inserted), m_object(other.m_object),
      m_name(other.m_name), m_holding(other.m_holding)
{
    if (m_holding)
        m_inserted->addReference();
}

GTreeInsertCommand::~GTreeInsertCommand()
{
    if (m_holding)
        m_inserted->releaseReference();
}

void GTreeInsertCommand::execute()
{
    if (!m_tree || !m_parent)
        return;
    checkInformerBuilt(m_parent);
    if (auto* entry = castTo<GTreeEntry>(m_object.get())) {
        // The list takes over a reference of its own; the command keeps the stored one.
        entry->addReference();
        if (!m_tree->insertEntry(m_parent, entry, -1)) {
            entry->releaseReference();
            return;
        }
        m_inserted = entry;
    } else {
        m_inserted = m_parent->addSubEntry(m_tree, m_name.isEmpty() ? nullptr : m_name.getText(), m_object.get(), -1);
        if (!m_inserted)
            return;
    }
    if (!m_parent->hasFlag(GTreeEntry::kExpanded) &&
        (m_parent->hasChildren() || (m_tree->buildChildren(m_parent) && m_parent->hasChildren()))) {
        m_parent->setFlag(GTreeEntry::kExpanded, true);
        m_parent->invalidateRowCounts();
    }
    announce();
}

void GTreeInsertCommand::undo()
{
    if (!m_tree || !m_inserted || m_holding || !m_inserted->getParentEntry())
        return;
    m_inserted->addReference();
    m_holding = true;
    // A refusal leaves the entry where it is; the reference is then given up at the redo.
    (void)m_tree->removeEntry(m_inserted);
    announce();
}

void GTreeInsertCommand::redo()
{
    if (!m_tree || !m_parent || !m_inserted || !m_holding)
        return;
    m_holding = false;
    if (m_inserted->getList()) {
        m_inserted->releaseReference();
        return;
    }
    gtreecommands_detail::checkFolder(m_tree, m_inserted, m_parent);
    if (!m_parent->insertSubEntry(m_tree, m_inserted, -1)) {
        // Nowhere to go: the entry goes with the reference the command held.
        m_inserted->releaseReference();
        m_inserted = nullptr;
        return;
    }
    announce();
}

bool GTreeInsertCommand::isAffectedBy(CmObject* object)
{
    if (!object)
        return false;
    return (m_inserted && (object == m_inserted || object == m_inserted->getDataObject())) ||
           object == m_object.get() || (m_parent && (object == m_parent || object == m_parent->getDataObject()));
}

// ---------------------------------------------------------------------------------------------
// GTreeRemoveCommand

GTreeRemoveCommand::GTreeRemoveCommand(GTree* tree, GTreeEntry* entry, bool keepUndoable)
    : GTreeCommand(tree), m_entry(entry)
{
    setFlag(kKeepUndoable, keepUndoable);
}

GTreeRemoveCommand::GTreeRemoveCommand(const GTreeRemoveCommand& other)
    : GTreeCommand(other), m_entry(other.m_entry), m_parent(other.m_parent), m_holding(other.m_holding)
{
    if (m_holding)
        m_entry->addReference();
}

GTreeRemoveCommand::~GTreeRemoveCommand()
{
    if (m_holding)
        m_entry->releaseReference();
}

void GTreeRemoveCommand::execute()
{
    if (!m_tree || !m_entry)
        return;
    // Remembered even when nothing happens, so that a later undo finds no parent to go back to.
    m_parent = m_entry->getParentEntry();
    if (!m_parent)
        return;
    if (!m_holding) {
        m_entry->addReference();
        m_holding = true;
    }
    checkInformerBuilt(m_parent);
    if (m_tree->removeEntry(m_entry))
        announce();
}

void GTreeRemoveCommand::undo()
{
    if (!m_tree || !m_parent || !m_holding || m_entry->getList())
        return;
    gtreecommands_detail::checkFolder(m_tree, m_entry, m_parent);
    if (m_parent->insertSubEntry(m_tree, m_entry, -1)) {
        m_holding = false;
        announce();
    }
}

bool GTreeRemoveCommand::isAffectedBy(CmObject* object)
{
    return object && m_entry && (object == m_entry || object == m_entry->getDataObject());
}

// ---------------------------------------------------------------------------------------------
// GTreeMoveCommand

GTreeMoveCommand::GTreeMoveCommand(GTree* tree, GTreeEntry* entry, GTreeEntry* target, bool keepUndoable)
    : GTreeCommand(tree), m_entry(entry), m_target(target)
{
    setFlag(kKeepUndoable, keepUndoable);
}

void GTreeMoveCommand::execute()
{
    if (!m_tree || !m_entry || !m_target)
        return;
    GTreeEntry* parent = m_entry->getParentEntry();
    if (!parent)
        return;
    checkInformerBuilt(parent);
    (void)m_tree->moveEntry(m_entry, m_target);
    m_target = parent;
    if (!parent->hasChildren())
        parent->setFlag(GTreeEntry::kExpanded | GTreeEntry::kCurrentFolder, false);
    announce();
}

bool GTreeMoveCommand::isAffectedBy(CmObject* object)
{
    if (!object)
        return false;
    return (m_entry && (object == m_entry || object == m_entry->getDataObject())) ||
           (m_target && (object == m_target || object == m_target->getDataObject()));
}

// ---------------------------------------------------------------------------------------------
// GTreeMacroCommand

GTreeMacroCommand::GTreeMacroCommand(GTree* tree) : GTreeCommand(tree)
{
    m_commands.setOwnership(CmContainer::kOwned);
}

// Mode 1 copies clone each command, so the copy owns commands of its own.
GTreeMacroCommand::GTreeMacroCommand(const GTreeMacroCommand& other) : GTreeCommand(other), m_commands(other.m_commands)
{
}

void GTreeMacroCommand::execute()
{
    if (m_commands.isEmpty())
        return;
    std::vector<CmObject*> dropped;
    for (auto it = m_commands.newIterator(); !it->isDone();) {
        auto* command = castTo<GTreeCommand>(it->next());
        if (!command)
            continue;
        command->execute();
        command->setState(kDone);
        if (!command->hasFlag(kUndoable))
            dropped.push_back(command);
    }
    for (CmObject* command : dropped)
        (void)m_commands.remove(command);
    if (m_commands.isEmpty())
        setFlag(kUndoable, false);
}

void GTreeMacroCommand::undo()
{
    for (int32_t i = m_commands.count() - 1; i >= 0; --i) {
        if (auto* command = castTo<GTreeCommand>(m_commands.at(i))) {
            command->undo();
            command->setState(kUndone);
        }
    }
}

void GTreeMacroCommand::redo()
{
    for (auto it = m_commands.newIterator(); !it->isDone();) {
        if (auto* command = castTo<GTreeCommand>(it->next())) {
            command->redo();
            command->setState(kDone);
        }
    }
}

bool GTreeMacroCommand::isAffectedBy(CmObject* object)
{
    for (auto it = m_commands.newIterator(); !it->isDone();) {
        auto* command = castTo<GTreeCommand>(it->next());
        if (command && command->isAffectedBy(object))
            return true;
    }
    return false;
}
