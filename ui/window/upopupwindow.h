#pragma once

#include <cstdint>

#include "ui/window/uwindow.h"

// A borderless pop-up window owned by the frame window, filed in the desktop's popup plane.
// Least form: modal runs, closing on deactivation and time-outs come with the pop-up windows'
// own work. UI thread.
class UPopupWindow : public UWindow {
    CM_DECLARE_CLASS(UPopupWindow, UWindow)
public:
    UPopupWindow() = default;
    // The frame is in screen coordinates.
    UPopupWindow(const platform::Rect& frame, uint32_t style, const char* title = nullptr);
    ~UPopupWindow() override;
    UPopupWindow(const UPopupWindow&) = delete;
    UPopupWindow& operator=(const UPopupWindow&) = delete;
};
