#pragma once

#include <cstdint>

#include "ui/window/uwindow.h"

// A dialog window: in start mode 0 a window of the frame's document area, otherwise a dialog
// window owned by the frame; filed with the document windows. Least form: modal runs, default,
// OK and Cancel buttons and templates come with the dialogs' own work. UI thread.
class UDialog : public UWindow {
    CM_DECLARE_CLASS(UDialog, UWindow)
public:
    UDialog() = default;
    UDialog(const platform::Rect& frame, uint32_t style, const char* title = nullptr);
    ~UDialog() override;
    UDialog(const UDialog&) = delete;
    UDialog& operator=(const UDialog&) = delete;

private:
    bool createNativeWindow();
};
