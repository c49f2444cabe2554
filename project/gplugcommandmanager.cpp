#include "project/gplugcommandmanager.h"

#include <algorithm>
#include <cstring>

#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/fhostclasses.h"
#include "foundation/object/fuid.h"
#include "project/gaction.h"
#include "project/gcommand.h"
#include "project/gcommandcategory.h"
#include "project/gcommandmanager.h"

CM_REGISTER_CLASS(GPlugCommandHandler, 0)

namespace Orvantide {

const TUID ICommandManager::iid = {0x61, 0x3F, 0x2F, 0x76, 0xD1, 0x11, 0x15, 0x41,
                                   0x92, 0xF9, 0x7A, 0xC6, 0xF2, 0x39, 0x46, 0x0F};
const TUID IEditorCommandHandler::iid = {0xD8, 0xCB, 0x9B, 0x6B, 0x4F, 0xB2, 0xFA, 0x4D,
                                         0xA5, 0x0E, 0x2F, 0xB9, 0xEC, 0x5D, 0x18, 0xF7};

} // namespace Orvantide

namespace {

using Orvantide::kInvalidArgument;
using Orvantide::kResultFailed;
using Orvantide::kResultFalse;
using Orvantide::kResultOk;
using Orvantide::tresult;

Orvantide::FUnknown* createPlugCommandManager()
{
    void* face = nullptr;
    if (GCommandManager::instance().queryInterface(Orvantide::ICommandManager::iid, &face) != kResultOk)
        return nullptr;
    return static_cast<Orvantide::ICommandManager*>(face);
}

const int32_t s_plugCommandManagerRegistered = registerStartupFunction(0, [] {
    (void)registerHostClass(FUID(Orvantide::ICommandManager::iid), &createPlugCommandManager);
});

const char* textOf(const FString& text)
{
    return text.getText() ? text.getText() : "";
}

} // namespace

// ---- GPlugCommandInterface

GPlugCommandInterface::~GPlugCommandInterface()
{
    for (GPlugCommandHandler* wrapper : m_wrappers)
        wrapper->releaseReference();
}

tresult GPlugCommandInterface::queryInterface(const Orvantide::TUID iid, void** obj)
{
    return m_manager.queryInterface(iid, obj);
}

tresult GPlugCommandInterface::registerCommand(const char* category, const char* name)
{
    GCommand* command = m_manager.findOrCreateCommand(category, name, nullptr);
    if (!command)
        return kResultFalse;
    command->setOrdinary(false);
    return kResultOk;
}

tresult GPlugCommandInterface::unregisterCommand(const char* category, const char* name)
{
    m_manager.removeCommand(category, name);
    return kResultOk;
}

tresult GPlugCommandInterface::addHandler(Orvantide::ICommandHandler* handler)
{
    auto* wrapper = new GPlugCommandHandler(handler);
    m_manager.addHandler(wrapper);
    m_wrappers.push_back(wrapper);
    return kResultOk;
}

tresult GPlugCommandInterface::removeHandler(Orvantide::ICommandHandler* handler)
{
    // Only the wrappers made here are looked into: the list's other handlers are not owned.
    for (int32_t i = 0; i < m_manager.countHandlers(); ++i) {
        CmObject* listed = m_manager.getHandler(i);
        const auto mine = std::find(m_wrappers.begin(), m_wrappers.end(), listed);
        GPlugCommandHandler* wrapper = mine == m_wrappers.end() ? nullptr : *mine;
        if (wrapper && wrapper->getHandler() == handler) {
            m_manager.removeHandler(wrapper);
            m_wrappers.erase(std::remove(m_wrappers.begin(), m_wrappers.end(), wrapper), m_wrappers.end());
            wrapper->releaseReference();
            return kResultOk;
        }
    }
    return kResultFalse;
}

tresult GPlugCommandInterface::fireCommand(const char* category, const char* name)
{
    if (!category || !name)
        return kInvalidArgument;
    if (!m_manager.isUserInterfaceThread()) {
        // A request for a pair nobody registered has no receiver and is dropped.
        (void)m_manager.postToCommand(category, name, new FMessage("MenuSelect"));
        return kResultOk;
    }
    int32_t result = 0;
    if (GCommand* command = m_manager.findCommand(category, name)) {
        result = command->fire(0);
    } else {
        auto temporary = Orvantide::IPtr<GCommand>::adopt(new GCommand(category, name));
        result = temporary->fire(0);
    }
    return result == 1 ? kResultOk : result == -1 ? kResultFailed : kResultFalse;
}

