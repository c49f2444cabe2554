#include "project/mmacrocommand.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cmcontainer.h"
#include "foundation/object/cmlinkedlist.h"
#include "foundation/object/cmstring.h"
#include "project/gaction.h"
#include "project/gactionprocessor.h"
#include "project/mdatanode.h"
#include "project/melementcommands.h"
#include "project/minsertcommand.h"
#include "project/mroot.h"
#include "studio/studio/istudiohost.h"

CM_REGISTER_CLASS(MMacroCommand, 0)

namespace {

constexpr int32_t kMaxDescribedTargets = 10;

// Appends what the child reported unless it is already there.
void mergeTargets(const CmContainer& from, CmContainer& into)
{
    const int32_t n = from.count();
    for (int32_t i = 0; i < n; ++i) {
        CmObject* target = from.at(i);
        const int32_t last = into.count() - 1;
        if (last >= 0 && into.at(last) == target)
            continue;
        if (!into.contains(target))
            into.add(target);
    }
}

} // namespace

MMacroCommand::MMacroCommand(GAction& action)
{
    auto* command = castTo<MCommand>(action.getObjectAttribute("Command"));
    if (!command || command->getState() != kDone)
        return;
    MCommand::setState(kDone);
    setFlag(kUndoable, command->hasFlag(kUndoable));
    command->addReference();
    m_commands.push_back(command);
    action.removeAttribute("Command");
    action.setObjectAttribute("Command", this, true);
    if (action.getTarget() == command)
        action.setTarget(this);
}

MMacroCommand::~MMacroCommand()
{
    releaseAll();
}

void MMacroCommand::releaseAll()
{
    std::vector<MCommand*> commands;
    commands.swap(m_commands);
    for (MCommand* command : commands)
        command->releaseReference();
}

bool MMacroCommand::addCommand(MCommand* command)
{
    if (!command)
        return false;
    m_commands.push_back(command);
    return true;
}

void MMacroCommand::executeAndAdd(MCommand* command)
{
    if (!command)
        return;
    if (getState() != kDone) {
        command->releaseReference();
        return;
    }
    command->execute();
    command->setState(kDone);
    if (command->hasFlag(kUndoable))
        m_commands.push_back(command);
    else
        command->releaseReference();
}

bool MMacroCommand::removeCommand(MCommand* command)
{
    for (size_t i = 0; i < m_commands.size(); ++i) {
        if (m_commands[i] == command) {
            m_commands.erase(m_commands.begin() + static_cast<std::ptrdiff_t>(i));
            command->releaseReference();
            return true;
        }
    }
    for (MCommand* child : m_commands)
        if (isMacro(child) && static_cast<MMacroCommand*>(child)->removeCommand(command))
            return true;
    return false;
}

bool MMacroCommand::containsCommand(const MCommand* command) const
{
    for (MCommand* child : m_commands) {
        if (child == command)
            return true;
        if (isMacro(child) && static_cast<MMacroCommand*>(child)->containsCommand(command))
            return true;
    }
    return false;
}

bool MMacroCommand::extractCommandsTouching(const CmObject* container, const CmObject* object, CmContainer* outList)
{
    bool removed = false;
    for (size_t i = 0; i < m_commands.size();) {
        MCommand* child = m_commands[i];
        bool take = false;
        if (isMacro(child)) {
            auto* macro = static_cast<MMacroCommand*>(child);
            if (macro->extractCommandsTouching(container, object, outList)) {
                removed = true;
                take = macro->count() == 0;
            }
        } else {
            CmLinkedList containers;
            CmLinkedList objects;
            child->collectTargets(&containers, &objects);
            take = (container && containers.contains(container)) || (object && objects.contains(object));
            if (take && outList) {
                child->addReference();
                outList->add(child);
            }
        }
        if (!take) {
            ++i;
            continue;
        }
        m_commands.erase(m_commands.begin() + static_cast<std::ptrdiff_t>(i));
        child->releaseReference();
        removed = true;
    }
    return removed;
}

MCommand* MMacroCommand::at(int32_t index) const
{
    if (index < 0 || index >= count())
        return nullptr;
    return m_commands[static_cast<size_t>(index)];
}

