#pragma once

#include <cstdint>
#include <vector>

#include "foundation/object/cmobject.h"
#include "studio/pluginhost/zykprocessdata.h"

class ASpeakerArrangement;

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
    ~ZykAudioComponent() override = default;

    virtual int32_t getBusCount(int32_t mediaType, int32_t direction) { (void)mediaType; (void)direction; return 0; }
    virtual bool getBusInfo(int32_t mediaType, int32_t direction, int32_t index, BusInfo& info)
    {
        (void)mediaType; (void)direction; (void)index; (void)info;
        return false;
    }
    virtual bool activateBus(int32_t mediaType, int32_t direction, int32_t index, bool state)
    {
        (void)mediaType; (void)direction; (void)index; (void)state;
        return true;
    }
    // Answers whether the plug-in accepted the set-up.
    virtual bool setupProcessing(const ZykProcessSetup& setup) { (void)setup; return true; }
    virtual bool setProcessing(int32_t state) { (void)state; return true; }
    // Answers whether the plug-in accepted the lists (one arrangement per bus, in bus order).
    virtual bool setBusArrangements(const std::vector<const ASpeakerArrangement*>& inputs,
                                    const std::vector<const ASpeakerArrangement*>& outputs)
    {
        (void)inputs; (void)outputs;
        return false;
    }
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
                             int32_t outputCount, const int32_t* outputChannels, float** const* outputTables)
    {
        (void)inputCount; (void)inputChannels; (void)inputTables;
        (void)outputCount; (void)outputChannels; (void)outputTables;
        return true;
    }
    // One block: reads the record's inputs (and its input silence mask), writes its outputs and
    // sets the output silence mask.
    virtual bool process(ZykProcessData& data) { (void)data; return false; }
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
    virtual bool onSetActive(bool active) { (void)active; return true; }
    virtual int32_t reportLatency() { return 0; }
    virtual int32_t reportTail() { return 0; }

private:
    static int32_t sane(int32_t samples);

    int32_t m_cachedLatency = 0;
    bool m_latencyCached = false;
    bool m_active = false;
};
