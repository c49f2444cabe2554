#pragma once

// A device for the studio's tests: records what the studio asks of it, keeps one setting that it
// stores as attributes and as archive bytes, and can be told to fail. Registered by
// studiotestdevice.cpp, once for the test program.

#include <string>
#include <vector>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/component/fcomponentdescription.h"
#include "foundation/component/fcomponentregistry.h"
#include "foundation/dialog/ialerthandler.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/settings/fdefaultpool.h"
#include "foundation/stream/fstream.h"
#include "studio/devices/pdevice.h"
#include "studio/studio/istudiohost.h"
#include "studio/studio/pstudio.h"

class TestDevice : public PDevice {
    CM_DECLARE_CLASS(TestDevice, PDevice)
public:
    TestDevice() : TestDevice("Test", "Test") {}
    TestDevice(const char* id, const char* name) : PDevice(id, name) { setClassNameText(id); }

    bool activate() override
    {
        record("activate");
        return m_activateOk;
    }
    bool deactivate() override
    {
        record("deactivate");
        return true;
    }
    void applyDriverSettings() override { ++m_driverCommits; }
    bool storeAttributes(FAttributes& attributes) override
    {
        if (!m_storeOk)
            return false;
        return attributes.setInt64("Setting", m_setting);
    }
    bool restoreAttributes(FAttributes& attributes) override
    {
        int64_t value = 0;
        if (!attributes.getInt64("Setting", value))
            return false;
        m_setting = static_cast<int32_t>(value);
        return true;
    }
    bool writeObject(FObjectArchiveBase& archive) override
    {
        return archive.getStream()->writeInt32(m_setting);
    }
    bool readObject(FObjectArchiveBase& archive) override
    {
        int32_t value = 0;
        if (!archive.getStream()->readInt32(value))
            return false;
        m_setting = value;
        return true;
    }

    void record(const char* what)
    {
        if (s_log)
            s_log->push_back(std::string(what) + " " + static_cast<const FNode*>(this)->getName().getText());
    }

    static inline std::vector<std::string>* s_log = nullptr;
    int32_t m_setting = 0;
    int32_t m_driverCommits = 0;
    bool m_activateOk = true;
    bool m_storeOk = true;
};

inline CmObject* makeTestDevice(CmObject*, FComponentDescription* entry)
{
    return new TestDevice(entry->getName().getText(), entry->getName().getText());
}

// Alerts shown while installed.
struct AlertLog : IAlertHandler {
    AlertLog() { setAlertHandler(this); }
    ~AlertLog() override { setAlertHandler(nullptr); }
    void runWarningAlert(const char* message) override { texts.emplace_back(message); }
    void showMessageBox(const char*, const char* message, Icon) override { texts.emplace_back(message); }
    int32_t runQuestionAlert(const char*, const char* const*, int32_t) override { return -1; }
    std::vector<std::string> texts;
};

// The application's side, as fakes.
struct FakeHost : IStudioHost {
    FakeHost() { previous = setStudioHost(this); }
    ~FakeHost() override { setStudioHost(previous); }
    int32_t getKeyModifiers() override { return modifiers; }
    void showStartupStatus(const char* text) override { status.emplace_back(text); }
    bool isWaitCursorShown() override { return waitCursor; }
    void showWaitCursor(bool shown) override
    {
        waitCursor = shown;
        ++waitCursorChanges;
    }
    bool openPanel(int32_t index) override
    {
        openedPanels.push_back(index);
        return true;
    }
    bool openPanelByName(const char* name) override
    {
        openedByName.emplace_back(name);
        return true;
    }
    void showPanelStrip() override { ++panelStrips; }

    IStudioHost* previous = nullptr;
    int32_t modifiers = 0;
    bool waitCursor = false;
    int32_t waitCursorChanges = 0;
    int32_t panelStrips = 0;
    std::vector<std::string> status;
    std::vector<int32_t> openedPanels;
    std::vector<std::string> openedByName;
};

// A registry with device classes, a studio over it, and a clean "Studio" set in the global settings.
struct StudioFixture {
    StudioFixture()
    {
        FDefaultPool::global().removeDefaults(PStudio::kSettingsSet, 0);
        registry.registerClass("Device Class", "Synth", FComponentDescription::kManyInstances, makeTestDevice,
                               nullptr);
        registry.registerClass("Device Class", "Transport", 1, makeTestDevice, nullptr);
        registry.registerClass("Remote", "Surface", FComponentDescription::kManyInstances, makeTestDevice,
                               nullptr);
        TestDevice::s_log = &log;
    }
    ~StudioFixture()
    {
        TestDevice::s_log = nullptr;
        FDefaultPool::global().removeDefaults(PStudio::kSettingsSet, 0);
    }

    // Added to the studio, which holds it.
    TestDevice* add(PStudio& studio, const char* id, int32_t flags = 0, const char* name = nullptr)
    {
        auto* device = new TestDevice(id, name ? name : id);
        if (!studio.addDevice(device, flags)) {
            device->releaseReference();
            return nullptr;
        }
        return device;
    }

    FakeHost host;
    FComponentRegistry registry;
    std::vector<std::string> log;
};
