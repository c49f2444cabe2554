#include "ui/control/ucontrolsupport.h"

#include "ui/control/ucontrol.h"
#include "ui/draw/uphysicaldrawdevice.h"
#include "ui/view/uview.h"

int32_t measureControlText(const UFont& font, std::string_view text)
{
    if (text.empty())
        return 0;
    platform::FontDescription spec;
    if (font.getFaceName())
        spec = font.createFont();
    return UFontEngine::standard().measure(spec, text);
}

bool trackControlPress(UView& view, const Orvantide::Point& click,
                       const std::function<void(bool inside)>& show)
{
    bool inside = view.containsPoint(click);
    show(inside);
    if (view.getMouseButtons() == 0)
        return inside;
    while (view.getMouseButtons() != 0) {
        Orvantide::Point mouse;
        const bool now = view.containsPoint(view.getMousePosition(mouse));
        if (now != inside) {
            inside = now;
            show(inside);
        }
        // A step that cannot go on (the program quits, no time can pass) ends the press where the
        // mouse is, rather than spinning.
        if (!UControl::trackingStep())
            break;
    }
    Orvantide::Point mouse;
    return view.containsPoint(view.getMousePosition(mouse));
}

void widenControlTo(UView& view, int32_t wanted)
{
    const URect& frame = view.getFrame();
    if (frame.getWidth() >= wanted)
        return;
    URect fitted = frame;
    const uint32_t sides = view.getAutosizeFlags() & (UView::kAttachLeft | UView::kAttachRight);
    if (sides == UView::kAttachLeft) {
        fitted.right = fitted.left + wanted;
    } else if (sides == UView::kAttachRight) {
        fitted.left = fitted.right - wanted;
    } else {
        fitted.left = (frame.left + frame.right - wanted) / 2;
        fitted.right = fitted.left + wanted;
    }
    if (UView* parent = view.getParent())
        (void)parent->setSubviewFrame(&view, fitted, view.isShown());
    else
        (void)view.setFrame(fitted, false);
}
