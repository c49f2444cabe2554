#include "project/gcommand.h"

#include <cstring>

#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/text/ftranslationtable.h"
#include "foundation/value/uvalue.h"
#include "project/gcommandmanager.h"

CM_REGISTER_CLASS(GCommand, 0)

namespace {

bool isStandardCommand(const char* category, const char* name)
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

int32_t GCommand::fire(int32_t packedKey)
{
    if (!isEnabled())
        return -1;
    return GCommandManager::instance().dispatch(m_category.getText(), m_name.getText(), true, packedKey);
}

bool GCommand::canFire(FMessage* message)
{
    (void)message; // the menu item joins the action once the window system passes it
    return GCommandManager::instance().dispatch(m_category.getText(), m_name.getText(), false) > 0;
}

bool GCommand::isOrdinary() const
{
    if (!(m_flags & kOrdinary))
        return false;
    return !isStandardCommand(m_category.getText(), m_name.getText());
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
