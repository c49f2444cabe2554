// The test synth plug-in: an event input of 16 channels, a stereo output, a unit tree (root and one
// oscillator unit) and a program list "FXPL" of three programs. A note on sets both outputs to its
// velocity from its sample offset on; a note off sets them back to 0.
#include <cstring>

#include "studio/pluginhost/sdk/zykbase.h"
#include "studio/pluginhost/sdk/zykmodule.h"

using namespace Orvantide;
using namespace Orvantide::Zyk;

namespace {

constexpr TUID kSynthProcessorClass = WS_IID_BYTES(0x7B2D1F66u, 0x3C804D22u, 0xAE4F9B53u, 0x6201D8C4u);
constexpr TUID kSynthControllerClass = WS_IID_BYTES(0x7B2D1F67u, 0x3C804D22u, 0xAE4F9B53u, 0x6201D8C4u);
// The program list's identifier: the four characters "FXPL", first character in the high byte.
constexpr int32_t kProgramListId = int32_t(uint32_t('F') << 24 | uint32_t('X') << 16 | uint32_t('P') << 8 | uint32_t('L'));
const char16_t* const kProgramNames[] = {u"Init", u"Bright", u"Dark"};

class SynthProcessor : public AudioEffect {
public:
    SynthProcessor() { setControllerClassId(kSynthControllerClass); }

    tresult initialize(FUnknown* context) override
    {
        addEventInput(u"Notes", 16);
        addAudioOutput(u"Out", kSpeakerStereo);
        return AudioEffect::initialize(context);
    }
    tresult setProcessing(uint8_t) override { return kResultOk; }

    tresult process(ZykProcessData* data) override
    {
        if (!data || data->outputBusCount < 1 || !data->outputs)
            return kResultOk;
        ZykBusBuffers& out = data->outputs[0];
        IEventList* events = data->inputEvents;
        const int32_t count = events ? events->getEventCount() : 0;
        for (int32_t s = 0, next = 0; s < data->sampleCount; ++s) {
            ZykEvent e;
            while (next < count && events->getEvent(next, &e) == kResultOk && e.sampleOffset <= s) {
                if (e.type == ZykEvent::kNoteOn)
                    m_level = e.velocity();
                else if (e.type == ZykEvent::kNoteOff)
                    m_level = 0.0f;
                ++next;
            }
            for (int32_t c = 0; c < out.channelCount && out.channels; ++c) {
                if (out.channels[c])
                    out.channels[c][s] = m_level;
            }
        }
        return kResultOk;
    }

private:
    float m_level = 0.0f;
};

class SynthController : public EditController, public IUnitDescription {
public:
    tresult queryInterface(const TUID iid, void** obj) override
    {
        if (obj && sameIid(iid, IUnitDescription::iid)) {
            addRef();
            *obj = static_cast<IUnitDescription*>(this);
            return kResultOk;
        }
        return EditController::queryInterface(iid, obj);
    }
    uint32_t addRef() override { return EditController::addRef(); }
    uint32_t release() override { return EditController::release(); }

    tresult initialize(FUnknown* context) override
    {
        addParameter(u"Cutoff", u"Hz", 0, 0.5, ZykParameterInfo::kCanAutomate, 0, 1);
        addParameter(u"Program", u"", 2, 0.0, ZykParameterInfo::kIsProgramChange, 1, 0);
        return EditController::initialize(context);
    }

    int32_t getUnitCount() override { return 2; }
    tresult getUnitInfo(int32_t index, ZykUnitInfo* info) override
    {
        if (!info || index < 0 || index > 1)
            return kResultFalse;
        info->id = index;
        info->parentId = index == 0 ? -1 : 0;
        copyText(info->name, index == 0 ? u"Root" : u"Oscillator", kTextLength);
        info->programListId = index == 0 ? kProgramListId : -1;
        return kResultOk;
    }
    int32_t getProgramListCount() override { return 1; }
    tresult getProgramListInfo(int32_t index, ZykProgramListInfo* info) override
    {
        if (!info || index != 0)
            return kResultFalse;
        info->id = kProgramListId;
        copyText(info->name, u"FXPL", kTextLength);
        info->programCount = 3;
        return kResultOk;
    }
    tresult getProgramName(int32_t listId, int32_t programIndex, char16_t* name) override
    {
        if (!name || listId != kProgramListId || programIndex < 0 || programIndex > 2)
            return kResultFalse;
        copyText(name, kProgramNames[programIndex], kTextLength);
        return kResultOk;
    }
    tresult reservedUnit8(int32_t, int32_t, const char*, char16_t*) override { return kNotImplemented; }
    tresult reservedUnit9(int32_t, int32_t) override { return kNotImplemented; }
    tresult reservedUnit10(int32_t, int32_t, int16_t, char16_t*) override { return kNotImplemented; }
    int32_t reservedUnit11() override { return 0; }
    tresult reservedUnit12(int32_t) override { return kNotImplemented; }
    tresult getUnitByBus(int32_t mediaType, int32_t, int32_t busIndex, int32_t, int32_t* unitId) override
    {
        if (!unitId || mediaType != kMediaEvent || busIndex != 0)
            return kResultFalse;
        *unitId = 1;
        return kResultOk;
    }
};

class SynthFactory : public IPluginFactory2 {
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
        std::memcpy(info->cid, index == 0 ? kSynthProcessorClass : kSynthControllerClass, 16);
        info->cardinality = 0x7FFFFFFF;
        std::strcpy(info->category, index == 0 ? "Audio Module Class" : "Component Controller Class");
        std::strcpy(info->name, "Test Synth");
        std::strcpy(info->subCategories, "Instrument");
        return kResultOk;
    }
    tresult createInstance(const TUID classId, const TUID iid, void** obj) override
    {
        *obj = nullptr;
        FUnknown* made = nullptr;
        if (sameIid(classId, kSynthProcessorClass))
            made = static_cast<IComponent*>(new SynthProcessor);
        else if (sameIid(classId, kSynthControllerClass))
            made = static_cast<IEditController*>(new SynthController);
        if (!made)
            return kResultFalse;
        const tresult r = made->queryInterface(iid, obj);
        made->release();
        return r;
    }
};

SynthFactory s_synthFactory;

} // namespace

ZYK_EXPORT IPluginFactory* GetPluginFactory() { return &s_synthFactory; }
