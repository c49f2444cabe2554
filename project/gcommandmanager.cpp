#include "project/gcommandmanager.h"

#include <algorithm>
#include <cstring>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchive.h"
#include "foundation/dialog/ialerthandler.h"
#include "foundation/message/fmessage.h"
#include "foundation/message/fmessenger.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cminterfaces.h"
#include "foundation/settings/fsettingsfile.h"
#include "foundation/stream/ffilestream.h"
#include "foundation/text/ftranslationtable.h"
#include "foundation/value/gcommandvalue.h"
#include "platform/folders.h"
#include "project/gaction.h"
#include "project/gcommandcategory.h"
#include "project/gkeycommand.h"
#include "project/gmacrocommand.h"
#include "project/gplugcommandmanager.h"
#include "studio/studio/iaction.h"

CM_REGISTER_CLASS(GCommandManager, 0)

namespace {

GCommandManager* s_globalCommandManager = nullptr;
GCommandManager::WindowHooks s_commandWindowHooks;

constexpr const char* kKeySettingsName = "Key Commands";
constexpr const char* kKeySettingsRoot = "KeyCommands";
constexpr const char* kKeyBinaryName = "Key Commands.bin";

bool sameCommandText(const FString& text, const char* other)
{
    return other && std::strcmp(text.getText(), other) == 0;
}

CmObject* findGlobalCommandObject(const char* category, const char* name)
{
    return s_globalCommandManager ? s_globalCommandManager->findCommand(category, name) : nullptr;
}

// The action handed along the chain: a GAction (its attributes carry "KeyCommand") that handlers
// of lower libraries read through IAction.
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

// Handlers may remove themselves, or others, while they run: a copy is walked, skipping the gone.
int32_t askCommandHandlers(const std::vector<CmObject*>& handlers, FMessage& message, bool positiveOnly)
{
    const std::vector<CmObject*> copy = handlers;
    for (CmObject* handler : copy) {
        if (std::find(handlers.begin(), handlers.end(), handler) == handlers.end())
            continue;
        const int32_t answer = handler->notify(message);
        if (positiveOnly ? answer > 0 : answer != 0)
            return answer;
    }
    return 0;
}

bool parseSettingsKeyText(const char* text, UKeyCode& key)
{
    return key.fromText(text, false) && !key.isEmpty();
}

} // namespace

// ---- static parts

void GCommandManager::setWindowHooks(const WindowHooks* hooks)
{
    s_commandWindowHooks = hooks ? *hooks : WindowHooks{};
}

const GCommandManager::WindowHooks& GCommandManager::windowHooks()
{
    return s_commandWindowHooks;
}

GCommand& GCommandManager::lastCommand()
{
    static GCommand* s_last = new GCommand;
    return *s_last;
}

Orvantide::IPtr<GAction> GCommandManager::newAction(const char* category, const char* name)
{
    return Orvantide::IPtr<GAction>::adopt(new GCommandAction(category, name));
}

int32_t GCommandManager::dispatchAction(GAction& action, bool interpret)
{
    if (interpret) {
        if (FMessenger* messenger = FMessenger::instance()) {
            const bool held = messenger->holdDelivery(true);
            (void)messenger->holdDelivery(held);
            if (held)
                return -1;
        }
    }
    FMessage message(interpret ? "Interpret" : "CanInterpret");
    message.setObjectArg("Action", &action);
    const WindowHooks& hooks = s_commandWindowHooks;
    if (hooks.firstWindowOfPlane) {
        if (CmObject* modal = hooks.firstWindowOfPlane(1))
            return modal->notify(message);
        for (int32_t plane : {0, 2, 4})
            if (CmObject* window = hooks.firstWindowOfPlane(plane))
                if (const int32_t answer = window->notify(message); answer != 0)
                    return answer;
    }
    if (s_globalCommandManager)
        if (const int32_t answer = askCommandHandlers(s_globalCommandManager->m_handlers, message, false); answer != 0)
            return answer;
    if (hooks.application)
        if (CmObject* application = hooks.application())
            return application->notify(message);
    return 0;
}

std::string GCommandManager::commandKey(const char* category, const char* name)
{
    std::string key(category ? category : "");
    key += '\n';
    key += name ? name : "";
    return key;
}

// ---- life

