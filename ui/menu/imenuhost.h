#pragma once

#include "platform/display.h"

// What menus need of the window system, which lies above them: the display, the frame window that
// owns their pop-ups, and repainting the frame while a menu tracks. The window system's controller
// installs itself for its lifetime; without a host no menu opens. User-interface thread.
class IMenuHost {
public:
    virtual platform::Display& display() = 0;
    virtual platform::WindowId getFrameWindow() const = 0;
    virtual void paintFrame() = 0;

    static IMenuHost* installed() { return s_installed; }
    // Null uninstalls; the caller keeps the host alive while installed.
    static void install(IMenuHost* host) { s_installed = host; }

protected:
    ~IMenuHost() = default;

private:
    static inline IMenuHost* s_installed = nullptr;
};

class UMenu;
class UMenuItem;

// The menu bar holding top-level items; it belongs to the frame window, above the menus.
class IMenuBarParent {
public:
    virtual void showMenu(UMenu* menu, bool show) = 0;
    virtual bool updateItem(UMenuItem& item, int32_t code) = 0;

protected:
    ~IMenuBarParent() = default;
};
