#include "project/gcommand.h"

#include <cstring>
#include <string>

#include "foundation/archive/fattributes.h"
#include "foundation/message/fmessage.h"
#include "foundation/message/fmessenger.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/text/ftranslationtable.h"
#include "foundation/value/uvalue.h"
#include "project/gaction.h"
#include "project/gcommandmanager.h"
#include "project/gkeycommand.h"

CM_REGISTER_CLASS(GCommand, 0)

namespace {

bool isStandardFileOrEditCommand(const char* category, const char* name)
{
    static const char* const kFile[] = {"PageSetup", "Print",   "Close",       "New",          "Open", "Save",
                                        "Save As",   "Revert",  "Preferences", "Key Commands", "Quit"};
    static const char* const kEdit[] = {"Undo", "Redo", "Cut", "Copy", "Paste"};
    auto listed = [name](const auto& list) {
        for (const char* entry : list)
            if (std::strcmp(entry, name) == 0)
                return true;
        return false;
    };
    if (std::strcmp(category, "File") == 0)
        return listed(kFile);
    if (std::strcmp(category, "Edit") == 0)
        return listed(kEdit);
    return false;
}

bool sameCommandField(const FString& text, const char* other)
{
    return std::strcmp(text.getText(), other) == 0;
}

} // namespace

GCommand::GCommand(const char* category, const char* name, const char* title)
    : m_category(category ? category : ""), m_name(name ? name : "")
{
    m_title = title ? title : translateText(m_name.getText());
}

GCommand::GCommand(const char* category, const char* name, const UKeyCode& key) : GCommand(category, name)
{
    (void)addDefaultKey(key);
}

void GCommand::copyFrom(const GCommand& other)
{
    if (&other == this)
        return;
    m_category = other.m_category;
    m_name = other.m_name;
    m_title = other.m_title;
    m_defaultKeys = other.m_defaultKeys;
    m_flags = other.m_flags;
}

int32_t GCommand::fire(int32_t packedKey)
{
    // Plug-ins ask for the last command to repeat it; file commands and the dialog are not worth it.
    if (!sameCommandField(m_category, "File") && !sameCommandField(m_name, "Key Commands"))
        GCommandManager::lastCommand().copyFrom(*this);
    if (!isEnabled())
        return -1;
    GCommandManager* manager = GCommandManager::existing();
    const GCommandManager::WindowHooks& hooks = GCommandManager::windowHooks();
    if (hooks.countUsage && hooks.application && hooks.application()) {
        const std::string key = std::string("GCommandFire-") + m_category.getText() + m_name.getText();
        hooks.countUsage(key.c_str(), 1);
    }
    Orvantide::IPtr<GAction> action = GCommandManager::newAction(m_category.getText(), m_name.getText());
    action->setDescription(m_title.getText()[0] ? m_title.getText() : m_name.getText());
    if (packedKey != 0)
        action->setInt64Attribute("KeyCommand", packedKey);
    if (manager && hooks.isRunningIdleHandlers && hooks.isRunningIdleHandlers()) {
        // Idle handlers must not run an edit: the action goes to the manager for the main loop.
        if (FMessenger* messenger = FMessenger::instance()) {
            auto* message = new FMessage("PerformAction");
            message->setOwnedObjectArg("Action", Orvantide::IPtr<CmObject>(std::move(action)));
            messenger->post(manager, message);
            messenger->skipNextDelivery();
            return 1;
        }
    }
    return GCommandManager::dispatchAction(*action, true);
}

bool GCommand::canFire(FMessage* message)
{
    Orvantide::IPtr<GAction> action = GCommandManager::newAction(m_category.getText(), m_name.getText());
    if (message)
        if (CmObject* item = message->getObjectArg("MenuItem"))
            action->setObjectAttribute("CommandMenuItem", item, false);
    return GCommandManager::dispatchAction(*action, false) > 0;
}

bool GCommand::isOrdinary() const
{
    if (!(m_flags & kOrdinary))
        return false;
    return !isStandardFileOrEditCommand(m_category.getText(), m_name.getText());
}

void GCommand::update(CmObject* sender, int32_t message)
{
    if (auto* value = castTo<UValue>(sender); value && value->getValue() != 0) {
        (void)fire(0);
        return;
    }
    CmObject::update(sender, message);
}

int32_t GCommand::notify(FMessage& message)
{
    if (message.hasName("MenuSelect")) {
        (void)fire(0);
        return 1;
    }
    if (message.hasName("MenuCanSelect"))
        return canFire(&message) ? 1 : -1;
    return CmObject::notify(message);
}

void GCommand::updateEnabled(bool on)
{
    if (!isOrdinary() || on)
        m_flags |= kEnabled;
    else
        m_flags &= ~kEnabled;
}

void GCommand::rename(const char* name)
{
    m_name = name ? name : "";
    m_title = m_name;
}

void GCommand::setOrdinary(bool on)
{
    if (on)
        m_flags |= kOrdinary;
    else
        m_flags &= ~kOrdinary;
}

bool GCommand::addDefaultKey(const UKeyCode& key)
{
    if (key.isEmpty())
        return false;
    m_defaultKeys.push_back(key);
    return true;
}

UKeyCode GCommand::getDefaultKey(int32_t index) const
{
    if (index < 0 || index >= countDefaultKeys())
        return {};
    return m_defaultKeys[static_cast<size_t>(index)];
}

void GCommand::storeKeys(const GCommandManager& manager, FAttributes& attributes) const
{
    attributes.setText("Name", m_name.getText());
    std::vector<GKeyCommand*> keys;
    (void)manager.findKeysOfCommand(m_category.getText(), m_name.getText(), keys);
    std::string text;
    if (keys.size() == 1) {
        keys.front()->getKeyCode().toText(text, false, false);
        attributes.setText("Key", text.c_str());
        return;
    }
    for (const GKeyCommand* key : keys) {
        key->getKeyCode().toText(text, false, false);
        attributes.addListString("Key", text.c_str());
    }
}
