#include "ui/composite/ucustomviewlayouts.h"

#include <cstring>

#include "foundation/archive/fattributes.h"
#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/text/ftranslationtable.h"
#include "foundation/value/uvalueproxy.h"
#include "ui/composite/ucontextmenu.h"
#include "ui/composite/ucustomsettingsitem.h"
#include "ui/composite/ucustomviewsettings.h"
#include "ui/composite/uextcustomviewsettings.h"
#include "ui/draw/uiwizard.h"
#include "ui/menu/umenu.h"

CM_REGISTER_ABSTRACT_CLASS(UCustomViewLayouts, 0)
CM_REGISTER_ABSTRACT_CLASS(UExtCustomView, 0)

namespace customviewlayouts_detail {

bool hasVisiblePrefix(const char* name)
{
    const size_t prefix = std::strlen(UExtCustomViewSettings::kVisiblePrefix);
    return name && std::strncmp(name, UExtCustomViewSettings::kVisiblePrefix, prefix) == 0 && name[prefix] != 0;
}

} // namespace customviewlayouts_detail

UCustomViewLayouts::UCustomViewLayouts(const char* name) : m_name(name ? name : "")
{
    (void)m_layouts.setOwnership(CmContainer::kOwned);
}

UCustomViewLayouts::~UCustomViewLayouts()
{
    for (int32_t i = 0; i < m_values.countValues(); ++i)
        if (auto* proxy = castTo<UValueProxy>(m_values.getValueAt(i)))
            proxy->setProxiedValue(nullptr);
    if (m_controller)
        m_controller->releaseController();
}

UCustomViewLayouts* UCustomViewLayouts::create(const char* name)
{
    UIWizard* wizard = UIWizard::instance();
    const auto* entries = wizard ? wizard->findCustomViewLayouts(name) : nullptr;
    if (!entries || entries->empty())
        return nullptr;
    auto* layouts = new UCustomViewLayouts(name);
    for (const auto& entry : *entries)
        if (auto* layout = castTo<UCustomLayoutItem>(entry.get()))
            (void)layouts->addLayout(new UCustomLayoutItem(layout->getName().c_str(), translateText(layout->getTitle().c_str()),
                                                           layout->getFlags()));
    return layouts;
}

bool UCustomViewLayouts::addLayout(UCustomLayoutItem* layout)
{
    return layout && m_layouts.add(layout);
}

UCustomLayoutItem* UCustomViewLayouts::findLayout(const char* name) const
{
    for (int32_t i = 0; name && i < m_layouts.count(); ++i) {
        auto* layout = static_cast<UCustomLayoutItem*>(m_layouts.at(i));
        if (layout->getName() == name)
            return layout;
    }
    return nullptr;
}

void UCustomViewLayouts::setView(UExtCustomView* view, IController* controller)
{
    m_view = view;
    if (controller == m_controller)
        return;
    if (controller)
        controller->retain();
    IController* old = m_controller;
    m_controller = controller;
    if (old)
        old->releaseController();
}

UCustomViewSettings* UCustomViewLayouts::createSettings(const char* name)
{
    UIWizard* wizard = UIWizard::instance();
    CmObject* made = wizard ? wizard->createCustomViewSettings(name) : nullptr;
    auto* settings = castTo<UCustomViewSettings>(made);
    if (!settings && made)
        (void)made->releaseReference();
    if (settings)
        settings->setOwnerLayouts(this);
    return settings;
}

UCustomViewSettings* UCustomViewLayouts::createCurrentSettings()
{
    UCustomLayoutItem* chosen = nullptr;
    if (FAttributes* store = UCustomViewSettings::getSetupStore(); store && !m_name.empty())
        if (FAttributes* mine = store->getAttributes(m_name.c_str()))
            if (const char* stored = mine->getText("Layout"); stored && *stored)
                chosen = findLayout(stored);
    for (int32_t i = 0; !chosen && i < m_layouts.count(); ++i)
        if (static_cast<UCustomLayoutItem*>(m_layouts.at(i))->isDefault())
            chosen = static_cast<UCustomLayoutItem*>(m_layouts.at(i));
    if (!chosen)
        chosen = static_cast<UCustomLayoutItem*>(m_layouts.first());
    if (!chosen)
        return nullptr;
    UCustomViewSettings* settings = createSettings(chosen->getName().c_str());
    if (settings)
        reconnectProxies(settings);
    return settings;
}

void UCustomViewLayouts::switchLayout(UCustomLayoutItem* layout)
{
    if (!layout || !m_view)
        return;
    if (UCustomViewSettings* old = m_view->getSettings()) {
        if (old->getName() == layout->getName())
            return;
        old->saveSetup();
        old->resetState();
        old->attachView(nullptr, old->getDelegate(), nullptr);
        reconnectProxies(nullptr);
        m_view->replaceSettings(nullptr);
    }
    UCustomViewSettings* settings = createSettings(layout->getName().c_str());
    if (!settings) {
        m_view->invalidate();
        return;
    }
    settings->attachView(m_view, m_controller, nullptr);
    m_view->setCompositeFlag((settings->getFlags() & UCustomViewSettings::kNoViewFlag) == 0);
    m_view->replaceSettings(settings);
    reconnectProxies(settings);
    if (m_view->getWindow()) {
        settings->loadSetup();
        settings->rebuildView();
    } else {
        m_view->setPending();
    }
}