tresult GPlugCommandInterface::canFireCommand(const char* category, const char* name)
{
    if (GCommand* command = m_manager.findCommand(category, name))
        return command->canFire(nullptr) ? kResultOk : kResultFalse;
    auto temporary = Orvantide::IPtr<GCommand>::adopt(new GCommand(category, name));
    return temporary->canFire(nullptr) ? kResultOk : kResultFalse;
}

int32_t GPlugCommandInterface::countCategories()
{
    return m_manager.countCategories();
}

tresult GPlugCommandInterface::getCategoryName(int32_t index, const char** name)
{
    GCommandCategory* category = m_manager.getCategory(index);
    if (!category || !name)
        return kInvalidArgument;
    *name = textOf(category->getName());
    return kResultOk;
}

int32_t GPlugCommandInterface::getCategoryIndex(const char* name)
{
    if (!name)
        return -1;
    for (int32_t i = 0; i < m_manager.countCategories(); ++i)
        if (std::strcmp(m_manager.getCategory(i)->getName().getText(), name) == 0)
            return i;
    return -1;
}

tresult GPlugCommandInterface::getCategoryTitle(int32_t index, const char** title)
{
    GCommandCategory* category = m_manager.getCategory(index);
    if (!category || !title)
        return kInvalidArgument;
    *title = textOf(category->getTitle());
    return kResultOk;
}

int32_t GPlugCommandInterface::countCommands(int32_t categoryIndex)
{
    GCommandCategory* category = m_manager.getCategory(categoryIndex);
    return category ? category->countCommands() : -1;
}

tresult GPlugCommandInterface::getCommandName(int32_t categoryIndex, int32_t commandIndex, const char** name)
{
    GCommandCategory* category = m_manager.getCategory(categoryIndex);
    GCommand* command = category ? category->getCommand(commandIndex) : nullptr;
    if (!command || !name)
        return kInvalidArgument;
    *name = textOf(command->getName());
    return kResultOk;
}

tresult GPlugCommandInterface::getCommandTitle(int32_t categoryIndex, int32_t commandIndex, const char** title)
{
    GCommandCategory* category = m_manager.getCategory(categoryIndex);
    GCommand* command = category ? category->getCommand(commandIndex) : nullptr;
    if (!command || !title)
        return kInvalidArgument;
    *title = textOf(command->getTitle());
    return kResultOk;
}

int32_t GPlugCommandInterface::getCommandIndex(int32_t categoryIndex, const char* name)
{
    GCommandCategory* category = m_manager.getCategory(categoryIndex);
    if (!category || !name)
        return static_cast<int32_t>(kInvalidArgument);
    for (int32_t i = 0; i < category->countCommands(); ++i)
        if (std::strcmp(category->getCommand(i)->getName().getText(), name) == 0)
            return i;
    return -1;
}

tresult GPlugCommandInterface::getLastCommand(const char** category, const char** name)
{
    if (!category || !name)
        return kInvalidArgument;
    const GCommand& last = GCommandManager::lastCommand();
    if (last.getName().getText()[0] == 0 || last.getCategory().getText()[0] == 0)
        return kResultFalse;
    *category = textOf(last.getCategory());
    *name = textOf(last.getName());
    return kResultOk;
}

// ---- GPlugCommandHandler

GPlugCommandHandler::GPlugCommandHandler(Orvantide::ICommandHandler* handler) : m_handler(handler)
{
    if (m_handler)
        m_handler->addRef();
}

GPlugCommandHandler::GPlugCommandHandler(const GPlugCommandHandler& other) : CmObject(other), m_handler(other.m_handler)
{
    if (m_handler)
        m_handler->addRef();
}

GPlugCommandHandler::~GPlugCommandHandler()
{
    if (m_handler)
        m_handler->release();
}

int32_t GPlugCommandHandler::notify(FMessage& message)
{
    if (!m_handler)
        return 0;
    const bool check = message.hasName("CanInterpret");
    if (check || message.hasName("Interpret")) {
        const auto* action = castTo<GAction>(message.getObjectArg("Action"));
        if (!action)
            return 0;
        const tresult result =
            m_handler->interpret(textOf(action->getCategory()), textOf(action->getName()), check);
        return result == kResultOk ? 1 : result == kResultFailed ? -1 : 0;
    }
    if (message.hasName("EditorCanInterpret")) {
        const auto* action = castTo<GAction>(message.getObjectArg("Action"));
        void* found = nullptr;
        if (!action || m_handler->queryInterface(Orvantide::IEditorCommandHandler::iid, &found) != kResultOk || !found)
            return 0;
        auto* editor = static_cast<Orvantide::IEditorCommandHandler*>(found);
        const tresult result = editor->canInterpretInEditor(textOf(action->getCategory()), textOf(action->getName()));
        editor->release();
        return result == kResultOk ? 1 : 0;
    }
    return 0;
}