GCommandManager::GCommandManager()
    : m_thread(std::this_thread::get_id()), m_plugInterface(std::make_unique<GPlugCommandInterface>(*this))
{
    if (!s_globalCommandManager)
        becomeGlobal();
}

GCommandManager::~GCommandManager()
{
    if (s_globalCommandManager == this) {
        s_globalCommandManager = nullptr;
        if (commandManager() == this)
            setCommandManager(nullptr);
        setCommandFinder(nullptr);
    }
    m_handlers.clear();
    clearKeyAssignments();
    std::vector<GCommandCategory*> categories;
    {
        std::lock_guard<std::mutex> lock(m_tableLock);
        categories.swap(m_categories);
        m_index.clear();
    }
    if (FMessenger* messenger = FMessenger::instance())
        for (GCommandCategory* category : categories)
            for (GCommand* command : category->commands())
                messenger->cancelPosted(command);
    for (GCommandCategory* category : categories)
        category->releaseReference();
}

void GCommandManager::becomeGlobal()
{
    s_globalCommandManager = this;
    if (std::find(m_handlers.begin(), m_handlers.end(), this) == m_handlers.end())
        m_handlers.insert(m_handlers.begin(), this);
    setCommandManager(this);
    setCommandFinder(&findGlobalCommandObject);
}

GCommandManager& GCommandManager::instance()
{
    if (!s_globalCommandManager) {
        // Lives to the end of the program. A test may make its own manager first, which is then
        // the global one while it lives.
        static GCommandManager* s_made = new GCommandManager;
        if (!s_globalCommandManager)
            s_made->becomeGlobal();
    }
    return *s_globalCommandManager;
}

GCommandManager* GCommandManager::existing()
{
    return s_globalCommandManager;
}

bool GCommandManager::isUserInterfaceThread() const
{
    if (s_commandWindowHooks.isUserInterfaceThread)
        return s_commandWindowHooks.isUserInterfaceThread();
    return std::this_thread::get_id() == m_thread;
}

// ---- handlers

CmObject* GCommandManager::addCommand(const char* category, const char* name, const char* title)
{
    return findOrCreateCommand(category, name, title);
}

