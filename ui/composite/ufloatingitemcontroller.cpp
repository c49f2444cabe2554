#include "ui/composite/ufloatingitemcontroller.h"

#include <cstring>

#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "ui/composite/ucontextmenu.h"
#include "ui/composite/ucustomviewlayouts.h"
#include "ui/composite/uextcustomviewsettings.h"
#include "ui/menu/umenu.h"
#include "ui/window/ucontroller.h"
#include "ui/window/udesktop.h"

CM_REGISTER_ABSTRACT_CLASS(UFloatingWindowController, 0)
CM_REGISTER_ABSTRACT_CLASS(UFloatingItemController, 0)

namespace floatingitem_detail {

std::string (*s_titleSource)() = nullptr;

} // namespace floatingitem_detail

UFloatingWindowController::UFloatingWindowController(UFloatingItemController* owner) : m_owner(owner)
{
    if (owner)
        setRecordedController(owner);
}

UFloatingItemController::UFloatingItemController(UExtCustomViewSettings* settings)
    : m_settings(settings), m_windowController(new UFloatingWindowController(this))
{
    if (!m_settings)
        return;
    // Not retained: the panel's end must end the settings (and so close the window); as their
    // dependent this controller hears of it.
    m_settings->addDependent(this);
    setDelegate(m_settings);
}

UFloatingItemController::~UFloatingItemController()
{
    (void)m_windowController->releaseReference();
    dropSettings();
}

void UFloatingItemController::dropSettings()
{
    if (m_settings) {
        m_settings->removeDependent(this);
        m_settings = nullptr;
    }
    setDelegate(nullptr);
}

UWindow* UFloatingItemController::getWindow() const
{
    UController* controller = UController::instance();
    return controller ? controller->desktop().findWindowByController(this) : nullptr;
}

void UFloatingItemController::setApplicationTitleSource(std::string (*source)())
{
    floatingitem_detail::s_titleSource = source;
}

std::string UFloatingItemController::applicationTitle()
{
    return floatingitem_detail::s_titleSource ? floatingitem_detail::s_titleSource() : std::string();
}

void UFloatingItemController::update(CmObject* sender, int32_t message)
{
    if (sender && sender == m_settings && message == UExtCustomViewSettings::kDestroyed) {
        // Keep ourselves alive while the window that holds us goes.
        Orvantide::IPtr<UFloatingItemController> keep = Orvantide::IPtr<UFloatingItemController>::share(this);
        dropSettings();
        if (UWindow* window = getWindow()) {
            (void)window->close();
            // The settings would have let go of the window; nobody else holds it.
            if (UController* controller = UController::instance())
                controller->deferRelease(window);
        }
        return;
    }
    CmObject::update(sender, message);
}

int32_t UFloatingItemController::handleMessage(FMessage& message)
{
    if (message.hasName("ContextMenu") && m_settings)
        if (auto* contextMenu = castTo<UContextMenu>(message.getObjectArg("ContextMenu")))
            if (UMenu* menu = contextMenu->getMenu()) {
                if (UCustomViewLayouts* layouts = m_settings->getOwnerLayouts())
                    if (UMenu* layoutMenu = layouts->buildLayoutMenu(); layoutMenu && !menu->addItem(layoutMenu))
                        (void)layoutMenu->releaseReference();
                UMenu* customize = m_settings->buildContextMenu();
                if (!menu->addItem(customize))
                    (void)customize->releaseReference();
            }
    return UDelegatingController::handleMessage(message);
}

bool UFloatingItemController::checkCondition(const char* name)
{
    if (name && std::strcmp(name, "isFloatingItem") == 0)
        return true;
    return UDelegatingController::checkCondition(name);
}

CmObject* UFloatingItemController::findObject(const char* name)
{
    if (name && std::strcmp(name, "floating") == 0)
        return m_windowController;
    return UDelegatingController::findObject(name);
}
