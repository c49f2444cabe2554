#include "project/gmacrocommand.h"

#include <algorithm>
#include <cstring>

#include "foundation/object/cmclassinfo.h"
#include "project/gaction.h"
#include "project/gactionprocessorbase.h"
#include "project/gcommandmanager.h"

CM_REGISTER_CLASS(GMacroCommand, 0)

GMacroCommand::GMacroCommand(const char* name, const char* title) : GCommand("Macro", name, title) {}

GMacroCommand::GMacroCommand(const char* name, const UKeyCode& key) : GCommand("Macro", name, key) {}

void GMacroCommand::addStep(GCommand* command)
{
    if (command)
        m_steps.push_back(command);
}

bool GMacroCommand::insertStepAt(GCommand* command, int32_t position)
{
    if (!command || position < 0 || position > countSteps())
        return false;
    m_steps.insert(m_steps.begin() + position, command);
    return true;
}

bool GMacroCommand::removeStep(GCommand* command)
{
    const auto found = std::find(m_steps.begin(), m_steps.end(), command);
    if (found == m_steps.end())
        return false;
    m_steps.erase(found);
    return true;
}

void GMacroCommand::removeStepAt(int32_t position)
{
    if (position >= 0 && position < countSteps())
        m_steps.erase(m_steps.begin() + position);
}

bool GMacroCommand::removeAllOf(const GCommand* command)
{
    const auto before = m_steps.size();
    m_steps.erase(std::remove(m_steps.begin(), m_steps.end(), command), m_steps.end());
    return m_steps.size() != before;
}

GCommand* GMacroCommand::addStepByName(const char* category, const char* name, const char* title)
{
    GCommand* command = GCommandManager::instance().findOrCreateCommand(category, name, title);
    addStep(command);
    return command;
}

bool GMacroCommand::removeStepByName(const char* category, const char* name)
{
    GCommand* command = GCommandManager::instance().findCommand(category, name);
    return command && removeStep(command);
}

GCommand* GMacroCommand::getStep(int32_t index) const
{
    return index >= 0 && index < countSteps() ? m_steps[static_cast<size_t>(index)] : nullptr;
}

int32_t GMacroCommand::fire(int32_t packedKey)
{
    const GCommandManager::WindowHooks& hooks = GCommandManager::windowHooks();
    if (m_steps.empty() || (hooks.firstWindowOfPlane && hooks.firstWindowOfPlane(1)))
        return 0;
    // A step may remove this very macro.
    const auto keep = Orvantide::IPtr<CmObject>::share(this);
    Orvantide::IPtr<GAction> group;
    if (!GActionProcessorBase::getRecordingGroup()) {
        group = Orvantide::IPtr<GAction>::adopt(new GAction(getCategory().getText(), getName().getText()));
        group->setDescription(getTitle().getText()[0] ? getTitle().getText() : getName().getText());
        GActionProcessorBase::setRecordingGroup(group.get());
    }
    const bool held = hooks.holdMouseTracking ? hooks.holdMouseTracking(true) : false;
    int32_t result = 0;
    // A step may remove commands (and so other steps) while it runs: walk a copy, skipping the gone.
    const std::vector<GCommand*> steps = m_steps;
    for (size_t i = 0; i < steps.size(); ++i) {
        if (std::find(m_steps.begin(), m_steps.end(), steps[i]) == m_steps.end())
            continue;
        result = steps[i]->fire(packedKey);
        if (result == -1)
            break;
        if (hooks.runIdleStep && i + 1 < steps.size())
            hooks.runIdleStep();
    }
    if (hooks.holdMouseTracking)
        (void)hooks.holdMouseTracking(held);
    if (!group)
        return result;
    GActionProcessorBase* receiver = GActionProcessorBase::getReceivingProcessor();
    GActionProcessorBase::setRecordingGroup(nullptr);
    if (group->countChildren(false) == 0)
        return result;
    group->setPerformed(true);
    if (receiver)
        receiver->record(group.get());
    return 1;
}

bool GMacroCommand::canFire(FMessage* message)
{
    (void)message;
    return !m_steps.empty() && m_steps.front()->canFire(nullptr);
}

bool isMacroableCommand(const char* category, const char* name)
{
    if (!category || !name || std::strcmp(category, "Edit") != 0)
        return true;
    return std::strcmp(name, "Undo") != 0 && std::strcmp(name, "Redo") != 0;
}