void GCommandManager::addHandler(CmObject* handler)
{
    if (!handler)
        return;
    for (CmObject* listed : m_handlers)
        if (listed == handler || listed->isEqual(handler))
            return;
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

// ---- categories

bool GCommandManager::addCategory(const char* name)
{
    if (!name)
        return false;
    std::lock_guard<std::mutex> lock(m_tableLock);
    m_categories.push_back(new GCommandCategory(name));
    return true;
}

void GCommandManager::removeCategory(const char* name)
{
    GCommandCategory* category = findCategory(name);
    if (!category)
        return;
    // Its commands go as removeCommand takes them: assignments, macro steps and posted requests.
    while (category->countCommands() > 0) {
        GCommand* command = category->getCommand(category->countCommands() - 1);
        removeCommand(category->getName().getText(), command->getName().getText());
        if (category->countCommands() > 0 && category->getCommand(category->countCommands() - 1) == command)
            break;
    }
    {
        std::lock_guard<std::mutex> lock(m_tableLock);
        m_categories.erase(std::remove(m_categories.begin(), m_categories.end(), category), m_categories.end());
        for (GCommand* command : category->commands())
            m_index.erase(commandKey(command->getCategory().getText(), command->getName().getText()));
    }
    category->releaseReference();
}

GCommandCategory* GCommandManager::findCategory(const char* name) const
{
    if (!name)
        return nullptr;
    for (GCommandCategory* category : m_categories)
        if (sameCommandText(category->getName(), name))
            return category;
    return nullptr;
}

GCommandCategory* GCommandManager::getCategory(int32_t index) const
{
    return index >= 0 && index < countCategories() ? m_categories[static_cast<size_t>(index)] : nullptr;
}

// ---- commands

GCommand* GCommandManager::findCommand(const char* category, const char* name) const
{
    if (!category || !name)
        return nullptr;
    const auto found = m_index.find(commandKey(category, name));
    return found == m_index.end() ? nullptr : found->second;
}

GCommand* GCommandManager::registerCommand(GCommand* command)
{
    if (!command)
        return nullptr;
    const char* categoryName = command->getCategory().getText();
    const char* name = command->getName().getText();
    {
        std::lock_guard<std::mutex> lock(m_tableLock);
        GCommandCategory* category = nullptr;
        for (GCommandCategory* existing : m_categories)
            if (sameCommandText(existing->getName(), categoryName))
                category = existing;
        if (!category) {
            category = new GCommandCategory(categoryName);
            m_categories.push_back(category);
        }
        category->addCommand(command);
        // The first of a name is the one found.
        m_index.emplace(commandKey(categoryName, name), command);
    }
    // The pending entries stay: the settings asked for them, and a key taken meanwhile stays taken.
    for (GKeyCommand* pending : std::vector<GKeyCommand*>(m_pendingKeys))
        if (pending->isCommand(categoryName, name))
            (void)assignKey(categoryName, name, pending->getKeyCode());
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

void GCommandManager::removeCommand(const char* categoryName, const char* name)
{
    GCommand* command = findCommand(categoryName, name);
    if (!command)
        return;
    removeKeysWhere(categoryName, name);
    // No macro may keep a step pointing at a released command.
    for (GCommandCategory* category : m_categories)
        for (GCommand* other : category->commands())
            if (auto* macro = castTo<GMacroCommand>(other))
                (void)macro->removeAllOf(command);
    const bool isMacro = std::strcmp(categoryName, "Macro") == 0;
    {
        // Another thread posting a request to the command does so under this lock: after it, the
        // command is no longer found, and what was posted before is cancelled below.
        std::lock_guard<std::mutex> lock(m_tableLock);
        for (GCommandCategory* category : m_categories)
            if (category->takeCommand(command))
                break;
        m_index.erase(commandKey(categoryName, name));
        // A later command of the same name takes the index.
        for (GCommandCategory* category : m_categories)
            if (sameCommandText(category->getName(), categoryName))
                if (GCommand* next = category->findCommand(name))
                    m_index.emplace(commandKey(categoryName, name), next);
    }
    if (FMessenger* messenger = FMessenger::instance())
        messenger->cancelPosted(command);
    command->releaseReference();
    deferChanged(1);
    if (isMacro)
        updateMacrosMenus();
}

void GCommandManager::renameCommand(const char* categoryName, const char* oldName, const char* newName)
{
    if (!categoryName || !oldName || !newName)
        return;
    GCommandCategory* category = findCategory(categoryName);
    GCommand* command = category ? category->findCommand(oldName) : nullptr;
    if (!command)
        return;
    {
        std::lock_guard<std::mutex> lock(m_tableLock);
        if (m_index[commandKey(categoryName, oldName)] == command)
            m_index.erase(commandKey(categoryName, oldName));
        command->rename(newName);
        m_index.emplace(commandKey(categoryName, newName), command);
    }
    std::vector<GKeyCommand*> moved;
    for (size_t i = m_keyTable.size(); i-- > 0;)
        if (m_keyTable[i]->isCommand(categoryName, oldName)) {
            moved.push_back(m_keyTable[i]);
            m_keyTable.erase(m_keyTable.begin() + static_cast<std::ptrdiff_t>(i));
            m_packedKeys.erase(m_packedKeys.begin() + static_cast<std::ptrdiff_t>(i));
        }
    for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
        (*it)->setName(newName);
        insertKey(*it);
    }
}

void GCommandManager::removeAllCommands()
{
    clearKeyAssignments();
    while (!m_categories.empty())
        removeCategory(m_categories.back()->getName().getText());
}

int32_t GCommandManager::countCommands() const
{
    int32_t count = 0;
    for (GCommandCategory* category : m_categories)
        count += category->countCommands();
    return count;
}

GCommand* GCommandManager::getCommand(int32_t index) const
{
    for (GCommandCategory* category : m_categories) {
        if (index >= 0 && index < category->countCommands())
            return category->getCommand(index);
        index -= category->countCommands();
    }
    return nullptr;
}

// ---- key assignments

void GCommandManager::insertKey(GKeyCommand* key)
{
    const auto place = std::upper_bound(m_keyTable.begin(), m_keyTable.end(), key,
                                        [](const GKeyCommand* a, const GKeyCommand* b) { return a->compare(b) < 0; });
    const auto offset = place - m_keyTable.begin();
    m_keyTable.insert(place, key);
    m_packedKeys.insert(m_packedKeys.begin() + offset, key->getPackedKey());
}

void GCommandManager::eraseKeyAt(size_t index)
{
    GKeyCommand* key = m_keyTable[index];
    m_keyTable.erase(m_keyTable.begin() + static_cast<std::ptrdiff_t>(index));
    m_packedKeys.erase(m_packedKeys.begin() + static_cast<std::ptrdiff_t>(index));
    key->releaseReference();
}

void GCommandManager::removeKeysWhere(const char* category, const char* name)
{
    for (size_t i = m_keyTable.size(); i-- > 0;)
        if (m_keyTable[i]->isCommand(category, name))
            eraseKeyAt(i);
}

bool GCommandManager::assignKey(const char* category, const char* name, const UKeyCode& key)
{
    if (key.character == 0 && key.keyIndex == 0)
        return true;
    if (!category || !name)
        return false;
    const int32_t packed = key.packNormalised();
    if (std::find(m_packedKeys.begin(), m_packedKeys.end(), packed) != m_packedKeys.end())
        return false;
    insertKey(new GKeyCommand(category, name, key));
    return true;
}

GKeyCommand* GCommandManager::findKeyCommand(const UKeyCode& key) const
{
    const int32_t packed = key.packNormalised();
    const auto found = std::find(m_packedKeys.begin(), m_packedKeys.end(), packed);
    return found == m_packedKeys.end() ? nullptr : m_keyTable[static_cast<size_t>(found - m_packedKeys.begin())];
}

GCommand* GCommandManager::findCommandOfKey(const UKeyCode& key) const
{
    const GKeyCommand* assignment = findKeyCommand(key);
    return assignment ? findCommand(assignment->getCategory().getText(), assignment->getName().getText()) : nullptr;
}

bool GCommandManager::removeKeyCommand(const UKeyCode& key)
{
    const int32_t packed = key.packNormalised();
    const auto found = std::find(m_packedKeys.begin(), m_packedKeys.end(), packed);
    if (found == m_packedKeys.end())
        return false;
    eraseKeyAt(static_cast<size_t>(found - m_packedKeys.begin()));
    return true;
}

bool GCommandManager::findKeysOfCommand(const char* category, const char* name, std::vector<GKeyCommand*>& list) const
{
    bool any = false;
    for (GKeyCommand* key : m_keyTable)
        if (key->isCommand(category, name)) {
            list.push_back(key);
            any = true;
        }
    return any;
}

bool GCommandManager::removeKeys(const char* category, const char* name)
{
    const size_t before = m_keyTable.size();
    removeKeysWhere(category, name);
    return m_keyTable.size() != before;
}

void GCommandManager::clearKeyAssignments()
{
    std::vector<GKeyCommand*> keys;
    keys.swap(m_keyTable);
    m_packedKeys.clear();
    keys.insert(keys.end(), m_pendingKeys.begin(), m_pendingKeys.end());
    m_pendingKeys.clear();
    for (GKeyCommand* key : keys)
        key->releaseReference();
}

void GCommandManager::resetToDefaultKeys()
{
    clearKeyAssignments();
    for (GCommandCategory* category : m_categories)
        for (GCommand* command : category->commands())
            for (int32_t i = 0; i < command->countDefaultKeys(); ++i)
                (void)assignKey(command->getCategory().getText(), command->getName().getText(),
                                command->getDefaultKey(i));
}

bool GCommandManager::getKeyText(const char* category, const char* name, std::string& text) const
{
    text.clear();
    std::vector<GKeyCommand*> keys;
    if (!findKeysOfCommand(category, name, keys))
        return false;
    text = "(";
    std::string one;
    for (size_t i = 0; i < keys.size(); ++i) {
        keys[i]->getKeyCode().toText(one, true, false);
        if (i > 0)
            text += ", ";
        text += one;
    }
    text += ")";
    return true;
}

GKeyCommand* GCommandManager::getKeyCommand(int32_t index) const
{
    return index >= 0 && index < countKeyCommands() ? m_keyTable[static_cast<size_t>(index)] : nullptr;
}

bool GCommandManager::handleKey(const UKeyCode& key)
{
    if (key.keyIndex == UKeyCode::kShiftKey || key.keyIndex == UKeyCode::kCtrlKey || key.keyIndex == UKeyCode::kAltKey)
        return false;
    const int32_t packed = key.packNormalised();
    const auto found = std::find(m_packedKeys.begin(), m_packedKeys.end(), packed);
    if (found == m_packedKeys.end())
        return false;
    const GKeyCommand* assignment = m_keyTable[static_cast<size_t>(found - m_packedKeys.begin())];
    GCommand* command = findCommand(assignment->getCategory().getText(), assignment->getName().getText());
    if (!command)
        return true;
    // The handler sees the key as it was typed.
    if (command->fire(key.pack()) != 0)
        return true;
    return (key.modifiers & UKeyCode::kAlt) != 0;
}

bool GCommandManager::editorCanInterpret(FMessage& message)
{
    FMessage asking("EditorCanInterpret");
    asking.setObjectArg("Action", message.getObjectArg("Action"));
    const std::vector<CmObject*> copy = m_handlers;
    for (CmObject* handler : copy) {
        if (std::find(m_handlers.begin(), m_handlers.end(), handler) == m_handlers.end())
            continue;
        if (handler->notify(asking) > 0)
            return handler->notify(message) > 0;
    }
    return false;
}

int32_t GCommandManager::dispatch(const char* category, const char* name, bool interpret, int32_t packedKey)
{
    Orvantide::IPtr<GAction> action = newAction(category, name);
    if (packedKey != 0)
        action->setInt64Attribute("KeyCommand", packedKey);
    return dispatchAction(*action, interpret);
}

// ---- messages

int32_t GCommandManager::notify(FMessage& message)
{
    const bool interpret = message.hasName("Interpret");
    if (interpret || message.hasName("CanInterpret")) {
        const auto* action = castTo<GAction>(message.getObjectArg("Action"));
        if (!action || !sameCommandText(action->getName(), "Toggle Alternate Key Commands"))
            return 0;
        if (!interpret)
            return 1;
        return s_commandWindowHooks.toggleAlternateKeyCommands && s_commandWindowHooks.toggleAlternateKeyCommands() ? 1 : -1;
    }
    if (message.hasName("PerformAction")) {
        if (auto* action = castTo<GAction>(message.getObjectArg("Action")))
            (void)dispatchAction(*action, true);
        return 1;
    }
    return CmObject::notify(message);
}

Orvantide::tresult GCommandManager::queryInterface(const Orvantide::TUID iid, void** obj)
{
    if (obj && Orvantide::sameIid(iid, Orvantide::ICommandManager::iid)) {
        *obj = static_cast<Orvantide::ICommandManager*>(m_plugInterface.get());
        return Orvantide::kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

Orvantide::IPtr<GCommand> GCommandManager::findCommandShared(const char* category, const char* name) const
{
    std::lock_guard<std::mutex> lock(m_tableLock);
    return Orvantide::IPtr<GCommand>::share(findCommand(category, name));
}

bool GCommandManager::postToCommand(const char* category, const char* name, FMessage* message)
{
    std::lock_guard<std::mutex> lock(m_tableLock);
    GCommand* command = findCommand(category, name);
    FMessenger* messenger = FMessenger::instance();
    if (!command || !messenger) {
        if (message)
            message->releaseReference();
        return false;
    }
    message->setObjectArg("Command", command);
    messenger->post(command, message);
    return true;
}

// ---- macros

void GCommandManager::setMacrosEnabled(bool on)
{
    if (on)
        m_flags |= kMacrosEnabled;
    else
        m_flags &= ~kMacrosEnabled;
}

void GCommandManager::updateMacrosMenus()
{
    if (s_commandWindowHooks.updateMacrosMenus)
        s_commandWindowHooks.updateMacrosMenus();
}

GMacroCommand* GCommandManager::newMacro(const char* name, const char* title)
{
    if (!areMacrosEnabled() || !name)
        return nullptr;
    if (GCommand* existing = findCommand("Macro", name))
        return castTo<GMacroCommand>(existing);
    auto* macro = static_cast<GMacroCommand*>(registerCommand(new GMacroCommand(name, title)));
    updateMacrosMenus();
    return macro;
}

GMacroCommand* GCommandManager::newMacroWithKey(const char* name, const UKeyCode& key)
{
    if (!areMacrosEnabled() || !name)
        return nullptr;
    if (GCommand* existing = findCommand("Macro", name)) {
        auto* macro = castTo<GMacroCommand>(existing);
        if (macro) {
            (void)macro->addDefaultKey(key);
            (void)assignKey("Macro", name, key);
        }
        return macro;
    }
    auto* macro = static_cast<GMacroCommand*>(registerCommand(new GMacroCommand(name, key)));
    (void)assignKey("Macro", name, key);
    updateMacrosMenus();
    return macro;
}

// ---- settings

void GCommandManager::loadKeyCommands()
{
    loadKeyCommandsFrom(platform::programFolder() + "/" + kKeyBinaryName);
}

void GCommandManager::loadKeyCommandsFrom(const std::string& binaryPath)
{
    if (!(m_flags & kStoreSettings))
        return;
    if (loadSettingsFile(kKeySettingsName, kKeySettingsRoot, this))
        return;
    FFileStream file;
    if (!file.open(binaryPath, platform::OpenMode::Read))
        return;
    // The file ships with the program: one that cannot be read is reported, never deleted.
    (void)readKeyFile(file);
}

bool GCommandManager::storeKeyCommands()
{
    return (m_flags & kStoreSettings) ? saveKeyCommands() : true;
}

bool GCommandManager::saveKeyCommands()
{
    return saveSettingsFile(kKeySettingsName, kKeySettingsRoot, this, false);
}

bool GCommandManager::readKeyFile(FStream& stream)
{
    FObjectArchive archive(&stream, false);
    return readObject(archive);
}

bool GCommandManager::writeKeyFile(FStream& stream)
{
    FObjectArchive archive(&stream, true);
    return writeObject(archive);
}

bool GCommandManager::storeAttributes(FAttributes& attributes)
{
    for (GCommandCategory* category : m_categories) {
        auto entry = Orvantide::IPtr<FAttributes>::adopt(new FAttributes);
        entry->setText("Name", category->getName().getText());
        for (GCommand* command : category->commands()) {
            auto commandEntry = Orvantide::IPtr<FAttributes>::adopt(new FAttributes);
            command->storeKeys(*this, *commandEntry);
            entry->addToSubList("Commands", std::move(commandEntry));
        }
        attributes.addToSubList("Categories", std::move(entry));
    }
    storeMacros(attributes);
    return true;
}

void GCommandManager::storeMacros(FAttributes& attributes)
{
    GCommandCategory* category = findCategory("Macro");
    if (!areMacrosEnabled() || !category)
        return;
    for (GCommand* command : category->commands()) {
        auto* macro = castTo<GMacroCommand>(command);
        if (!macro || macro->getName().getText()[0] == 0)
            continue;
        auto entry = Orvantide::IPtr<FAttributes>::adopt(new FAttributes);
        entry->setText("Name", macro->getName().getText());
        for (int32_t i = 0; i < macro->countSteps(); ++i) {
            auto step = Orvantide::IPtr<FAttributes>::adopt(new FAttributes);
            step->setText("Category", macro->getStep(i)->getCategory().getText());
            step->setText("Name", macro->getStep(i)->getName().getText());
            entry->addToSubList("Commands", std::move(step));
        }
        attributes.addToSubList("Macros", std::move(entry));
    }
}

bool GCommandManager::restoreAttributes(FAttributes& attributes)
{
    restoreMacros(attributes);
    restoreKeyAssignments(attributes);
    updateMacrosMenus();
    deferChanged(1);
    return true;
}

void GCommandManager::restoreMacros(FAttributes& attributes)
{
    if (!areMacrosEnabled())
        return;
    struct Read {
        GMacroCommand* macro;
        Orvantide::IPtr<FAttributes> entry;
    };
    std::vector<Read> read;
    while (auto entry = castTo<FAttributes>(attributes.getNextFromSubList("Macros"))) {
        const char* name = entry->getText("Name");
        if (!name)
            continue;
        read.push_back({new GMacroCommand(name, nullptr), std::move(entry)});
    }
    if (read.empty())
        return;
    GCommandCategory* category = findCategory("Macro");
    if (!category) {
        (void)addCategory("Macro");
        category = findCategory("Macro");
    } else {
        for (const Read& r : read)
            if (category->findCommand(r.macro->getName().getText()))
                removeCommand("Macro", r.macro->getName().getText());
    }
    {
        std::lock_guard<std::mutex> lock(m_tableLock);
        for (const Read& r : read) {
            category->addCommand(r.macro);
            m_index.emplace(commandKey("Macro", r.macro->getName().getText()), r.macro);
        }
    }
    for (const Read& r : read) {
        while (auto step = castTo<FAttributes>(r.entry->getNextFromSubList("Commands"))) {
            const char* stepCategory = step->getText("Category");
            const char* stepName = step->getText("Name");
            if (!isMacroableCommand(stepCategory, stepName))
                continue;
            if (GCommand* command = findCommand(stepCategory, stepName))
                r.macro->addStep(command);
        }
    }
}

void GCommandManager::restoreKeyAssignments(FAttributes& attributes)
{
    const bool pendingWasEmpty = m_pendingKeys.empty();
    while (auto categoryEntry = castTo<FAttributes>(attributes.getNextFromSubList("Categories"))) {
        const char* categoryName = categoryEntry->getText("Name");
        if (!categoryName)
            return;
        if (!areMacrosEnabled() && std::strcmp(categoryName, "Macro") == 0)
            continue;
        while (auto commandEntry = castTo<FAttributes>(categoryEntry->getNextFromSubList("Commands"))) {
            const char* name = commandEntry->getText("Name");
            if (!name)
                return;
            const bool exists = findCommand(categoryName, name) != nullptr;
            if (exists)
                removeKeysWhere(categoryName, name);
            std::vector<UKeyCode> codes;
            UKeyCode code;
            if (const char* single = commandEntry->getText("Key")) {
                if (parseSettingsKeyText(single, code))
                    codes.push_back(code);
            } else {
                Orvantide::String text;
                while (commandEntry->getNextListString("Key", text))
                    if (parseSettingsKeyText(text.getText(), code))
                        codes.push_back(code);
            }
            for (const UKeyCode& key : codes) {
                // The key moves to the command being read.
                (void)removeKeyCommand(key);
                auto* assignment = new GKeyCommand(categoryName, name, key);
                if (exists)
                    insertKey(assignment);
                else if (pendingWasEmpty)
                    m_pendingKeys.push_back(assignment);
                else
                    assignment->releaseReference();
            }
        }
    }
}

bool GCommandManager::readObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    int32_t count = 0;
    if (!stream || !stream->readInt32(count)) {
        runWarningAlert(translateText("Could not read keycommands"));
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        auto record = Orvantide::IPtr<GKeyCommand>::adopt(new GKeyCommand);
        if (!record->readObject(archive)) {
            runWarningAlert(translateText("Could not read keycommands"));
            return false;
        }
        const char* categoryName = record->getCategory().getText();
        const char* name = record->getName().getText();
        const bool exists = findCommand(categoryName, name) != nullptr;
        if (record->getPackedKey() == 0) {
            // "This command has no keys."
            if (exists)
                removeKeysWhere(categoryName, name);
            continue;
        }
        if (exists) {
            (void)removeKeyCommand(record->getKeyCode());
            insertKey(record.take());
        } else {
            m_pendingKeys.push_back(record.take());
        }
    }
    return archive.getError() == FObjectArchiveBase::kNoError;
}

bool GCommandManager::writeObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    std::vector<GKeyCommand*> assigned;
    for (GKeyCommand* key : m_keyTable)
        if (findCommand(key->getCategory().getText(), key->getName().getText()))
            assigned.push_back(key);
    std::vector<Orvantide::IPtr<GKeyCommand>> keyless;
    for (GCommandCategory* category : m_categories)
        for (GCommand* command : category->commands()) {
            std::vector<GKeyCommand*> keys;
            if (!findKeysOfCommand(command->getCategory().getText(), command->getName().getText(), keys))
                keyless.push_back(Orvantide::IPtr<GKeyCommand>::adopt(
                    new GKeyCommand(command->getCategory().getText(), command->getName().getText())));
        }
    if (!stream->writeInt32(static_cast<int32_t>(assigned.size() + keyless.size())))
        return false;
    for (GKeyCommand* key : assigned)
        if (!key->writeObject(archive))
            return false;
    for (const auto& key : keyless)
        if (!key->writeObject(archive))
            return false;
    return archive.getError() == FObjectArchiveBase::kNoError;
}
