#pragma once

#include <vector>

#include "foundation/component/iuidescriptionservice.h"
#include "foundation/object/cmobject.h"

class IController;
class UBaseView;
class UIWizard;
class UView;
class UWindow;

// Skins and templates for components, through the component interfaces: a component asks the host
// class registry for one of the three class identifiers and gets a new service. The service has its
// own view builder (made with it, current only while one of its operations runs) and keeps the
// windows it opened until they close or the service ends. UI thread.
class UIDescriptionService : public CmObject,
                             public Orvantide::IUIDescriptionService,
                             public Orvantide::ICloseWindowNotification {
    CM_DECLARE_CLASS(UIDescriptionService, CmObject)
public:
    UIDescriptionService();
    UIDescriptionService(const UIDescriptionService&) = delete;
    UIDescriptionService& operator=(const UIDescriptionService&) = delete;
    // Releases the builder; every window still listed forgets this service and is closed.
    ~UIDescriptionService() override;

    // Registers the host classes under the three identifiers; start-up runs it once.
    static void registerHostClasses();

    UIWizard* getBuilder() const { return m_builder; }
    int32_t countWindows() const { return static_cast<int32_t>(m_windows.size()); }

    // FUnknown: the three class identifiers and iid answer the service interface; the CmObject
    // identifier answers the builder's object.
    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    uint32_t addRef() override { return CmObject::addRef(); }
    uint32_t release() override { return CmObject::release(); }

    // IUIDescriptionService
    Orvantide::tresult loadSkinFromPath(Orvantide::FUnknown* path) override;
    Orvantide::tresult loadSkinFromResource(const void* module, const char* resourceName) override;
    Orvantide::tresult loadSkinPackageFromResource(const void* module, const char* resourceName) override;
    Orvantide::tresult loadDescriptionText(const char* text) override;
    Orvantide::tresult showTemplateDialog(const char* templateName, Orvantide::FUnknown* controller) override;
    Orvantide::tresult openTemplateWindow(const char* templateName, Orvantide::FUnknown* controller,
                                          Orvantide::FUnknown** window) override;
    Orvantide::tresult openTemplatePanel(const char* templateName, Orvantide::FUnknown* controller,
                                         Orvantide::FUnknown** window) override;
    Orvantide::tresult createTemplateView(const char* templateName, Orvantide::FUnknown* controller,
                                          Orvantide::FUnknown** view) override;
    Orvantide::tresult getSkinBitmap(const char* name, Orvantide::FUnknown** bitmap) override;
    Orvantide::tresult createPlugViewObsolete(Orvantide::IPluginFactory* factory, const Orvantide::TUID classId,
                                              const Orvantide::TUID interfaceId, Orvantide::FUnknown** view) override;
    Orvantide::tresult createPlugView(Orvantide::IPluginFactory* factory, const Orvantide::TUID classId,
                                      const Orvantide::TUID interfaceId, Orvantide::FUnknown** view) override;

    // ICloseWindowNotification: a window of the list leaves it.
    void windowClosed(Orvantide::FUnknown* window) override;

private:
    // A window this service opened, with the base view it shows (one reference to each).
    struct Opened {
        UWindow* window;
        UBaseView* view;
    };

    Orvantide::tresult openWindow(const char* templateName, Orvantide::FUnknown* controller,
                                  Orvantide::FUnknown** window, int32_t mode);
    // Brings the view back out of its closed window and lets both go.
    static void release(const Opened& opened);

    UIWizard* m_builder = nullptr; // owned
    std::vector<Opened> m_windows; // open, each with this service as its close listener
};
