#pragma once

#include <cstdint>

#include "foundation/graphics/urect.h"
#include "foundation/value/icontroller.h"
#include "ui/window/upopupwindow.h"

class UControl;
class USlider;

// A pop-up window holding one slider bound to another control's value: sliders with the popup
// style, knobs and value boxes open it under the mouse, and the user drags on without letting the
// button go. The content comes from the skin's "PopupSliderVertical" or "PopupSliderHorizontal"
// template (with a slider named "popupSlider"), else from the built-in layout. At most one is
// open. UI thread only.
class UPopupSlider : public UPopupWindow, public IController {
    CM_DECLARE_CLASS(UPopupSlider, UPopupWindow)
public:
    // Orientation flags: 0x1 vertical (else horizontal). The value is retained.
    UPopupSlider(UValue* value, int32_t orientation);
    ~UPopupSlider() override;

    USlider* getSlider() const { return m_slider; }
    UValue* getValue() const { return m_value; }
    // Where the pointer was before the pop-up moved it; it goes back there when the pop-up ends.
    Orvantide::Point savedMousePosition() const { return m_savedMouse; }

    // Opens a pop-up slider at a screen point (orientation 1 vertical, 8 horizontal), runs the
    // drag on its slider until the button is let go, and closes it. The control (may be null)
    // loses the focus afterwards.
    static void openPopupSlider(UControl* control, const Orvantide::Point& screen, UValue* value, int32_t orientation);

    // Makes the slider of the built-in layout instead of the default USlider (null: the default).
    using CreateSliderHook = USlider* (*)(const URect& rect, UValue* value, uint32_t flags);
    static void setCreateSliderHook(CreateSliderHook hook) { s_createSlider = hook; }
    // Routes the popup style's clicks of USlider here.
    static void installHooks();

    // --- IController
    using CmObject::destroyAndDelete;
    void destroyAndDelete() override { releaseReference(); }
    UValue* findValue(const char* name) override;
    void viewCreated(UView* view, UIDescriptionNode* description) override;
    // A change notice of a value with tag 1 ends the pop-up (its dependents hear change 2).
    void update(CmObject* sender, int32_t message) override;

private:
    void buildContent(int32_t orientation);

    static inline CreateSliderHook s_createSlider = nullptr;
    USlider* m_slider = nullptr;   // a view of the window
    UValue* m_value = nullptr;     // retained
    Orvantide::Point m_savedMouse{};
    bool m_mouseSaved = false;
};
