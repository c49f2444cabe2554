#include "ui/composite/ucontextmenu.h"

#include "foundation/graphics/upoint.h"
#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/text/ulanguageinfo.h"
#include "ui/view/uview.h"
#include "ui/window/uwindow.h"

CM_CLASS_WITHOUT_RECORD(UContextMenu)

UContextMenu::UContextMenu(const char* title, UView* view)
    : m_menu(new UMenu(title, ULanguageInfo::isDoubleByteLanguage(ULanguageInfo::getLanguage()) ? kDoubleByteMenu : 0)),
      m_view(view)
{
}

UContextMenu::UContextMenu(const UContextMenu& other)
    : CmObject(other), m_menu(other.m_menu ? static_cast<UMenu*>(other.m_menu->clone()) : nullptr),
      m_view(other.m_view), m_actions(other.m_actions)
{
    for (CmObject* action : m_actions)
        action->addReference();
}

UContextMenu::~UContextMenu()
{
    if (m_menu)
        m_menu->releaseReference();
    for (CmObject* action : m_actions)
        action->releaseReference();
}

UMenuItem* UContextMenu::addCommandItem(const char* category, const char* command, const char* title)
{
    auto* item = m_menu->addCommandItem(category, command, title && *title ? title : command);
    if (item)
        item->setName(command);
    return item;
}

UCommandMenuItem* UContextMenu::addNewItem(const char* title, int32_t tag, CmObject* target, UBitmap* icon,
                                           uint32_t flags)
{
    return m_menu->addNewItem(title, tag, target, icon, flags);
}

UCommandMenuItem* UContextMenu::insertNewItem(int32_t index, const char* title, int32_t tag, CmObject* target,
                                              UBitmap* icon, uint32_t flags)
{
    if (!title)
        return nullptr;
    return m_menu->insertNewItem(index, title, tag, target, icon, flags);
}

UMenuItem* UContextMenu::addItem(UMenuItem* item)
{
    return m_menu->addItem(item);
}

UMenuItem* UContextMenu::insertItem(UMenuItem* item, int32_t index)
{
    return m_menu->insertItem(item, index);
}

bool UContextMenu::addSubMenu(UContextMenu* other)
{
    if (!other || !other->m_menu || other == this)
        return false;
    other->m_menu->addReference();
    if (m_menu->addItem(other->m_menu))
        return true;
    other->m_menu->releaseReference();
    return false;
}

UCommandMenuItem* UContextMenu::addActionItem(CmObject* action, const char* title, UBitmap* icon, uint32_t flags)
{
    if (!action)
        return nullptr;
    UCommandMenuItem* item = m_menu->addNewItem(title, countActions(), this, icon, flags);
    if (!item)
        return nullptr;
    action->addReference();
    m_actions.push_back(action);
    return item;
}

bool UContextMenu::popup(UView* view, bool atMouse)
{
    if (!m_menu)
        return false;
    Orvantide::Point anchor{0, 0};
    UView* window = m_view ? m_view->getWindow() : nullptr;
    if (atMouse) {
        if (UViewHost* host = UView::host()) {
            anchor = host->mousePosition();
        }
        if (window && window->isA(UWindow::kClassName)) {
            auto* w = static_cast<UWindow*>(window);
            if (!w->isActive())
                w->activate();
        }
    } else if (view) {
        (void)view->localToScreen(anchor);
    }
    if (view) {
        FMessage message("ContextMenu");
        message.setObjectArg("ContextMenu", this);
        // Views below this folder add their items to the menu itself.
        message.setObjectArg("Menu", m_menu);
        message.setObjectArg("BaseView", view);
        message.setObjectArg("Window", window);
        int32_t asked = 0;
        for (UView* v = view; v; v = v->getParent()) {
            if (getItemCount() != asked)
                (void)m_menu->addSeparator();
            asked = getItemCount();
            Orvantide::Point where = anchor;
            (void)v->screenToLocal(where);
            message.setOwnedObjectArg("Where", Orvantide::IPtr<CmObject>::adopt(new UPoint(where)));
            const int32_t answer = v->notify(message);
            if (answer == 1)
                break;
            if (answer == -1)
                return false;
        }
        m_menu->tidy();
    }
    if (m_menu->countItems() == 0)
        return false;
    (void)m_menu->popup({anchor.x, anchor.y}, -1, nullptr, UMenu::kNoTagToOpen);
    return true;
}

int32_t UContextMenu::notify(FMessage& message)
{
    if (message.hasName("MenuCanSelect"))
        return 1;
    if (!message.hasName("MenuSelect"))
        return 0;
    const int64_t tag = message.getInt64Arg("Tag");
    const auto index = static_cast<int16_t>(tag & 0xffff);
    if ((tag & 0x8000) || index >= countActions() || index < 0)
        return 0;
    if (!m_view)
        return 0;
    FMessage interpret("Interpret");
    interpret.setObjectArg("Action", m_actions[static_cast<size_t>(index)]);
    return m_view->notify(interpret);
}
