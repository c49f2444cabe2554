#pragma once

#include <cstdint>

#include "foundation/graphics/urect.h"
#include "ui/control/ucontrol.h"

class UValue;

// The base of controls that host a view of their own in place of a control drawn by this class:
// the hosted view covers the control (0, 0, width, height), draws itself, takes the keys while the
// control has the keyboard focus, and follows the control's title and enabled state. It is shown
// only while some part of the control is visible through its ancestors. Without a hosted view the
// control behaves as a plain UControl, which is how the framework-drawn push button uses it.
//
// The hosted view is a subview, held by the view tree. A copy starts without one. UI thread.
class UDialogControl : public UControl {
    CM_DECLARE_CLASS(UDialogControl, UControl)
public:
    UDialogControl() = default;
    UDialogControl(const URect& frame, const char* title, UValue* value);
    UDialogControl(const UDialogControl& other);
    UDialogControl& operator=(const UDialogControl&) = delete;

    // Replaces the hosted view (null: none), taking over the caller's reference; the one before is
    // released. It is placed over the control and takes the control's title and enabled state.
    void setHostedView(UView* view);
    UView* hostedView() const { return m_hosted; }
    // Whether the keys now go to the hosted view.
    bool isHostedViewFocused() const { return m_hostedFocus; }

    // The hosted view is invalidated whole.
    bool invalidRect(const URect& rect) override;
    // The hosted view takes the keys, unless the value is disabled.
    void focusGained() override;
    void focusLost() override;
    bool keyDown(const UKey& key) override;
    bool keyUp(const UKey& key) override;
    void setTitle(const char* title) override;
    void setEnabled(bool enabled) override;
    // Places the hosted view and shows it only while part of the control is visible.
    void windowMoved() override;
    // Places the hosted view when the bounds changed; the visibility follows in any case.
    void resizeSubviews(const URect& oldBounds) override;
    void removed(UView* from) override;
    void subtreeLeaving(UView* subtree) override;

    // Walks up to the first view that makes its controller the window's focus controller (a base
    // view carrying one that takes the focus on clicks). False when none does.
    bool takeControllerFocus();

private:
    void placeHostedView();
    void updateHostedVisibility();

    UView* m_hosted = nullptr;   // a subview
    bool m_hostedFocus = false;
};
