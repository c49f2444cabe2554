#pragma once

#include <cstdint>

#include "foundation/object/cmobject.h"
#include "platform/events.h"
#include "ui/view/ukey.h"

class UMenuBar;
class UView;

// The least top-level window the window system keeps in the desktop's planes: its native window,
// its owner, the keys routed to it and the question whether it may close. The native-window work
// completes this class. UI thread.
class UWindow : public CmObject {
    CM_DECLARE_CLASS(UWindow, CmObject)
public:
    UWindow() = default;
    ~UWindow() override;

    platform::WindowId nativeWindow() const { return m_native; }
    void setNativeWindow(platform::WindowId window) { m_native = window; }
    // The window this one belongs to (a dialog's frame, a popup's window); null for none.
    UWindow* owner() const { return m_owner; }
    void setOwner(UWindow* owner) { m_owner = owner; }
    // True for this window and for windows owned by it, directly or further down.
    bool isSelfOrOwnerOf(const UWindow* window) const;

    virtual bool keyDown(const UKey& key) { (void)key; return false; }
    virtual bool keyUp(const UKey& key) { (void)key; return false; }
    // Tab, Left and Right move the focus between the window's views; true when the key did.
    virtual bool navigateFocus(const UKey& key) { (void)key; return false; }
    // The deepest view at a point of the client area; null for none.
    virtual UView* viewAt(platform::Point point) const { (void)point; return nullptr; }
    // A window's own menu bar (document windows may have one); null for none.
    virtual UMenuBar* menuBar() const { return nullptr; }

    // Events that reach the window after routing (paint, mouse, keys nobody took).
    virtual void handleEvent(const platform::DisplayEvent& event) { (void)event; }
    // Asked before closing; false keeps the window open.
    virtual bool canClose() { return true; }
    // Closes the window: it leaves the desktop. Answers false when it refused.
    virtual bool close();

    virtual void setActive(bool active) { m_active = active; }
    bool isActive() const { return m_active; }

private:
    platform::WindowId m_native = 0;
    UWindow* m_owner = nullptr;
    bool m_active = false;
};