bool MMacroCommand::performUnlessEmpty(const char* description, MRoot* root)
{
    return m_commands.empty() || perform(description, root);
}

bool MMacroCommand::performActionUnlessEmpty(GAction& action, const char* description, MRoot* root)
{
    return m_commands.empty() || performAction(action, description, root);
}

void MMacroCommand::collectTargets(CmContainer* containers, CmContainer* objects) const
{
    for (MCommand* child : m_commands) {
        CmLinkedList childContainers;
        CmLinkedList childObjects;
        child->collectTargets(containers ? &childContainers : nullptr, objects ? &childObjects : nullptr);
        if (containers)
            mergeTargets(childContainers, *containers);
        if (objects)
            mergeTargets(childObjects, *objects);
    }
}

bool MMacroCommand::containsCommandOf(const char* className) const
{
    if (isA(className))
        return true;
    for (MCommand* child : m_commands)
        if (child->containsCommandOf(className))
            return true;
    return false;
}

bool MMacroCommand::describeInto(CmContainer& containers, CmContainer& objects, Orvantide::String& macroTexts) const
{
    bool macroWrote = false;
    for (MCommand* child : m_commands) {
        if (containers.count() > kMaxDescribedTargets || objects.count() > kMaxDescribedTargets)
            break;
        if (isMacro(child)) {
            macroWrote = child->getDescription(macroTexts) || macroWrote;
            continue;
        }
        CmLinkedList childContainers;
        CmLinkedList childObjects;
        child->collectTargets(&childContainers, &childObjects);
        mergeTargets(childContainers, containers);
        mergeTargets(childObjects, objects);
    }
    return macroWrote;
}

bool MMacroCommand::getDescription(Orvantide::String& text) const
{
    CmLinkedList containers;
    CmLinkedList objects;
    CmString macroTexts;
    const bool macroWrote = describeInto(containers, objects, macroTexts);
    const bool tooMany = containers.count() > kMaxDescribedTargets || objects.count() > kMaxDescribedTargets;
    const bool own = containers.count() > 0 || objects.count() > 0;
    if (own)
        describeTargets(containers, objects, text);
    text.append(macroTexts.getText());
    if (tooMany)
        text.append("...");
    return own || macroWrote;
}

bool MMacroCommand::collectCommandsOf(const char* className, CmContainer& list)
{
    if (isA(className))
        list.add(this);
    for (MCommand* child : m_commands)
        child->collectCommandsOf(className, list);
    return list.count() > 0;
}

void MMacroCommand::execute()
{
    if (m_commands.empty()) {
        setFlag(kUndoable, false);
        return;
    }
    StudioWaitCursor wait(count() > kWaitCursorAbove);
    for (size_t i = 0; i < m_commands.size();) {
        MCommand* child = m_commands[i];
        child->execute();
        child->setState(kDone);
        if (child->hasFlag(kFailed)) {
            while (i-- > 0) {
                m_commands[i]->undo();
                m_commands[i]->setState(kUndone);
            }
            releaseAll();
            setFlag(kUndoable, false);
            setFlag(kFailed, true);
            return;
        }
        if (!child->hasFlag(kUndoable)) {
            m_commands.erase(m_commands.begin() + static_cast<std::ptrdiff_t>(i));
            child->releaseReference();
            continue;
        }
        ++i;
    }
    if (m_commands.empty())
        setFlag(kUndoable, false);
}

void MMacroCommand::undo()
{
    StudioWaitCursor wait(count() > kWaitCursorAbove);
    for (size_t i = m_commands.size(); i-- > 0;) {
        m_commands[i]->undo();
        m_commands[i]->setState(kUndone);
    }
}

void MMacroCommand::redo()
{
    StudioWaitCursor wait(count() > kWaitCursorAbove);
    for (MCommand* child : m_commands) {
        child->redo();
        child->setState(kDone);
    }
}

