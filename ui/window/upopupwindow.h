#pragma once

#include <cstdint>

#include "ui/window/uwindow.h"

// The framework's small top-level window for transient content (a choice list, a hint text, a
// pop-up slider): above every other window, no task-bar entry, owned by the frame and filed in the
// desktop's popup plane. It can run modally until it closes, closes itself when it loses the
// activation while it runs so, and can close itself after a time.
//
// Ownership: reference counted; whoever made it releases it. A window from showPopupText holds
// its own reference until it closes. UI thread only.
class UPopupWindow : public UWindow {
    CM_DECLARE_CLASS(UPopupWindow, UWindow)
public:
    // Constructor style bits.
    enum PopupStyle : uint32_t {
        kPopupSizable = 0x1,
        kPopupMaximizeBox = 0x4,
        kPopupMinimizeBox = 0x8,
        kPopupCaptionMenu = 0x30,
        kPopupCaption = 0x40,
        kPopupDialogFrame = 0x80,
    };
    // Pop-up state bits.
    static constexpr uint32_t kStateModalPopup = 0x400;
    static constexpr uint32_t kStateAutoClose = 0x800;

    UPopupWindow() = default;
    // The frame is the client rectangle in screen coordinates; an empty one becomes 50 × 50 at
    // (50, 50). Hidden until shown.
    UPopupWindow(const platform::Rect& frame, uint32_t style, const char* title = nullptr);
    ~UPopupWindow() override;
    UPopupWindow(const UPopupWindow&) = delete;
    UPopupWindow& operator=(const UPopupWindow&) = delete;

    uint32_t popupState() const { return m_popupState; }
    // Closes at once (a pop-up never refuses); the native window goes with it.
    void closeWindow();
    bool canClose() override { return true; }
    void performClose() override;
    // While running as modal pop-up, losing the activation closes the window.
    void deactivated() override;
    // "Idle" (with "CurrentTicks") reaches onIdle.
    int32_t notify(FMessage& message) override;
    // Closes once the auto-close time has passed.
    virtual void onIdle(int64_t now);
    // ms > 0: closes itself that many milliseconds from now (at the first idle step after);
    // ms <= 0: never by time.
    void setAutoClose(int32_t ms);
    // Marks the window as modal pop-up without a loop of its own: losing the activation closes it.
    void setModalPopup(bool flag);

    // The pop-up that runs modally now; null when none.
    static UPopupWindow* modalPopup() { return s_modalPopup; }
    // Runs the message loop until the window closes; mouse input for other windows is dropped and
    // hover tracking is off meanwhile.
    static void runModalPopup(UPopupWindow* window);
    // Shows a text centred on the work area, closing any other plain pop-up window first; closes
    // after ms (ms > 0) or when it loses the activation. The window holds its own reference: the
    // answer stays valid until it closes (retain it to keep it longer). Null without a window system.
    static UPopupWindow* showPopupText(const char* text, int32_t ms);
    // Closes every open window whose class is exactly that one.
    static void closePopupsNamed(const char* className);

private:
    void releaseSelf();

    static inline UPopupWindow* s_modalPopup = nullptr;
    int32_t m_autoCloseMs = 0;
    int64_t m_autoCloseStart = 0;
    uint32_t m_popupState = 0;
    bool m_idleRegistered = false;
    bool m_holdsSelf = false;
};
