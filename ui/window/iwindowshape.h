#pragma once

#include "foundation/component/ipluginfactory.h"
#include "foundation/object/funknown.h"

class UWindow;

// The outline a window takes. A window holds one reference to its shape, applies it when it is
// set and tells it after every size change. UI thread.
class IWindowShape : public Orvantide::FUnknown {
public:
    // Makes the window's outline this shape.
    virtual void applyToWindow(UWindow* window) = 0;
    // The window's size changed.
    virtual void windowResized(UWindow* window) = 0;

    static constexpr Orvantide::TUID iid = WS_IID_BYTES(0x5B0E61D4u, 0x2F8A4C37u, 0x9E13A7C2u, 0x44D85B19u);
};
