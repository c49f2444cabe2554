#include "project/mmixerinterfaces.h"

#include "foundation/object/cmobject.h"

const Orvantide::TUID IMixerChannelInfo::iid = {0x4D, 0x94, 0xC1, 0xB4, 0xF0, 0x42, 0x41, 0x4F,
                                                0xB6, 0x20, 0xBA, 0xB5, 0xBD, 0xEB, 0x40, 0xC1};
const Orvantide::TUID IEffectControllerInfo::iid = {0xA1, 0x56, 0xF5, 0x32, 0xE7, 0xE9, 0x4C, 0x55,
                                                    0x9C, 0x73, 0x7A, 0x10, 0xFA, 0xC4, 0xC0, 0xA9};
const Orvantide::TUID IMidiDeviceManagerInfo::iid = {0x89, 0x4C, 0x29, 0x89, 0xB1, 0xBB, 0x4C, 0x10,
                                                     0x89, 0xEF, 0x3D, 0xA8, 0x82, 0x42, 0x77, 0x8B};
const Orvantide::TUID IMixerChannelIndex::iid = {0x6B, 0x2E, 0x51, 0x0D, 0x93, 0xA7, 0x4E, 0x1C,
                                                 0x8F, 0x34, 0xC2, 0x77, 0x05, 0xDA, 0x19, 0xE6};
const Orvantide::TUID IMixerChannelSettings::iid = {0xC3, 0x5E, 0x08, 0x9A, 0x71, 0xD4, 0x4B, 0x26,
                                                    0xA8, 0x1F, 0x93, 0x6C, 0x2B, 0xE0, 0x57, 0xD1};
const Orvantide::TUID IMixerPanSettings::iid = {0x2F, 0x61, 0x8A, 0x5C, 0x3E, 0x0B, 0x47, 0xD2,
                                                0x9A, 0x15, 0x64, 0xE8, 0x71, 0xC3, 0x0D, 0x5B};
const Orvantide::TUID IMixerDeviceTracks::iid = {0x7C, 0x1D, 0x93, 0xE4, 0x25, 0xB8, 0x4A, 0x6F,
                                                 0xB0, 0x4E, 0x1A, 0xC7, 0x38, 0x92, 0x5D, 0x0B};
const Orvantide::TUID IAudioTrackChannel::iid = {0xE7, 0xE9, 0x72, 0x67, 0x98, 0x1B, 0x61, 0x40,
                                                  0xA7, 0x80, 0x16, 0xEA, 0x55, 0x9C, 0x4B, 0xAA};
const Orvantide::TUID IInstrumentSlotInfo::iid = {0xE2, 0x48, 0x0F, 0x6A, 0xC1, 0x73, 0x4D, 0x95,
                                                  0x86, 0x2B, 0x54, 0xF9, 0x0D, 0xA6, 0x31, 0xCE};

namespace {

// The object outlives the answer, so the reference the query took goes back at once.
void* uncountedFace(CmObject* object, const Orvantide::TUID iid)
{
    if (!object)
        return nullptr;
    void* face = nullptr;
    if (object->queryInterface(iid, &face) != Orvantide::kResultOk || !face)
        return nullptr;
    static_cast<Orvantide::FUnknown*>(face)->release();
    return face;
}

} // namespace

IMixerChannelInfo* mixerChannelInfoOf(CmObject* object)
{
    return static_cast<IMixerChannelInfo*>(uncountedFace(object, IMixerChannelInfo::iid));
}

IEffectControllerInfo* effectControllerInfoOf(CmObject* object)
{
    return static_cast<IEffectControllerInfo*>(uncountedFace(object, IEffectControllerInfo::iid));
}

bool isMidiDeviceManagerObject(CmObject* object)
{
    return uncountedFace(object, IMidiDeviceManagerInfo::iid) != nullptr;
}

IMixerChannelIndex* mixerChannelIndexOf(CmObject* object)
{
    return static_cast<IMixerChannelIndex*>(uncountedFace(object, IMixerChannelIndex::iid));
}

IMixerChannelSettings* mixerChannelSettingsOf(CmObject* object)
{
    return static_cast<IMixerChannelSettings*>(uncountedFace(object, IMixerChannelSettings::iid));
}

IMixerPanSettings* mixerPanSettingsOf(CmObject* object)
{
    return static_cast<IMixerPanSettings*>(uncountedFace(object, IMixerPanSettings::iid));
}

IMixerDeviceTracks* mixerDeviceTracksOf(CmObject* mixer)
{
    return static_cast<IMixerDeviceTracks*>(uncountedFace(mixer, IMixerDeviceTracks::iid));
}

IInstrumentSlotInfo* instrumentSlotInfoOf(CmObject* node)
{
    return static_cast<IInstrumentSlotInfo*>(uncountedFace(node, IInstrumentSlotInfo::iid));
}

IAudioTrackChannel* audioTrackChannelOf(CmObject* channel)
{
    return static_cast<IAudioTrackChannel*>(uncountedFace(channel, IAudioTrackChannel::iid));
}
