#pragma once

#include <cstdint>

#include "ui/draw/uphysicaldrawdevice.h"

class UDesktop;
class UWindow;

// The drawing device through which a whole window is drawn: it draws into the window's back
// buffer, or into pixels the caller gives it. The desktop's screen draws nothing: painting across
// the whole display would paint over other programs, so screen-wide feedback uses the overlay.
// A screen that took a window's buffer itself counts as holding one until it goes. UI thread.
class UScreen : public UPhysicalDrawDevice {
    CM_DECLARE_CLASS(UScreen, UPhysicalDrawDevice)
public:
    // Empty `pixels`: the window's own back buffer (counted); otherwise the caller's, not counted.
    explicit UScreen(UWindow& window, platform::PixelView pixels = {});
    explicit UScreen(UDesktop& desktop);
    UScreen(const UScreen& other);
    ~UScreen() override;
    UScreen& operator=(const UScreen&) = delete;

    bool ownsContext() const { return m_ownsContext; }
    bool isDesktopScreen() const { return m_desktop != nullptr; }
    UWindow* window() const { return m_window; }
    // Screens that hold a buffer they took themselves.
    static int32_t ownedContexts() { return s_ownedContexts; }

private:
    static platform::PixelView windowPixels(UWindow& window);

    UWindow* m_window = nullptr;
    UDesktop* m_desktop = nullptr;
    bool m_ownsContext = false;
    static inline int32_t s_ownedContexts = 0;
};
