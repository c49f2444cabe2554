#pragma once

#include "ui/view/uview.h"

class UController;

// The window system as the views see it: windows are the roots whose class is-a "UWindow", the focus
// view and the buttons are the controller's, and invalid areas go to the native window. Installed
// by the controller for its lifetime. UI thread.
class UWindowViewHost : public UViewHost {
public:
    explicit UWindowViewHost(UController& controller) : m_controller(controller) {}

    // Makes a host over the controller the views' host (null: none).
    static void install(UController* controller);

    bool isWindow(const UView* root) const override;
    bool isWindowOpen(const UView* window) const override;
    UView* focusView() const override;
    void setFocusView(UView* view) override;
    uint32_t lastButtons() const override;
    bool invalidateWindow(UView* window, const Orvantide::Rect& rect) override;
    // The display keeps no way to take an area out of a pending repaint: answers false.
    bool validateWindow(UView* window, const Orvantide::Rect& rect) override;
    bool paintWindow(UView* window) override;
    platform::Surface* windowBuffer(UView* window) override;
    void presentWindow(UView* window, const Orvantide::Rect& area) override;
    void presentWindowScrolled(UView* window, const Orvantide::Rect& area, int32_t dx, int32_t dy) override;
    // Start mode 0 keeps document windows and dialogs inside the frame: they count from the
    // document area; every other window from its own native client area.
    bool windowScreenOrigin(const UView* window, Orvantide::Point& origin) const override;
    uint32_t mouseButtons() const override { return lastButtons(); }
    Orvantide::Point mousePosition() const override;
    void setCursor(UView* view, UCursor* cursor) override;
    void setIdleView(UView* view, bool on) override;
    // Every window's tool tips drop the view's tool.
    void forgetTooltip(UView* view) override;
    uint32_t modifiers() const override;
    // One waiting message (paints and timers among them) after the idle step; false when the
    // program quits, or when nothing waited and the clock stood still (a test's manual clock).
    bool trackingStep() override;
    int64_t ticks() const override;
    bool isDoubleClick() override;
    void setBusy(bool busy) override;

private:
    UController& m_controller;
};
