#pragma once

#include <cstdint>

#include "foundation/component/ipluginfactory.h"
#include "foundation/object/funknown.h"

// The interfaces through which a studio device that comes as a component talks to the program.
// Components of the device category implement them; the program's PPluginDevice calls them.
// Results: kResultOk (0) for success, anything else a failure.
namespace Orvantide {

class IAttributes;
class IDependent;

// The device interface every device component answers.
class IStudioDevicePlugin : public FUnknown {
public:
    // The text of the device's folder in the device setup (untranslated); may be null.
    virtual const char* getSetupText() = 0;
    virtual tresult restart() = 0;
    // The device's name in the studio, told on activation.
    virtual tresult setName(const char* name) = 0;
    // The studio is about to store its setup; name is the device's.
    virtual tresult applyDriverSettings(const char* name) = 0;
    // A view for the device setup, or a failure. The component tells the view of its changes
    // through updateHandler (which it may keep while the view lives). On success *view holds one
    // reference for the caller.
    virtual tresult createSetupView(IDependent* updateHandler, FUnknown** view) = 0;
    // The device's icon in the setup tree (one reference for the caller), or null.
    virtual tresult getIcon(FUnknown** icon) = 0;
    // True when the component shows no panel of its own.
    virtual bool hasNoPanel() = 0;
    // The editor window with one reference for the caller, or null.
    virtual FUnknown* createEditor() = 0;
    // A project switch begins (enable) and ends (enableLater).
    virtual tresult enable(int32_t state) = 0;
    virtual tresult enableLater(int32_t state) = 0;

    static constexpr TUID iid = WS_IID_BYTES(0x6A1D0C54u, 0x93E2475Bu, 0xA0C3D1F2u, 0x4B7E8812u);
};

// Optional: a component that must start and stop with its device.
class IStudioDeviceActivation : public FUnknown {
public:
    // hostId: the program's identity (PPluginDevice::kHostId).
    virtual tresult initialize(const TUID hostId) = 0;
    virtual tresult terminate() = 0;

    static constexpr TUID iid = WS_IID_BYTES(0x1F8B3A27u, 0x5C4D4E91u, 0x8E2A7B03u, 0xD96C15A4u);
};

// Optional: a component whose settings travel with projects.
class IStudioDevicePersistence : public FUnknown {
public:
    virtual tresult store(IAttributes* attributes) = 0;
    virtual tresult restore(IAttributes* attributes) = 0;

    static constexpr TUID iid = WS_IID_BYTES(0xB4E07C19u, 0x2A6F4D38u, 0x9C51E6A0u, 0x7F3D2B84u);
};

} // namespace Orvantide
