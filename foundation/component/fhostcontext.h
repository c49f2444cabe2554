#pragma once

#include <cstdint>

#include "foundation/component/ipluginfactory.h"
#include "foundation/object/funknown.h"

// The host-application interfaces the program offers plug-ins and components. Texts are 8-bit,
// zero-terminated. Results: kResultOk, kResultFalse, kResultFailed, kInvalidArgument. The slot order
// is part of what modules are built against.
namespace Orvantide {

class IHostApplication : public FUnknown {
public:
    // Never null; empty when the application has none.
    virtual const char* getApplicationName() = 0;
    virtual const char* getVersionText() = 0;
    virtual const char* getBuildText() = 0;
    // At most size - 1 bytes and a zero into the buffer; kInvalidArgument (and an empty text when
    // size allows) when the folder does not fit. A null buffer is ignored.
    virtual tresult getApplicationFolder(char* buffer, uint32_t size) = 0;
    // The frame window's native handle in the MDI start mode, else 0.
    virtual tresult getFrameWindow(uint64_t* window) = 0;
    // The current user-interface language's name, as getApplicationFolder writes.
    virtual tresult getLanguage(char* buffer, uint32_t size) = 0;
    // kInvalidArgument for a null text or out, or size 0; an empty out when the translation does not
    // fit.
    virtual tresult translate(const char* text, char* out, uint32_t size) = 0;
    virtual tresult command(const char* category, const char* name, bool execute) = 0;
    virtual tresult openDocument(const char* path, const char* projectFolder) = 0;
    // kResultFalse: the application keeps no such path.
    virtual tresult getStoredPath(char* buffer, uint32_t size) = 0;

    static constexpr TUID iid = WS_IID_BYTES(0xCC0B7716u, 0x362B4EE5u, 0x89EE5F41u, 0x5458463Fu);
    // The older form, answered with the same table.
    static constexpr TUID obsoleteIid = WS_IID_BYTES(0x14129EE3u, 0x811948A8u, 0x83C6B4BAu, 0x6FBAE976u);
};

class IHostApplication2 : public FUnknown {
public:
    // `path` and `projectFolder` are path objects (their CmObject an "FPath").
    virtual tresult openDocumentPath(FUnknown* path, FUnknown* projectFolder) = 0;

    static constexpr TUID iid = WS_IID_BYTES(0x43B13CC1u, 0x1B754432u, 0xA09CD952u, 0x7C1DD0ACu);
};

class ISplashDisplay : public FUnknown {
public:
    virtual tresult displayText(const char* text) = 0;

    static constexpr TUID iid = WS_IID_BYTES(0x5A104B3Au, 0x09D34D46u, 0xA3979A37u, 0x5775A157u);
};

// Items a plug-in adds to the program's menus, and takes away again by their tag.
class IHostMenuBar : public FUnknown {
public:
    virtual tresult insertItem(int32_t tag, const char* menuTitle, const char* itemTitle, int32_t separatorIndex,
                               const char* category, const char* commandName) = 0;
    virtual tresult removeItems(int32_t tag) = 0;

    static constexpr TUID iid = WS_IID_BYTES(0x231C02C4u, 0x81A04725u, 0x9C48705Du, 0x5EDC66B3u);
    // What the program's own menu bar answers; passed on to it.
    static constexpr TUID menuBarIid = WS_IID_BYTES(0xD176AC71u, 0x054647A3u, 0x85B4951Au, 0xC8F95AA8u);
};

// A list of interface pointers, one reference held per element.
class IHostList : public FUnknown {
public:
    virtual int32_t count() = 0;
    // No reference added; null out of range.
    virtual FUnknown* at(int32_t index) = 0;
    virtual void add(FUnknown* element) = 0;
    virtual void remove(FUnknown* element) = 0;

    static constexpr TUID iid = WS_IID_BYTES(0x8E8562D8u, 0x67F54576u, 0x817561CFu, 0xC2B134E3u);
};

class IObjectComparer : public FUnknown {
public:
    // 0 when both are the same object, else 1.
    virtual int32_t isSameObject(FUnknown* a, FUnknown* b) = 0;
    virtual tresult compareObjects(FUnknown* a, FUnknown* b, int32_t* result) = 0;

    static constexpr TUID iid = WS_IID_BYTES(0x0407EB04u, 0x37134E28u, 0x9A8234ABu, 0x4877B109u);
};

} // namespace Orvantide

// The program-wide host context: the object the plug-in host hands to plug-ins as their host
// application and the default context of service categories. A built-in object that answers only
// Orvantide::FUnknown serves until the window layer installs the program's host object.
class FHostContext {
public:
    // Never null; no reference added.
    static Orvantide::FUnknown* get();
    // Replaces the context (null restores the built-in one) and answers the previous one. The caller
    // keeps the object alive while it is installed. User-interface thread only.
    static Orvantide::FUnknown* set(Orvantide::FUnknown* context);
};
