#pragma once

#include <cstdint>
#include <vector>

#include "foundation/value/uvalue.h"
#include "studio/mixer/pmixerdevice.h"
#include "studio/mixer/ptrackmixerattributesset.h"
#include "studio/mixer/ptrackmixerpresets.h"

class PStudio;

// The device behind the track mixer: it owns no audio, but collects the channels of the mixer
// devices it is attached to (the main audio mixer, the MIDI mixer) into one list ordered by their
// order indexes, mirrors their selection, fans "all channels" switches out to them, and keeps the
// track mixer's per-channel view settings (PTrackMixerAttributesSet) and its mixer presets.
//
// Exactly one exists: made by install, held by the studio under the ID "Mixer" as a fixed, hidden
// project device. Channels and attached devices are not owned (their devices announce change 2
// before they go); the attribute set exists while the device is active.
// User-interface thread only.
// Restored in place only, into an object its owner made: files never create one.
class PTrackMixerDevice : public PMixerDevice, public IPresetStorage {
    CM_DECLARE_CLASS(PTrackMixerDevice, PMixerDevice)
public:
    static constexpr const char* kDeviceID = "Mixer";
    static constexpr int32_t kStudioFlags = 0x182;
    static constexpr int32_t kTagReadAll = 8192;
    static constexpr int32_t kTagWriteAll = 8193;
    static constexpr int32_t kTagInitAll = int32_t(trackMixerTag('m', 'i', 'a', 'l'));
    static constexpr const char* kDefaultsSet = "TrackMixerDeviceDefaults";
    static constexpr const char* kCommandModeKey = "CommandMode";
    static constexpr int32_t kDefaultCommandMode = 7;

    PTrackMixerDevice();
    PTrackMixerDevice(const PTrackMixerDevice&) = delete;
    PTrackMixerDevice& operator=(const PTrackMixerDevice&) = delete;
    ~PTrackMixerDevice() override;

    // The start-up step: makes the device, adds it to the studio and reads the command mode from
    // the defaults (storing the built-in one when the set is empty). Null when the studio refused.
    static PTrackMixerDevice* install(PStudio& studio);
    // The installed device, or null.
    static PTrackMixerDevice* getInstance();

    // The program-wide preferences the channel views read. The application's preference setup
    // binds its controls to them: page "Editing" / "Project & Mixer", settings key category
    // "Track Mixer Device"; titles and list entries are translated.
    static constexpr const char* kPreferencePage = "Editing";
    static constexpr const char* kPreferenceSubPage = "Project & Mixer";
    static constexpr const char* kPreferenceCategory = "Track Mixer Device";
    static constexpr const char* kSelectSoloTitle = "Select Channel/Track on Solo";
    static constexpr const char* kSelectSoloKey = "Select Solo Channel";         // on/off, on
    static constexpr const char* kSelectEditTitle = "Select Channel/Track on Edit Settings";
    static constexpr const char* kSelectEditKey = "Select Edit Channel";         // on/off, off
    static constexpr const char* kScrollTitle = "Scroll to selected ...";
    static constexpr const char* kScrollKey = "Scroll To Selected";              // list, 1
    static constexpr const char* kScrollEntries[] = {"Disabled", "Channel", "Track", "Channel and Track"};
    static bool getSelectSoloChannel() { return s_selectSoloChannel; }
    static void setSelectSoloChannel(bool on) { s_selectSoloChannel = on; }
    static bool getSelectEditChannel() { return s_selectEditChannel; }
    static void setSelectEditChannel(bool on) { s_selectEditChannel = on; }
    static int32_t getScrollToSelected() { return s_scrollToSelected; }
    static void setScrollToSelected(int32_t mode) { s_scrollToSelected = mode; }
    static int32_t getCommandMode() { return s_commandMode; }
    // Stored at once in the defaults.
    static void setCommandMode(int32_t mode);

