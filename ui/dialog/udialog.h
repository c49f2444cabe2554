#pragma once

#include <cstdint>

#include "ui/window/uwindow.h"

class UScheme;

// A modeless dialog or tool window: in start mode 0 a window of the frame's document area,
// otherwise a dialog window owned by the frame; filed with the document windows. It runs no modal
// loop and leaves its owner enabled. While it lives, the program's temporary scheme is the dialog
// scheme so that the views built for it take the dialog look; the destructor puts back the scheme
// it found. UI thread.
class UDialog : public UWindow {
    CM_DECLARE_CLASS(UDialog, UWindow)
public:
    static constexpr uint32_t kFlagEveryDialog = 0x40000;

    // A window without native window.
    UDialog() = default;
    // The front document window loses its active state to the new dialog.
    UDialog(const platform::Rect& frame, uint32_t style, const char* title = nullptr);
    ~UDialog() override;
    UDialog(const UDialog&) = delete;
    UDialog& operator=(const UDialog&) = delete;

    UScheme& getScheme() const override;
    // Brought to the front of its plane and made the current window; its views keep their look
    // either way (nothing is passed on to them).
    void activated() override;
    void deactivated() override;

private:
    bool createNativeWindow();

    UScheme* m_savedScheme = nullptr;
    bool m_ownsSchemeSlot = false;
};
