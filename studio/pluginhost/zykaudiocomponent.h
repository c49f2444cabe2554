#pragma once

#include <cstdint>
#include <vector>

#include "foundation/object/cmobject.h"
#include "studio/pluginhost/sdk/zykinterfaces.h"
#include "studio/pluginhost/zykprocessdata.h"

class ASpeakerArrangement;
class FUID;

// What an outboard (external-device) plug-in tells its host beyond a plain effect.
class IZykExternalDevice {
public:
    virtual ~IZykExternalDevice() = default;
    // The gain from the return buses to the effect's outputs.
    virtual float getReturnGain() = 0;
};

// One plug-in instance as the host's audio engine sees it: its audio buses, set-up, activation,
// latency and tail, bus arrangements, the buffers bound for processing and the per-block process
// call. The plug-in's side is the virtual calls; the host-side rules (latency cached until the next
// activation, latency and tail held to sane ranges) live here, so every component obeys them.
//
// Reference counted. Threads: everything but process and processWithoutAudio on the configuration
// thread while the engine is suspended; those two on an engine thread, never allocating.
class ZykAudioComponent : public CmObject {
    CM_DECLARE_CLASS(ZykAudioComponent, CmObject)
public:
    enum MediaType : int32_t { kAudio = 0, kEvent = 1 };
    enum Direction : int32_t { kInput = 0, kOutput = 1 };
    enum BusType : int32_t { kMainBus = 0, kAuxBus = 1 };
    struct BusInfo {
        int32_t channelCount = 0;
        int32_t busType = kMainBus;
    };
    // Latency and tail beyond this many samples (about 22 s at 48 kHz) are taken for this many.
    static constexpr int32_t kMaxReportedSamples = 1 << 20;

    ZykAudioComponent() = default;
    // Wraps the processing object a plug-in factory made, with the registry entry of its class (which
    // keeps the module loaded); adds a reference to both and asks the object once for each of its
    // interfaces. The virtual operations below then go to the plug-in.
    ZykAudioComponent(Orvantide::FUnknown* object, Orvantide::FUnknown* classEntry);
    ~ZykAudioComponent() override;

    // A wrapper over a new plug-in object, initialised; null when the object is incomplete or its
    // initialize fails (the object is then terminated and released).
    static Orvantide::IPtr<ZykAudioComponent> wrap(Orvantide::FUnknown* object, Orvantide::FUnknown* classEntry);
    // The plug-in class of the component registry with this identifier, made and initialised: first
    // through its module's factory (a plug-in class entry), then once more through the registry's
    // plain creation; null when both fail.
    static Orvantide::IPtr<ZykAudioComponent> createAudioComponent(const FUID& classId);
    // Hands the plug-in the installed host context; true for a plug-in that answers 0 or one that
    // takes no context.
    bool initialize();
    // The object, its class entry, its component and its processor are present.
    bool isValid() const;
    Orvantide::Zyk::IComponent* getPluginComponent() const { return m_component; }
    Orvantide::Zyk::IAudioProcessor* getPluginProcessor() const { return m_processor; }
    // The record handed to the plug-in (its buses as bound last).
    const Orvantide::Zyk::ZykProcessData& getPluginProcessData() const { return m_pluginData; }

    virtual int32_t getBusCount(int32_t mediaType, int32_t direction);
    virtual bool getBusInfo(int32_t mediaType, int32_t direction, int32_t index, BusInfo& info);
    virtual bool activateBus(int32_t mediaType, int32_t direction, int32_t index, bool state);
    // Answers whether the plug-in accepted the set-up.
    virtual bool setupProcessing(const ZykProcessSetup& setup);
    virtual bool setProcessing(int32_t state);
    // Answers whether the plug-in accepted the lists (one arrangement per bus, in bus order). A
    // plug-in not yet set up gets the default set-up first (realtime, 32-bit, 1024, 44100 Hz).
    virtual bool setBusArrangements(const std::vector<const ASpeakerArrangement*>& inputs,
                                    const std::vector<const ASpeakerArrangement*>& outputs);
    // False when the bus does not exist.
    virtual bool getInputBusArrangement(int32_t index, ASpeakerArrangement& arrangement)
    {
        (void)index; (void)arrangement;
        return false;
    }
    virtual bool getOutputBusArrangement(int32_t index, ASpeakerArrangement& arrangement)
    {
        (void)index; (void)arrangement;
        return false;
    }
    // The pins' channel counts and, unless null, their buffer tables; null tables unbind buffers.
    virtual bool bindBuffers(int32_t inputCount, const int32_t* inputChannels, float** const* inputTables,
                             int32_t outputCount, const int32_t* outputChannels, float** const* outputTables);
    // One block: reads the record's inputs (and its input silence mask), writes its outputs and
    // sets the output silence mask. A plug-in that fails or throws fails the block.
    virtual bool process(ZykProcessData& data);
    // Parameter changes (with withParameters) and events of the record, with no audio buses.
    virtual bool processWithoutAudio(ZykProcessData& data, bool withParameters)
    {
        (void)data; (void)withParameters;
        return true;
    }
    // The optional interface by which a plug-in takes its events itself.
    virtual bool offersOwnEventPath() { return false; }
    // Present when the plug-in stands for outboard gear.
    virtual IZykExternalDevice* getExternalDevice() { return nullptr; }

    // Switches the plug-in on or off; a new activation may change its latency.
    bool setActive(bool active);
    bool isActive() const { return m_active; }
    // Samples, 0 to kMaxReportedSamples.
    int32_t getLatencySamples();
    int32_t getTailSamples();

protected:
    virtual bool onSetActive(bool active);
    virtual int32_t reportLatency();
    virtual int32_t reportTail();

private:
    static int32_t sane(int32_t samples);
    void copyBusTables(Orvantide::Zyk::ZykBusBuffers* buses, int32_t busCount, const ZykAudioBusBuffers* from,
                       int32_t fromCount);

    Orvantide::FUnknown* m_object = nullptr;
    Orvantide::FUnknown* m_classEntry = nullptr;
    Orvantide::Zyk::IComponent* m_component = nullptr;
    Orvantide::Zyk::IConnectionPoint* m_connection = nullptr;
    Orvantide::Zyk::IAudioProcessor* m_processor = nullptr;
    Orvantide::Zyk::IProgramListStore* m_programStore = nullptr;
    Orvantide::Zyk::ZykProcessData m_pluginData;
    uint32_t m_lastInputSilence = 0;
    bool m_setupDone = false;

    int32_t m_cachedLatency = 0;
    bool m_latencyCached = false;
    bool m_active = false;
};