    // The automation settings' values ("automationMode", "automationReturnTime") are found through
    // this controller, which the automation layer installs.
    static void setAutomationSettings(IController* controller) { s_automationSettings = controller; }

    // --- attached mixers
    // Becomes a dependent of the device and of its channel selector; false when already attached.
    bool attachDevice(PMixerDevice* device);
    bool detachDevice(PMixerDevice* device);
    int32_t countAttachedDevices() const { return static_cast<int32_t>(m_attached.size()); }
    PMixerDevice* getAttachedDevice(int32_t index) const;

    // Before the first channel whose order index is greater; announces a deferred change 1.
    void insertChannelSorted(PMixerChannel* channel);
    // "readAll" / "writeAll" show whether any attached channel reads or writes automation.
    void refreshReadWriteAll();
    // The list anew from the attached devices (as when one of them announces change 1).
    void rebuildChannelList();

    // 0: the attribute set (null while inactive); any other index null.
    PTrackMixerAttributesSet* getAttributeSet(int32_t index) const;
    CmObject* getPresetList() const { return m_presets; }
    bool isSuspended() const { return m_suspended; }
    UValue& getReadAllValue() { return m_readAll; }
    UValue& getWriteAllValue() { return m_writeAll; }
    UValue& getInitAllValue() { return m_initAll; }

    // --- PDevice: the collected list; changing it through these does nothing.
    int32_t getChannelCount() const override;
    PDeviceNode* getChannel(int32_t index) const override;
    int32_t findChannel(const PDeviceNode* channel) const override;
    bool addChannel(PDeviceNode* channel) override;
    bool insertChannel(PDeviceNode* channel, int32_t index) override;
    bool removeChannel(PDeviceNode* channel) override;
    bool removeChannelAt(int32_t index) override;
    bool restart() override { return true; }
    bool activate() override;
    bool deactivate() override;
    void applyEnable() override;
    void applyEnableLater() override;
    void projectActivated() override;

    // --- PMixerDevice
    void setWindow(CmObject* window) override;
    void selectChannel(PMixerChannel* channel, bool select, int32_t mode) override;

    // --- PDeviceNode
    UValue* getParameter(int32_t tag) override;

    // --- IController
    UValue* findValue(const char* name) override;
    bool checkCondition(const char* name) override;

    // --- CmObject
    void update(CmObject* sender, int32_t message) override;
    int32_t notify(FMessage& message) override;
    // The attribute set, 0 further sets, the preset list.
    bool writeObject(FObjectArchiveBase& archive) override;
    bool readObject(FObjectArchiveBase& archive) override;
    // "ChannelAttributes", "Presets".
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

    // --- IPresetStorage
    FMemoryStream* storePreset(CmObject* target) override;
    [[nodiscard]] bool loadPreset(CmObject* target, CmObject* stream) override;

private:
    int32_t indexOfChannel(const CmObject* channel) const;
    bool isAttached(const CmObject* device) const;
    void clearChannels();
    void handleValue(UValue& value);
    void askInitAll();
    void removeAllPresets();

    std::vector<PMixerChannel*> m_channels; // not owned
    std::vector<PMixerDevice*> m_attached;  // not owned
    PTrackMixerAttributesSet* m_attributeSet = nullptr; // one reference
    CmObject* m_presets = nullptr;                      // one reference
    UValue m_allInsertsBypass;
    UValue m_allSendsBypass;
    UValue m_allEQBypass;
    UValue m_initAll;
    UValue m_writeAll;
    UValue m_readAll;
    bool m_suspended = false;
    bool m_readWriteStale = true;
    bool m_forwarding = false; // a paste state being mirrored back

    static PTrackMixerDevice* s_instance;
    static bool s_selectSoloChannel;
    static bool s_selectEditChannel;
    static int32_t s_scrollToSelected;
    static int32_t s_commandMode;
    static IController* s_automationSettings;
};
