#pragma once

#include "foundation/component/ipluginfactory.h"
#include "foundation/object/funknown.h"

namespace Orvantide {

// A plug-in's controller: its parameter objects by name. Results: 0 success, other values failure.
class IPlugController : public FUnknown {
public:
    // The parameter (no reference added), or 1 and null.
    virtual tresult getParameter(const char* name, FUnknown** parameter) = 0;
    // Announces a change.
    virtual tresult changed(int32_t first, int32_t second) = 0;

    static constexpr TUID iid = WS_IID_BYTES(0x0466B781u, 0xA08611D5u, 0xBECC00A0u, 0xC9A636BCu);

protected:
    ~IPlugController() = default;
};

// Named yes/no conditions of a plug-in's descriptions.
class IPlugCondition : public FUnknown {
public:
    // 0 means true.
    virtual tresult check(const char* condition) = 0;

    static constexpr TUID iid = WS_IID_BYTES(0x4C9BD1A4u, 0x68FB4D77u, 0x8DEDCCF9u, 0x4F01415Du);

protected:
    ~IPlugCondition() = default;
};

// Further controllers of a plug-in by name.
class IPlugSubControllers : public FUnknown {
public:
    // The controller object (one reference for the caller), or a failure.
    virtual tresult getSubController(const char* name, FUnknown** controller) = 0;

    static constexpr TUID iid = WS_IID_BYTES(0xE9E38A1Du, 0xBFA84FBFu, 0xA35B5F00u, 0x907B66E1u);

protected:
    ~IPlugSubControllers() = default;
};

} // namespace Orvantide