bool MMacroCommand::uniteWith(MCommand* later)
{
    auto* other = castTo<MMacroCommand>(later);
    if (!other || other->count() != count())
        return false;
    for (size_t i = 0; i < m_commands.size(); ++i) {
        MCommand* mine = m_commands[i];
        MCommand* theirs = other->m_commands[i];
        if (!theirs->isClass(mine->getClassName()) || !mine->uniteWith(theirs))
            return false;
    }
    return true;
}

void MMacroCommand::setState(int16_t state)
{
    MCommand::setState(state);
    for (MCommand* child : m_commands)
        child->setState(state);
}

namespace {

struct CompactionRecord {
    bool paired = false;
    bool isInsert = false;
    MMacroCommand* macro = nullptr;
    MCommand* command = nullptr;
    CmObject* object = nullptr;
    CmObject* container = nullptr;
};

CompactionRecord compactionRecordOf(MMacroCommand* macro, MCommand* command)
{
    CmLinkedList containers;
    CmLinkedList objects;
    command->collectTargets(&containers, &objects);
    CompactionRecord record;
    record.macro = macro;
    record.command = command;
    record.object = objects.count() > 0 ? objects.at(0) : nullptr;
    record.container = containers.count() > 0 ? containers.at(0) : nullptr;
    return record;
}

void compactionNestedMacros(MMacroCommand* macro, std::vector<std::pair<MMacroCommand*, MMacroCommand*>>& out)
{
    for (int32_t i = 0; i < macro->count(); ++i) {
        MCommand* child = macro->at(i);
        if (child->isA(MMacroCommand::kClassName)) {
            auto* nested = static_cast<MMacroCommand*>(child);
            out.emplace_back(macro, nested);
            compactionNestedMacros(nested, out);
        }
    }
}

} // namespace

void compactMacro(MMacroCommand* macro)
{
    if (!macro)
        return;
    std::vector<CompactionRecord> changes;
    std::vector<CompactionRecord> others;
    changes.reserve(100);
    others.reserve(50);
    std::vector<MMacroCommand*> stack{macro};
    while (!stack.empty()) {
        MMacroCommand* current = stack.back();
        stack.pop_back();
        for (int32_t i = 0; i < current->count(); ++i) {
            MCommand* child = current->at(i);
            if (child->isA(MMacroCommand::kClassName)) {
                stack.push_back(static_cast<MMacroCommand*>(child));
                continue;
            }
            const bool insert = std::strcmp(child->getClassName(), MInsertCommand::kClassName) == 0;
            const bool remove = std::strcmp(child->getClassName(), MRemoveCommand::kClassName) == 0;
            if (!insert && !remove) {
                others.push_back(compactionRecordOf(current, child));
                continue;
            }
            CompactionRecord record = compactionRecordOf(current, child);
            record.isInsert = insert;
            for (CompactionRecord& earlier : changes) {
                if (!earlier.paired && earlier.isInsert != insert && earlier.object == record.object &&
                    earlier.container == record.container) {
                    earlier.paired = true;
                    record.paired = true;
                    break;
                }
            }
            changes.push_back(record);
        }
    }
    MRoot* root = nullptr;
    if (!changes.empty() && macro->getState() == MCommand::kDone)
        if (auto* node = dynamic_cast<MDataNode*>(changes.front().container))
            root = node->getRoot();
    for (const CompactionRecord& other : others) {
        const bool touched = std::any_of(changes.begin(), changes.end(), [&](const CompactionRecord& change) {
            return change.paired && change.object == other.object && change.container == other.container;
        });
        if (touched)
            other.macro->removeCommand(other.command);
    }
    for (const CompactionRecord& change : changes)
        if (change.paired)
            change.macro->removeCommand(change.command);
    std::vector<std::pair<MMacroCommand*, MMacroCommand*>> nested;
    compactionNestedMacros(macro, nested);
    for (auto it = nested.rbegin(); it != nested.rend(); ++it)
        if (it->second->count() == 0)
            it->first->removeCommand(it->second);
    if (macro->count() > 0 || !root)
        return;
    GActionProcessor& history = root->getActionProcessor();
    GAction* last = history.topUndo();
    if (last && last->getObjectAttribute("Command") == macro)
        history.removeAction(last);
}
