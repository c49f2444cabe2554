#pragma once

#include <cstdint>

#include "foundation/component/ipluginfactory.h"

namespace Orvantide {

// The component registry as components see it (handed out by the host class registry).
class IComponentRegistry : public FUnknown {
public:
    virtual int32_t countClasses(const char* category) = 0;
    // Null when there is no such entry; the text belongs to the registry.
    virtual const char* getClassName(const char* category, int32_t index) = 0;
    // A raw instance of a module class with one reference, or null. Category "UID" looks the name
    // up as 32 hexadecimal digits of a class identifier.
    virtual FUnknown* createInstance(const char* category, const char* name) = 0;
    // Releases the caller's reference, and the module use of an instance made by createInstance.
    virtual uint32_t releaseInstance(FUnknown* instance) = 0;
    // Registers the classes of a factory that belongs to a module of the registry.
    virtual tresult registerFactoryClasses(FUnknown* factory, FUnknown* textProvider) = 0;

    static constexpr TUID iid = WS_IID_BYTES(0x7EA3DDA1u, 0x07904977u, 0x97A48588u, 0xC1B71185u);
};

} // namespace Orvantide