void UCustomViewLayouts::storeCurrentLayout()
{
    FAttributes* store = UCustomViewSettings::getSetupStore();
    if (!store || m_name.empty())
        return;
    UCustomViewSettings* settings = m_view ? m_view->getSettings() : nullptr;
    FAttributes* mine = store->getAttributes(m_name.c_str());
    if (!mine) {
        (void)store->setObject(m_name.c_str(), Orvantide::IPtr<FAttributes>::adopt(new FAttributes));
        mine = store->getAttributes(m_name.c_str());
    }
    if (mine)
        (void)mine->setText("Layout", settings ? settings->getName().c_str() : "");
}

UMenu* UCustomViewLayouts::buildLayoutMenu()
{
    auto* menu = new UMenu(translateText("Layout"), 1024);
    const UCustomViewSettings* current = m_view ? m_view->getSettings() : nullptr;
    for (int32_t i = 0; i < m_layouts.count(); ++i) {
        auto* layout = static_cast<UCustomLayoutItem*>(m_layouts.at(i));
        UCommandMenuItem* entry = menu->addNewItem(layout->getTitle().c_str(), i, this);
        if (entry && current && current->getName() == layout->getName())
            entry->setChecked(true);
    }
    return menu;
}

bool UCustomViewLayouts::anyLayoutHasItem(const char* itemName)
{
    for (int32_t i = 0; i < m_layouts.count(); ++i) {
        auto* layout = static_cast<UCustomLayoutItem*>(m_layouts.at(i));
        UIWizard* wizard = UIWizard::instance();
        auto made = Orvantide::IPtr<CmObject>::adopt(wizard ? wizard->createCustomViewSettings(layout->getName().c_str())
                                                            : nullptr);
        auto* settings = castTo<UCustomViewSettings>(made.get());
        if (settings && settings->findItem(itemName))
            return true;
    }
    return false;
}

void UCustomViewLayouts::connectVisibilityProxy(UValueProxy& proxy, const char* name, UCustomViewSettings* settings)
{
    auto* ext = castTo<UExtCustomViewSettings>(settings);
    const size_t prefix = std::strlen(UExtCustomViewSettings::kVisiblePrefix);
    auto* item = ext && customviewlayouts_detail::hasVisiblePrefix(name)
                     ? castTo<UExtCustomSettingsItem>(ext->findItem(name + prefix))
                     : nullptr;
    proxy.setProxiedValue(item ? ext->connectVisibilityValue(*item) : nullptr);
}

void UCustomViewLayouts::reconnectProxies(UCustomViewSettings* settings)
{
    for (int32_t i = 0; i < m_values.countValues(); ++i)
        if (auto* proxy = castTo<UValueProxy>(m_values.getValueAt(i)))
            connectVisibilityProxy(*proxy, m_values.getNameAt(i), settings);
}

int32_t UCustomViewLayouts::notify(FMessage& message)
{
    if (!message.hasName("MenuSelect"))
        return 0;
    if (message.hasArg("Tag"))
        switchLayout(castTo<UCustomLayoutItem>(m_layouts.at(static_cast<int32_t>(message.getInt64Arg("Tag")))));
    return 1;
}

UValue* UCustomViewLayouts::findValue(const char* name)
{
    if (UValue* value = m_values.findValue(name))
        return value;
    if (!customviewlayouts_detail::hasVisiblePrefix(name) ||
        !anyLayoutHasItem(name + std::strlen(UExtCustomViewSettings::kVisiblePrefix)))
        return nullptr;
    auto* proxy = new UValueProxy;
    (void)m_values.addNamedValue(proxy, name);
    if (m_view && m_view->getSettings())
        connectVisibilityProxy(*proxy, name, m_view->getSettings());
    return proxy;
}

UExtCustomView::UExtCustomView(UCustomViewLayouts* layouts, IController* controller, const URect& frame)
    : UCustomView(layouts ? layouts->createCurrentSettings() : nullptr, controller, frame), m_layouts(layouts)
{
    if (m_layouts)
        m_layouts->setView(this, controller);
}

UExtCustomView::~UExtCustomView()
{
    if (!m_layouts)
        return;
    m_layouts->storeCurrentLayout();
    m_layouts->setView(nullptr, nullptr);
    (void)m_layouts->releaseReference();
}

int32_t UExtCustomView::notify(FMessage& message)
{
    if (!m_layouts || !message.hasName("ContextMenu"))
        return UCustomView::notify(message);
    auto* contextMenu = castTo<UContextMenu>(message.getObjectArg("ContextMenu"));
    if (!contextMenu || !contextMenu->getMenu())
        return UCustomView::notify(message);
    UMenu* menu = m_layouts->buildLayoutMenu();
    if (!contextMenu->getMenu()->addItem(menu))
        (void)menu->releaseReference();
    (void)UCustomView::notify(message);
    return 2;
}
