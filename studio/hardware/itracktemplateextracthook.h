#pragma once

#include "foundation/component/ipluginfactory.h"
#include "foundation/object/funknown.h"

// Lets a channel or an instrument slot take part of a track template: the presets layer answers it
// (one new hook per request, through the host class of this identifier) and shows the templates
// that hold the named attribute set; the chosen set is restored into the target. Texts are the
// program's 8-bit text. Slot order is the contract with components; never reorder.
namespace Orvantide {

class ITrackTemplateExtractHook : public FUnknown {
public:
    virtual void setAttributeName(const char* text) = 0;
    virtual void setFilterAttribute(const char* text) = 0;
    virtual void setTitle(const char* text) = 0;
    virtual void setMediaType(const char* text) = 0;
    // The target answers its attributes (a CmObject); the result: the selection was taken.
    virtual tresult selectInto(FUnknown* target) = 0;

    static constexpr TUID iid = WS_IID_BYTES(0x88D204CEu, 0x51414A05u, 0xBDA636F6u, 0xF0AE454Fu);
};

} // namespace Orvantide
