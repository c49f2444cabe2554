#pragma once

#include <cstdint>

#include "platform/draw.h"
#include "platform/events.h"

class UWindow;

// The handler every kind of window hands its display events to first: it turns each event into
// the UWindow call that matches it. Kinds of window add their own handling around it. UI thread.
namespace UWindowMessages {

// -1 when the event was left to the kind of window, otherwise 0 or the event's answer.
int32_t handle(UWindow& window, const platform::DisplayEvent& event);

// Told of every mouse movement (0), press (1) and release (2) before the window's own handling, in
// the window's client coordinates; the control layer's UI event handlers install it.
using MouseReportHook = void (*)(UWindow& window, int32_t kind, platform::Point point);
void setMouseReportHook(MouseReportHook hook);

// A wheel delta in 120ths of a notch as whole notches, toward zero.
inline int32_t wheelDistance(int32_t delta) { return delta / 120; }
// Gives every view under the screen point "Wheel" with "Distance", deepest first, until one takes
// it; true when one did.
bool handleWheel(UWindow& window, platform::Point screen, int32_t delta);
// The same for a point in the window's client coordinates.
bool wheelAt(UWindow& window, platform::Point local, int32_t delta);

struct TrackingSize {
    platform::Size minimum;
    platform::Size maximum;
};
// The sizes the user may drag the window to, with its border added: a maximum beyond twice the
// desktop becomes the desktop. Nothing (zeros) when the window has no maximum width.
TrackingSize trackingSize(const platform::Rect& sizeLimits, platform::Size desktop, platform::Size border);

// The size grip's square in the bottom-right corner of the client bounds.
inline platform::Rect sizeGripRect(const platform::Rect& bounds, int32_t side)
{
    return {bounds.right() - side, bounds.bottom() - side, side, side};
}

} // namespace UWindowMessages
