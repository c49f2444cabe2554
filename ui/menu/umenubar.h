#pragma once

#include <cstdint>
#include <vector>

#include "foundation/object/cmobject.h"
#include "ui/view/ukey.h"

class UMenu;

// The least menu bar: its menus (held), their shortcuts, and the update the window system runs after
// a message when one was queued. The menus issue completes this class. UI thread.
class UMenuBar : public CmObject {
    CM_DECLARE_CLASS(UMenuBar, CmObject)
public:
    UMenuBar() = default;
    ~UMenuBar() override;

    // Takes over the caller's reference.
    void addMenu(UMenu* menu);
    int32_t countMenus() const { return static_cast<int32_t>(m_menus.size()); }
    UMenu* menuAt(int32_t index) const;

    // The item whose shortcut the key is gets "MenuSelect" with its tag at its target; true when one did.
    bool handleShortcut(const UKey& key);

    // Set by UController::queueMenuBarUpdate, cleared by update.
    bool isUpdateQueued() const { return m_updateQueued; }
    void setUpdateQueued(bool queued) { m_updateQueued = queued; }
    // Brings the items up to date (enabled, checked) and clears the queued flag.
    virtual void update();
    int32_t updateCount() const { return m_updates; }

private:
    std::vector<UMenu*> m_menus;
    bool m_updateQueued = false;
    int32_t m_updates = 0;
};
