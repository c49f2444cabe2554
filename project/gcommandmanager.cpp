#include "project/gcommandmanager.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cminterfaces.h"
#include "foundation/value/gcommandvalue.h"
#include "project/gaction.h"
#include "studio/studio/iaction.h"

CM_REGISTER_CLASS(GCommandManager, 0)

namespace {

GCommandManager* s_global = nullptr;

bool same(const FString& text, const char* other)
{
    return other && std::strcmp(text.getText(), other) == 0;
}

CmObject* findGlobalCommand(const char* category, const char* name)
{
    return s_global ? s_global->findCommand(category, name) : nullptr;
}

// The action handed to the handlers: a GAction (its attributes carry "KeyCommand") that handlers of
// lower libraries read through IAction.
class GCommandAction final : public GAction {
public:
    GCommandAction(const char* category, const char* name) : GAction(category, name) {}

    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override
    {
        if (Orvantide::offerInterface(iid, obj, this, {{IAction::iid, static_cast<IAction*>(&m_face)}}))
            return Orvantide::kResultOk;
        return GAction::queryInterface(iid, obj);
    }

private:
    class Face final : public Orvantide::InnerInterface<IAction> {
    public:
        explicit Face(GCommandAction& owner) : InnerInterface(owner), m_owner(owner) {}
        const char* getCategory() override { return m_owner.getCategory().getText(); }
        const char* getName() override { return m_owner.getName().getText(); }

    private:
        GCommandAction& m_owner;
    };
    Face m_face{*this};
};

} // namespace

GCommandManager::GCommandManager()
{
    if (!s_global)
        becomeGlobal();
}

GCommandManager::~GCommandManager()
{
    if (s_global == this) {
        s_global = nullptr;
        if (commandManager() == this)
            setCommandManager(nullptr);
        setCommandFinder(nullptr);
    }
    for (GCommand* command : m_commands)
        command->releaseReference();
}

void GCommandManager::becomeGlobal()
{
    s_global = this;
    if (std::find(m_handlers.begin(), m_handlers.end(), this) == m_handlers.end())
        m_handlers.insert(m_handlers.begin(), this);
    setCommandManager(this);
    setCommandFinder(&findGlobalCommand);
}

GCommandManager& GCommandManager::instance()
{
    if (!s_global) {
        // Lives to the end of the program. A test may make its own manager first, which is then
        // the global one while it lives.
        static GCommandManager* s_made = new GCommandManager;
        if (!s_global)
            s_made->becomeGlobal();
    }
    return *s_global;
}

GCommandManager* GCommandManager::existing()
{
    return s_global;
}

CmObject* GCommandManager::addCommand(const char* category, const char* name, const char* title)
{
    return findOrCreateCommand(category, name, title);
}

void GCommandManager::addHandler(CmObject* handler)
{
    if (handler && std::find(m_handlers.begin(), m_handlers.end(), handler) == m_handlers.end())
        m_handlers.push_back(handler);
}

void GCommandManager::removeHandler(CmObject* handler)
{
    m_handlers.erase(std::remove(m_handlers.begin(), m_handlers.end(), handler), m_handlers.end());
}

CmObject* GCommandManager::getHandler(int32_t index) const
{
    return index >= 0 && index < countHandlers() ? m_handlers[static_cast<size_t>(index)] : nullptr;
}

GCommand* GCommandManager::findCommand(const char* category, const char* name) const
{
    if (!category || !name)
        return nullptr;
    for (GCommand* command : m_commands)
        if (same(command->getCategory(), category) && same(command->getName(), name))
            return command;
    return nullptr;
}

GCommand* GCommandManager::registerCommand(GCommand* command)
{
    if (!command)
        return nullptr;
    m_commands.push_back(command);
    // The pending entries stay: a command registered again takes them again.
    const std::vector<Assignment> pending = m_pendingKeys;
    for (const Assignment& key : pending)
        if (same(command->getCategory(), key.category.c_str()) && same(command->getName(), key.name.c_str()))
            (void)assignKey(key.category.c_str(), key.name.c_str(), key.key);
    deferChanged(1);
    return command;
}

GCommand* GCommandManager::newCommand(const char* category, const char* name, const UKeyCode* key, const char* title)
{
    if (!category || !name)
        return nullptr;
    if (key)
        return registerCommand(new GCommand(category, name, *key));
    return registerCommand(new GCommand(category, name, title));
}

