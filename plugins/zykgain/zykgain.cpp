// The test gain plug-in: output = input x gain, exactly, with the gain's points applied from their
// sample offsets. Stereo main input, mono side-chain input (read, not mixed), latency and tail.
// Built several times: ZYK_ZOO_* definitions make the bad modules the host must survive.
#include <cstring>
#include <stdexcept>

#include "studio/pluginhost/sdk/zykbase.h"
#include "studio/pluginhost/sdk/zykmodule.h"

using namespace Orvantide;
using namespace Orvantide::Zyk;

namespace {

constexpr TUID kGainProcessorClass = WS_IID_BYTES(0x6A1C0E55u, 0x2B7F4C11u, 0x9D3E8A42u, 0x51F0C7B3u);
constexpr TUID kGainControllerClass = WS_IID_BYTES(0x6A1C0E56u, 0x2B7F4C11u, 0x9D3E8A42u, 0x51F0C7B3u);
constexpr uint32_t kGainId = 0;
constexpr uint32_t kLatency = 64;
constexpr uint32_t kTail = 1000;

class GainProcessor : public AudioEffect {
public:
    GainProcessor() { setControllerClassId(kGainControllerClass); }

    tresult initialize(FUnknown* context) override
    {
#ifdef ZYK_ZOO_FAILING_INITIALIZE
        (void)context;
        return kResultFalse;
#else
#ifdef ZYK_ZOO_WILD_CHANNELS
        addAudioInput(u"Main In", kSpeakerStereo);
        addAudioOutput(u"Main Out", kSpeakerStereo);
#else
        addAudioInput(u"Main In", kSpeakerStereo);
        addAudioInput(u"Side Chain", kSpeakerMono, kBusAux);
        addAudioOutput(u"Main Out", kSpeakerStereo);
#endif
        return AudioEffect::initialize(context);
#endif
    }

#ifdef ZYK_ZOO_WILD_CHANNELS
    // 2^31 - 1 channels on the input, a negative count on the output.
    tresult getBusInfo(int32_t mediaType, int32_t direction, int32_t index, ZykBusDescription* bus) override
    {
        const tresult r = AudioEffect::getBusInfo(mediaType, direction, index, bus);
        if (r == kResultOk && mediaType == kMediaAudio)
            bus->channelCount = direction == kDirectionInput ? INT32_MAX : -5;
        return r;
    }
#endif

    uint32_t getLatencySamples() override { return kLatency; }
    uint32_t getTailSamples() override { return kTail; }
    tresult setProcessing(uint8_t) override { return kResultOk; }

    tresult process(ZykProcessData* data) override
    {
#ifdef ZYK_ZOO_THROWING_PROCESS
        (void)data;
        throw std::runtime_error("gain: process failed");
#else
        if (!data)
            return kInvalidArgument;
        // Points of the gain: each applies from its offset on.
        int32_t offsets[8];
        double values[8];
        int32_t points = 0;
        if (IParameterChanges* changes = data->inputParameterChanges) {
            for (int32_t q = 0; q < changes->getParameterCount(); ++q) {
                IParamValueQueue* queue = changes->getParameterData(q);
                if (!queue || queue->getParameterId() != kGainId)
                    continue;
                for (int32_t p = 0; p < queue->getPointCount() && points < 8; ++p) {
                    if (queue->getPoint(p, &offsets[points], &values[points]) == kResultOk)
                        ++points;
                }
            }
        }
        if (data->inputBusCount < 1 || data->outputBusCount < 1 || !data->inputs || !data->outputs)
            return kResultOk;
        const ZykBusBuffers& in = data->inputs[0];
        ZykBusBuffers& out = data->outputs[0];
        const int32_t channels = in.channelCount < out.channelCount ? in.channelCount : out.channelCount;
        for (int32_t s = 0, next = 0; s < data->sampleCount; ++s) {
            while (next < points && offsets[next] <= s)
                m_gain = float(values[next++]);
            for (int32_t c = 0; c < channels; ++c) {
                if (in.channels && out.channels && in.channels[c] && out.channels[c])
                    out.channels[c][s] = in.channels[c][s] * m_gain;
            }
        }
        out.silenceFlags = in.silenceFlags;
        return kResultOk;
#endif
    }

private:
    float m_gain = 0.5f;
};

class GainController : public EditController {
public:
    tresult initialize(FUnknown* context) override
    {
        addParameter(u"Gain", u"", 0, 0.5, ZykParameterInfo::kCanAutomate, int32_t(kGainId));
        return EditController::initialize(context);
    }
};

class GainFactory : public IPluginFactory2 {
public:
    tresult queryInterface(const TUID iid, void** obj) override
    {
        if (sameIid(iid, IPluginFactory2::iid) || sameIid(iid, IPluginFactory::iid) || sameIid(iid, kFUnknownIid)) {
            *obj = this;
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    // The factory is static: counting would only matter to a heap object.
    uint32_t addRef() override { return 1; }
    uint32_t release() override { return 1; }

    tresult getFactoryInfo(PFactoryInfo* info) override
    {
        std::memset(info, 0, sizeof *info);
        std::strcpy(info->vendor, "Test Modules");
        return kResultOk;
    }
    int32_t countClasses() override { return 2; }
    tresult getClassInfo(int32_t index, PClassInfo* info) override { return getClassInfo2(index, info); }
    tresult getClassInfo2(int32_t index, PClassInfo* info) override
    {
        if (index < 0 || index > 1 || !info)
            return kInvalidArgument;
        std::memset(info, 0, sizeof *info);
        std::memcpy(info->cid, index == 0 ? kGainProcessorClass : kGainControllerClass, 16);
        info->cardinality = 0x7FFFFFFF;
        std::strcpy(info->category, index == 0 ? "Audio Module Class" : "Component Controller Class");
        std::strcpy(info->name, "Test Gain");
        std::strcpy(info->subCategories, "Fx");
        std::strcpy(info->version, "1.0.0");
        return kResultOk;
    }
    tresult createInstance(const TUID classId, const TUID iid, void** obj) override
    {
        *obj = nullptr;
        FUnknown* made = nullptr;
        if (sameIid(classId, kGainProcessorClass))
            made = static_cast<IComponent*>(new GainProcessor);
#ifndef ZYK_ZOO_NO_CONTROLLER
        else if (sameIid(classId, kGainControllerClass))
            made = static_cast<IEditController*>(new GainController);
#endif
        if (!made)
            return kResultFalse;
        const tresult r = made->queryInterface(iid, obj);
        made->release();
        return r;
    }
};

GainFactory s_gainFactory;

} // namespace

#ifndef ZYK_ZOO_NO_FACTORY
ZYK_EXPORT IPluginFactory* GetPluginFactory()
{
#ifdef ZYK_ZOO_NULL_FACTORY
    return nullptr;
#else
    return &s_gainFactory;
#endif
}
#endif

ZYK_EXPORT bool InitDll()
{
#ifdef ZYK_ZOO_REFUSING_INIT
    return false;
#else
    return true;
#endif
}

ZYK_EXPORT bool ExitDll() { return true; }
