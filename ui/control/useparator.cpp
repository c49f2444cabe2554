#include "ui/control/useparator.h"

#include "foundation/object/cmclassinfo.h"
#include "ui/draw/udrawport.h"
#include "ui/view/uscheme.h"

CM_REGISTER_CLASS(USeparator, 0)

USeparator::USeparator(const URect& frame) : UView(frame, nullptr) {}

void USeparator::draw(UDrawPort& port, const platform::Rect& update)
{
    (void)update;
    const platform::Rect all{0, 0, getWidth(), getHeight()};
    if (all.isEmpty())
        return;
    getScheme().drawSeparator(port, all);
}

bool USeparator::setFrame(const URect& frame, bool redraw)
{
    const bool changed = frame.differs(getFrame());
    const bool done = UView::setFrame(frame, redraw);
    if (changed && redraw)
        invalidate();
    return done;
}
