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
