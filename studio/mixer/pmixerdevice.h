#pragma once

#include <cstdint>

#include "foundation/value/uintvalue.h"
#include "foundation/value/uvalue.h"
#include "studio/devices/pdevice.h"
#include "studio/mixer/pmixerchannel.h"

class PMixerDevice;

// The index of a mixer's current channel: at most the channel count minus 1 (0 without channels or
// device); its text is the display name of the channel it points at. User-interface thread.
class PDeviceChannelValue : public UIntValue {
    CM_DECLARE_CLASS(PDeviceChannelValue, UIntValue)
public:
    explicit PDeviceChannelValue(PMixerDevice* device = nullptr);
    PDeviceChannelValue(const PDeviceChannelValue& other) = default;

    PMixerDevice* getMixerDevice() const { return m_device; }
    void setMixerDevice(PMixerDevice* device) { m_device = device; }

    int32_t getMax() const override;
    void toString(Orvantide::String& text) const override;

private:
    PMixerDevice* m_device; // not owned; the device outlives its selector's use
};

// The base of every mixer: a device whose channels are PMixerChannels kept in ascending order of
// their order indexes, with one channel selection shared by all views of the mixer, mixer-wide
// switches ("copy", "paste", "init", meter options), the solo manager's indicators, and automation
// read and write for all channels at once.
//
// Owns its channel selector (shared with clones, each holding a reference); the window is not owned.
// User-interface thread only.
class PMixerDevice : public PDevice, public Orvantide::IMixerSelection {
    CM_DECLARE_CLASS(PMixerDevice, PDevice)
public:
    static constexpr int32_t kTagSelector = 4000;
    static constexpr int32_t kTagSoloIndicator = 8194;
    static constexpr int32_t kTagMuteIndicator = 8195;
    static constexpr int32_t kTagCopy = 8196;
    static constexpr int32_t kTagPaste = 8197;
    static constexpr int32_t kTagInit = 8198;
    static constexpr int32_t kTagInitAlt = 8199;
    static constexpr int32_t kTagMeterFast = 8200;
    static constexpr int32_t kTagMeterHold = 8201;
    static constexpr int32_t kTagMeterHoldMode = 8202;

    // Selection modes.
    static constexpr int32_t kSelectPending = 0;
    static constexpr int32_t kSelectSingle = 1;
    static constexpr int32_t kSelectRange = 2;
    static constexpr int32_t kSelectToggle = 3;

    // Named "Noname Device".
    PMixerDevice();
    explicit PMixerDevice(const char* name);
    // Copies the switches and shares the channel selector.
    PMixerDevice(const PMixerDevice& other);
    PMixerDevice& operator=(const PMixerDevice&) = delete;
    ~PMixerDevice() override;

    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    uint32_t addRef() override { return CmObject::addRef(); }
    uint32_t release() override { return CmObject::release(); }

    // --- the mixer's own operations
    // The mixer window showing the mixer (not owned).
    virtual void setWindow(CmObject* window);
    // Puts every channel at its order index; clears the order-changed flag and announces change 1 at
    // once. True when a channel moved.
    virtual bool sortChannels(bool unused = false);
    // Selects or deselects a channel under a selection mode (0: the pending program-wide mode).
    virtual void selectChannel(PMixerChannel* channel, bool select, int32_t mode);
    // Subclasses count open channel settings views.
    virtual void editorOpened(bool opened) { (void)opened; }
    virtual void resetChannels(bool selectedOnly) { (void)selectedOnly; }

    CmObject* getWindow() const { return m_window; }
    // Before the first channel whose order index is not smaller; appended when there is none. Takes
    // over the caller's reference.
    bool insertChannelSorted(PMixerChannel* channel);
    // The index-th selected channel in device order, or null.
    PMixerChannel* getSelectedChannel(int32_t index) const;
    // The channel at index when it is a mixer channel.
    PMixerChannel* getMixerChannel(int32_t index) const;
    bool isOrderChanged() const { return m_orderChanged != 0; }
    void markOrderChanged() { m_orderChanged = 1; }
    PDeviceChannelValue& getChannelSelector() { return *m_selector; }

    // --- PDevice: every successful change of the channel list marks the device changed.
    bool addChannel(PDeviceNode* channel) override;
    bool insertChannel(PDeviceNode* channel, int32_t index) override;
    bool removeChannel(PDeviceNode* channel) override;

    // --- PDeviceNode
    // 4000 the selector, 8194/8195 the solo manager's indicators, 8196 to 8202 the switches.
    UValue* getParameter(int32_t tag) override;
    // Over all channels (their tags 4013 and 4014).
    void setAutomationWrite(bool on, bool keepOwners) override;
    bool isAutomationWriteOn() override;
    void setAutomationRead(bool on, bool keepOwners) override;
    bool isAutomationReadOn() override;
    void projectActivated() override;
    // A move of the selector posts "Change Selection".
    void update(CmObject* sender, int32_t message) override;
    // "Change Selection" selects the selector's channel alone; "SubController Changed" refreshes
    // every open settings view.
    int32_t notify(FMessage& message) override;

    // --- IController
    UValue* findValue(const char* name) override;

    // --- Orvantide::IMixerSelection (the one program-wide mode)
    void setSelectionMode(int32_t mode) override { PMixerChannel::setProgramSelectionMode(mode); }
    int32_t getSelectionMode() override { return PMixerChannel::programSelectionMode(); }
    void resetSelectionMode() override { PMixerChannel::setProgramSelectionMode(1); }

private:
    // The position a range selection compares: "mixerIndex" when set, else the index under the
    // parent, else -2.
    static int32_t rangePosition(PMixerChannel* channel);
    UValue* switchValue(int32_t tag);
    void switchAll(int32_t tag, bool on);
    bool anyChannelOn(int32_t tag);

    int32_t m_orderChanged = 0;
    CmObject* m_window = nullptr;           // not owned
    PDeviceChannelValue* m_selector = nullptr; // one reference
    UValue m_copy;
    UValue m_paste;
    UValue m_init;
    UValue m_meterFast;
    UValue m_meterHold;
    UValue m_meterHoldMode;
};
