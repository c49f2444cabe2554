#pragma once

#include <cstdint>

#include "foundation/message/fdependencies.h"
#include "studio/devices/pdevice.h"
#include "studio/ports/pplugindeviceinterfaces.h"

class FComponentDescription;
class FComponentRegistry;
class CmDelegatingUnknown;

// A studio device that comes as a component of the device category ("Studio Device Plugin"). The
// device is an ordinary PDevice whose activation, settings, setup view and a few notices are
// handed to the component. Once the studio marks it failed (node flag 0x400) it makes no further
// component call and every forwarded operation answers false or null.
//
// Holds one reference to the component object; the device interface pointer is the component's
// and lives as long as it. User-interface thread.
// Restored in place only, into an object its owner made: files never create one.
class PPluginDevice : public PDevice {
    CM_DECLARE_CLASS(PPluginDevice, PDevice)
public:
    static constexpr const char* kCategory = "Studio Device Plugin";
    // What components receive in IStudioDeviceActivation::initialize.
    static constexpr Orvantide::TUID kHostId = WS_IID_BYTES(0x0E5A7D31u, 0x4C2B49F8u, 0x93D6A1B0u, 0x58E2C7F4u);

    PPluginDevice() = default;
    // component: its reference goes to the device. plugin: the component's device interface.
    PPluginDevice(const char* name, CmObject* component, Orvantide::IStudioDevicePlugin* plugin);
    PPluginDevice(const PPluginDevice& other);
    PPluginDevice& operator=(const PPluginDevice&) = delete;
    ~PPluginDevice() override;

    // The category creator: a device for a component that answers the device interface; null
    // otherwise. The component keeps its own reference; the device takes one more.
    static CmObject* createFromComponent(CmDelegatingUnknown* component, FComponentDescription* entry);
    // Registers createFromComponent for kCategory (start-up does this for the global registry).
    static void registerCreator(FComponentRegistry& registry);

    // Where activation registers the device's panel and deactivation removes it. The studio's
    // panel registry installs itself at start-up; without one, panels are not offered.
    class PanelRegistry {
    public:
        // creator: answers the panel's window for the device (null for other objects).
        using PanelCreator = CmObject* (*)(CmObject* owner);
        virtual void registerPanel(const char* name, PDevice* owner, PanelCreator creator, bool translateTitle) = 0;
        virtual void unregisterPanel(PDevice* owner) = 0;

    protected:
        ~PanelRegistry() = default;
    };
    // Answers the one set before; null removes it.
    static PanelRegistry* setPanelRegistry(PanelRegistry* registry);
    // The component's editor window for a plug-in device (one reference for the caller); null for
    // any other object or when the component makes none.
    static CmObject* createPanelWindow(CmObject* owner);

    CmObject* getComponent() const { return m_component; }
    Orvantide::IStudioDevicePlugin* getPlugin() const { return m_plugin; }
    bool hasFailed() const;

    bool activate() override;
    bool deactivate() override;
    bool restart() override;
    void applyEnable() override;
    void applyEnableLater() override;
    CmObject* getIcon() override;
    void applyDriverSettings() override;
    const char* getSetupText() override;

    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    bool writeObject(FObjectArchiveBase& archive) override;
    bool readObject(FObjectArchiveBase& archive) override;

private:
    // The component's interface of that kind, or null.
    template <class I> Orvantide::IPtr<I> query() const;
    bool hasPanel() const;

    Orvantide::IStudioDevicePlugin* m_plugin = nullptr; // the component's; no reference
    CmObject* m_component = nullptr;                    // one reference
};

// Hands a component's change notices to the setup view it made (the device setup offers it to
// IStudioDevicePlugin::createSetupView). No reference to the view: the view's owner clears it
// (setView(nullptr)) before the view goes.
class PSetupViewUpdateHandler : public CmObject, public Orvantide::IDependent {
    CM_DECLARE_CLASS(PSetupViewUpdateHandler, CmObject)
public:
    PSetupViewUpdateHandler() = default;
    PSetupViewUpdateHandler(const PSetupViewUpdateHandler& other) : CmObject(other), m_view(other.m_view) {}

    CmObject* getView() const { return m_view; }
    void setView(CmObject* view) { m_view = view; }

    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    uint32_t addRef() override { return CmObject::addRef(); }
    uint32_t release() override { return CmObject::release(); }
    // Announces a change with the message to the view; the changed object is not used.
    void objectChanged(Orvantide::FUnknown* changed, int32_t message) override;

private:
    CmObject* m_view = nullptr;
};
