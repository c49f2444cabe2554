#pragma once

#include "foundation/component/ipluginfactory.h"
#include "foundation/object/funknown.h"

namespace Orvantide {

// Skins and templates for components: load a skin, show or open a template with the component's
// own controller, make a template's view, hand out skin bitmaps, wrap a component's editor view.
// Results: kResultOk, kResultFalse, kInvalidArgument. UI thread.
class IUIDescriptionService : public FUnknown {
public:
    // An FNPath object (reached through the CmObject identifier); anything else: kInvalidArgument.
    virtual tresult loadSkinFromPath(FUnknown* path) = 0;
    // A description stored as a data resource of the module (null: the program's own).
    virtual tresult loadSkinFromResource(const void* module, const char* resourceName) = 0;
    // A resource archive holding "skin.xml", stored as a data resource of the module.
    virtual tresult loadSkinPackageFromResource(const void* module, const char* resourceName) = 0;
    // Merged into the current description; always kResultOk.
    virtual tresult loadDescriptionText(const char* text) = 0;
    // Runs the template as a modal dialog with the controller object (an IPlugController).
    virtual tresult showTemplateDialog(const char* templateName, FUnknown* controller) = 0;
    // Builds the template in its own document window (first) or floating panel (second); the window's
    // interface goes to `window` (one reference).
    virtual tresult openTemplateWindow(const char* templateName, FUnknown* controller, FUnknown** window) = 0;
    virtual tresult openTemplatePanel(const char* templateName, FUnknown* controller, FUnknown** window) = 0;
    // The template's base view (one reference) or null.
    virtual tresult createTemplateView(const char* templateName, FUnknown* controller, FUnknown** view) = 0;
    // The current skin's bitmap of that name (no reference added).
    virtual tresult getSkinBitmap(const char* name, FUnknown** bitmap) = 0;
    // Asks the factory for the object and, when it is a view, wraps it for a plug-in host: the older
    // wrapper first, then the current one.
    virtual tresult createPlugViewObsolete(IPluginFactory* factory, const TUID classId, const TUID interfaceId,
                                           FUnknown** view) = 0;
    virtual tresult createPlugView(IPluginFactory* factory, const TUID classId, const TUID interfaceId,
                                   FUnknown** view) = 0;

    // Our own: only the parts of the program that use it need to agree.
    static constexpr TUID iid = WS_IID_BYTES(0xED1EB94Fu, 0x45F543A4u, 0xA0A7967Du, 0x4F8D43D1u);
    // The description service's three host-class identifiers; each is also accepted as iid.
    static constexpr TUID classId1 = WS_IID_BYTES(0x31554188u, 0x3023454Au, 0xA3CCDDFAu, 0xEB024D1Bu);
    static constexpr TUID classId2 = WS_IID_BYTES(0xE31B24EBu, 0x95854378u, 0xA66D1827u, 0x83280BB5u);
    static constexpr TUID classId3 = WS_IID_BYTES(0x1CE35326u, 0xB01C4525u, 0x8C65338Au, 0xC7C39C52u);

protected:
    ~IUIDescriptionService() = default;
};

// Told when a window a listener registered with is closed.
class ICloseWindowNotification : public FUnknown {
public:
    // The window's object (reached through the CmObject identifier).
    virtual void windowClosed(FUnknown* window) = 0;

    // Our own.
    static constexpr TUID iid = WS_IID_BYTES(0x931980B6u, 0x1C47FC13u, 0xB9B5E4A5u, 0x04DC0B5Au);

protected:
    ~ICloseWindowNotification() = default;
};

} // namespace Orvantide
