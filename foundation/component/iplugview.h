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

    static constexpr TUID iid = WS_IID_BYTES(0x5BC32507u, 0xD06049EAu, 0xA6151B52u, 0x2B755B29u);
};

// The plug-in view interfaces of the older plug-in interface version, kept for plug-ins built
// against it. Slot order is part of that interface. Results: kResultOk (also true), kResultFalse.
class IPlugViewObsolete;

// The host side: a plug-in view asks it for another size.
class IPlugFrameObsolete : public FUnknown {
public:
    virtual tresult resizeView(IPlugViewObsolete* view, ViewRect* newSize) = 0;

    static constexpr TUID iid = WS_IID_BYTES(0x1F6C08A3u, 0x4B2E47D0u, 0x8C5A9E13u, 0x27D4B6F1u);
};

class IPlugViewObsolete : public FUnknown {
public:
    virtual tresult attached(void* parent) = 0;
    virtual tresult removed() = 0;
    virtual tresult idle() = 0;
    virtual tresult onWheel(float distance) = 0;
    // The three bytes of a key code: character, key index, modifiers.
    virtual tresult onKeyDown(char character, int32_t keyIndex, int32_t modifiers) = 0;
    virtual tresult onSize(ViewRect* newSize) = 0;

    static constexpr TUID iid = WS_IID_BYTES(0xAA3E50FFu, 0xB78840EEu, 0xADCD48E8u, 0x094CEDB7u);
};

class IPlugViewObsoleteExt : public IPlugViewObsolete {
public:
    virtual tresult onFocus(bool state) = 0;
    virtual tresult getSize(ViewRect* size) = 0;
    virtual tresult setFrame(IPlugFrameObsolete* frame) = 0;
    virtual tresult onKeyUp(char character, int32_t keyIndex, int32_t modifiers) = 0;

    static constexpr TUID iid = WS_IID_BYTES(0x0C47E2B9u, 0xD5A1468Eu, 0x9B62F07Au, 0x43E1C85Du);
};

} // namespace Orvantide