GCommand* GCommandManager::findOrCreateCommand(const char* category, const char* name, const char* title)
{
    if (GCommand* command = findCommand(category, name))
        return command;
    return newCommand(category, name, nullptr, title);
}

GCommand* GCommandManager::addCommandWithKey(const char* category, const char* name, const UKeyCode& key)
{
    GCommand* command = findCommand(category, name);
    if (command)
        (void)command->addDefaultKey(key);
    else
        command = newCommand(category, name, &key, nullptr);
    if (command && !key.isEmpty())
        (void)assignKey(category, name, key);
    return command;
}

void GCommandManager::registerDefaultKeys(const DefaultKey* table, int32_t count)
{
    for (int32_t i = 0; table && i < count; ++i)
        (void)addCommandWithKey(table[i].category, table[i].name, table[i].key);
}

GCommand* GCommandManager::getCommand(int32_t index) const
{
    return index >= 0 && index < countCommands() ? m_commands[static_cast<size_t>(index)] : nullptr;
}

int32_t GCommandManager::packKey(const UKeyCode& key)
{
    const auto character = static_cast<uint8_t>(std::tolower(key.character));
    return static_cast<int32_t>(static_cast<uint32_t>(key.modifiers) << 24 |
                                static_cast<uint32_t>(key.keyIndex) << 16 | character);
}

bool GCommandManager::assignKey(const char* category, const char* name, const UKeyCode& key)
{
    if (!category || !name || key.isEmpty())
        return false;
    if (!findCommand(category, name)) {
        m_pendingKeys.push_back({category, name, key});
        return true;
    }
    const int32_t packed = packKey(key);
    m_keys.erase(std::remove_if(m_keys.begin(), m_keys.end(),
                                [packed](const Assignment& a) { return packKey(a.key) == packed; }),
                 m_keys.end());
    m_keys.push_back({category, name, key});
    return true;
}

GCommand* GCommandManager::findCommandOfKey(const UKeyCode& key) const
{
    const int32_t packed = packKey(key);
    for (const Assignment& a : m_keys)
        if (packKey(a.key) == packed)
            return findCommand(a.category.c_str(), a.name.c_str());
    return nullptr;
}

std::vector<UKeyCode> GCommandManager::findKeysOfCommand(const char* category, const char* name) const
{
    std::vector<UKeyCode> keys;
    if (!category || !name)
        return keys;
    for (const Assignment& a : m_keys)
        if (a.category == category && a.name == name)
            keys.push_back(a.key);
    return keys;
}

bool GCommandManager::handleKey(const UKeyCode& key)
{
    if (key.keyIndex >= UKeyCode::kShiftKey && key.keyIndex <= UKeyCode::kAltKey)
        return false;
    const int32_t packed = packKey(key);
    const auto found = std::find_if(m_keys.begin(), m_keys.end(),
                                    [packed](const Assignment& a) { return packKey(a.key) == packed; });
    if (found == m_keys.end())
        return false;
    GCommand* command = findCommand(found->category.c_str(), found->name.c_str());
    if (!command)
        return true;
    // The handler sees the key as it was typed.
    const int32_t asTyped = static_cast<int32_t>(static_cast<uint32_t>(key.modifiers) << 24 |
                                                 static_cast<uint32_t>(key.keyIndex) << 16 | key.character);
    if (command->fire(asTyped) != 0)
        return true;
    return (key.modifiers & UKeyCode::kAlt) != 0;
}

int32_t GCommandManager::dispatch(const char* category, const char* name, bool interpret, int32_t packedKey)
{
    auto action = Orvantide::IPtr<GCommandAction>::adopt(new GCommandAction(category, name));
    if (packedKey != 0)
        action->setInt64Attribute("KeyCommand", packedKey);
    FMessage message(interpret ? "Interpret" : "CanInterpret");
    message.setObjectArg("Action", action.get());
    // A handler may remove itself, or others, while it runs: walk a copy, skipping the removed.
    const std::vector<CmObject*> handlers = m_handlers;
    for (CmObject* handler : handlers) {
        if (std::find(m_handlers.begin(), m_handlers.end(), handler) == m_handlers.end())
            continue;
        if (const int32_t answer = handler->notify(message); answer != 0)
            return answer;
    }
    return 0;
}
