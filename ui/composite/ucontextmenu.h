#pragma once

#include <cstdint>
#include <vector>

#include "foundation/object/cmobject.h"
#include "ui/menu/umenu.h"

class UView;

// A context menu built per click: the view and then each ancestor are asked ("ContextMenu") to add
// items; a separator stands between the items of two views. Action items carry the index of their
// action as tag and come back to the view as "Interpret" with the action. UI thread.
class UContextMenu : public CmObject {
    CM_DECLARE_CLASS(UContextMenu, CmObject)
public:
    static constexpr uint32_t kDoubleByteMenu = 1024;

    // Menu flag 1024 when the user-interface language is a double-byte one.
    UContextMenu(const char* title, UView* view);
    UContextMenu(const UContextMenu& other);
    ~UContextMenu() override;

    UMenu* getMenu() const { return m_menu; }
    UView* getView() const { return m_view; }
    int32_t getItemCount() const { return m_menu ? m_menu->countItems() : 0; }

    // The title defaults to the command's name.
    UMenuItem* addCommandItem(const char* category, const char* command, const char* title = nullptr);
    UCommandMenuItem* addNewItem(const char* title, int32_t tag, CmObject* target, UBitmap* icon = nullptr,
                                 uint32_t flags = 0);
    // Nothing without a title.
    UCommandMenuItem* insertNewItem(int32_t index, const char* title, int32_t tag, CmObject* target,
                                    UBitmap* icon = nullptr, uint32_t flags = 0);
    // Adopts the caller's reference.
    UMenuItem* addItem(UMenuItem* item);
    UMenuItem* insertItem(UMenuItem* item, int32_t index);
    // Appends the other context menu's menu (with a reference of its own).
    bool addSubMenu(UContextMenu* other);
    // An item tagged with the action's index, aimed at this context menu; the action is retained.
    UCommandMenuItem* addActionItem(CmObject* action, const char* title, UBitmap* icon = nullptr, uint32_t flags = 0);
    int32_t countActions() const { return static_cast<int32_t>(m_actions.size()); }

    // Asks the views, then shows the menu at the mouse or at the view's origin. False when nothing
    // was shown (no items, or a view answered -1).
    bool popup(UView* view, bool atMouse);

    // "MenuSelect" of an action item: "Interpret" with the action to the view, answering its answer.
    int32_t notify(FMessage& message) override;

private:
    UMenu* m_menu = nullptr;              // owned
    UView* m_view = nullptr;              // the view it was made for; not held
    std::vector<CmObject*> m_actions;     // held; index = tag
};
