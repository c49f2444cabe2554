#pragma once

#include <cstdint>

#include "ui/window/uwindow.h"

// A borderless top-level window over the whole primary monitor, for video and other full-screen
// presentations, filed in the desktop's full-screen plane. It has no owner and never grows beyond
// the primary monitor. Window flag 1 hides the pointer while it is over the window. UI thread.
class UFullScreenWindow : public UWindow {
    CM_DECLARE_CLASS(UFullScreenWindow, UWindow)
public:
    static constexpr uint32_t kHideCursor = 0x1;

    // The frame is the desktop's screen rectangle; the native window covers the primary monitor.
    // Shown tips are hidden, the front document window deactivated, and this window activated.
    explicit UFullScreenWindow(uint32_t windowFlags = 0);
    ~UFullScreenWindow() override;
    UFullScreenWindow(const UFullScreenWindow&) = delete;
    UFullScreenWindow& operator=(const UFullScreenWindow&) = delete;

    void handleEvent(const platform::DisplayEvent& event) override;
    bool hidesCursor() const { return m_cursorHidden; }

private:
    bool createNativeWindow();
    void hideCursor(bool hide);

    bool m_cursorHidden = false;
};
