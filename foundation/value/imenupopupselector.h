#pragma once

#include <cstdint>

#include "foundation/object/funknown.h"

namespace Orvantide {

// Offered by a value that brings its own chooser: option menus in list mode open it instead of
// their pop-up list. User-interface thread.
class IMenuPopupSelector : public FUnknown {
public:
    // Opens the chooser at a screen point; kResultOk when it opened.
    virtual tresult runPopup(int32_t x, int32_t y) = 0;

    // E6D7CD01 FD384476 9EEBF970 5C05E337, in the byte layout of FUID.
    static constexpr TUID iid = {0x01, 0xCD, 0xD7, 0xE6, 0x38, 0xFD, 0x76, 0x44,
                                 0x9E, 0xEB, 0xF9, 0x70, 0x5C, 0x05, 0xE3, 0x37};
};

} // namespace Orvantide
