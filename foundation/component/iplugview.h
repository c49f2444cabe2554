#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/component/ipluginfactory.h"
#include "foundation/object/funknown.h"
#include "platform/windowx11.h"

namespace Orvantide {

// A size as plug-in views pass it: left, top, right, bottom.
struct ViewRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    int32_t getWidth() const { return right - left; }
    int32_t getHeight() const { return bottom - top; }
};

// The platform type text of a native parent window on this system: an X11 window identifier.
inline constexpr const char* kPlatformTypeXWindow = platform::kNativeWindowType;

class IPlugView;

// A loaded picture as the bitmap loader describes it to a plug-in: 64-bit handle and pixel address,
// so that the record means the same to 64-bit modules. Fixed layout, little-endian.
struct HostBitmapInfo {
    int32_t width = 0;            // pixels
    int32_t height = 0;
    uint16_t bitsPerPixel = 0;
    uint16_t reserved1 = 0;
    uint32_t reserved2 = 0;
    uint64_t handle = 0;          // the native picture, 0 when none
    uint64_t pixels = 0;          // address of the pixel memory
    int32_t rowStride = 0;        // bytes
    uint32_t reserved3 = 0;
};
static_assert(sizeof(HostBitmapInfo) == 40, "HostBitmapInfo is part of the plug-in interface");
static_assert(offsetof(HostBitmapInfo, handle) == 16 && offsetof(HostBitmapInfo, pixels) == 24 &&
                  offsetof(HostBitmapInfo, rowStride) == 32,
              "HostBitmapInfo field offsets are part of the plug-in interface");

// What the host offers a plug-in view: a way to ask for another size.
class IPlugFrame : public FUnknown {
public:
    // kResultOk when done, kResultFalse when refused.
    virtual tresult requestViewResize(IPlugView* view, ViewRect* newSize) = 0;

    static constexpr TUID iid = WS_IID_BYTES(0x6B1E2A40u, 0x73C54F1Du, 0x9A0E3B27u, 0x5D84C611u);
};

// A plug-in's editor view, drawn into a native window the host gives it. The slot order is part
// of the interface plug-ins are built against. Results: kResultOk (true or done), kResultFalse,
// kResultFailed, kInvalidArgument.
class IPlugView : public FUnknown {
public:
    virtual tresult checkPlatformType(const char* type) = 0;
    virtual tresult attachToParent(void* parent, const char* type) = 0;
    virtual tresult detachFromParent() = 0;
    virtual tresult wheelTurned(float distance) = 0;
    virtual tresult keyPressed(char16_t character, int16_t keyCode, int16_t modifiers) = 0;
    virtual tresult keyReleased(char16_t character, int16_t keyCode, int16_t modifiers) = 0;
    virtual tresult getViewSize(ViewRect* size) = 0;
    virtual tresult viewSizeChanged(ViewRect* newSize) = 0;
    virtual tresult focusChanged(bool state) = 0;
    virtual tresult setHostFrame(IPlugFrame* frame) = 0;
    virtual tresult canResizeView() = 0;
    virtual tresult checkViewSize(ViewRect* size) = 0;

    static constexpr TUID iid = WS_IID_BYTES(0x3F9A51C2u, 0x0E7D4B68u, 0xA1C6D20Bu, 0x7E35F894u);
};

} // namespace Orvantide
