#include "project/audiofiles/audiofilemedia.h"

#include <cstring>

#include "files/path/fpath.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cminterfaces.h"
#include "foundation/startup/finitializer.h"
#include "project/audiofiles/audiofile.h"
#include "project/audiofiles/imedium.h"
#include "project/audiofiles/paudioclip.h"

namespace OvMedia {

const Orvantide::TUID IMediumFactory::iid = {0x5B, 0x0E, 0x2D, 0x71, 0x94, 0x3A, 0x4C, 0x1F,
                                              0x8E, 0x62, 0xA1, 0x37, 0x0C, 0xD9, 0x45, 0x2B};
const Orvantide::TUID IMediaUIHandler::iid = {0x2A, 0x7C, 0x91, 0x0E, 0x6B, 0x58, 0x4D, 0x33,
                                               0xB4, 0x1F, 0x0A, 0x9E, 0x6D, 0x27, 0xC8, 0x51};

static CmClassInfo s_audioFileFactoryClassInfo("OvMedia::AudioFileFactory", CmObject::ownClassInfo(),
                                               &cmCreate<AudioFileFactory>,
                                               static_cast<uint16_t>(sizeof(AudioFileFactory)), 0);
const CmClassInfo* AudioFileFactory::ownClassInfo()
{
    return &s_audioFileFactoryClassInfo;
}

static CmClassInfo s_audioFileUIHandlerClassInfo("OvMedia::AudioFileUIHandler", CmObject::ownClassInfo(),
                                                 &cmCreate<AudioFileUIHandler>,
                                                 static_cast<uint16_t>(sizeof(AudioFileUIHandler)), 0);
const CmClassInfo* AudioFileUIHandler::ownClassInfo()
{
    return &s_audioFileUIHandlerClassInfo;
}

namespace audiofilemedia_detail {

struct Registration {
    IMediaRegistryHost* host = nullptr;
    bool wanted = false; // the start-up step ran
    bool done = false;   // registered with the host
    Orvantide::IPtr<AudioFileFactory> factory;
    Orvantide::IPtr<AudioFileUIHandler> handler;
};

Registration& registration()
{
    static Registration s_registration;
    return s_registration;
}

void registerWithHost()
{
    Registration& r = registration();
    if (!r.wanted || r.done || !r.host)
        return;
    if (!r.factory)
        r.factory = Orvantide::IPtr<AudioFileFactory>::adopt(new AudioFileFactory);
    if (!r.handler)
        r.handler = Orvantide::IPtr<AudioFileUIHandler>::adopt(new AudioFileUIHandler);
    r.host->registerFactory(r.factory.get());
    r.host->registerUIHandler(r.handler.get());
    r.host->addMediumToPathFilter("AudioFile");
    r.done = true;
}

bool startAudioFileMedia()
{
    registerAudioFileMedia();
    return true;
}

const FInitializer s_audioFileMediaStart(&startAudioFileMedia, "AudioFileMedia");

bool isKnownAction(const char* action)
{
    static const char* const kActions[] = {
        "Insert into Project at Cursor", "Insert into Project at Left Locator", "Insert into Project at Origin",
        "Insert into Project at Timecode Position", "Insert on new track into Project at Left Locator"};
    for (const char* known : kActions)
        if (std::strcmp(known, action) == 0)
            return true;
    return false;
}

} // namespace audiofilemedia_detail

void registerAudioFileMedia()
{
    audiofilemedia_detail::registration().wanted = true;
    audiofilemedia_detail::registerWithHost();
}

void setMediaRegistryHost(IMediaRegistryHost* host)
{
    auto& r = audiofilemedia_detail::registration();
    r.host = host;
    r.done = false;
    audiofilemedia_detail::registerWithHost();
}

IMediaRegistryHost* getMediaRegistryHost()
{
    return audiofilemedia_detail::registration().host;
}

// ---------------------------------------------------------------------------------------------- factory

Orvantide::tresult AudioFileFactory::queryInterface(const Orvantide::TUID iid, void** obj)
{
    if (Orvantide::offerInterface(iid, obj, static_cast<CmObject*>(this),
                                  {{IMediumFactory::iid, static_cast<IMediumFactory*>(this)}}))
        return Orvantide::kResultOk;
    return CmObject::queryInterface(iid, obj);
}

IMedium* AudioFileFactory::createMedium(Orvantide::FUnknown* object)
{
    auto* path = castTo<FPath>(cmObjectOf(object));
    if (!path || !path->isClass("FNPath"))
        return nullptr;
    if (!AudioFile::canOpen(*path, true))
        return nullptr;
    auto copy = Orvantide::IPtr<FPath>::adopt(static_cast<FPath*>(path->clone()));
    auto file = Orvantide::IPtr<AudioFile>::adopt(new AudioFile(copy.get(), false));
    copy = nullptr;
    if (file->getFrameCount() <= 0)
        return nullptr;
    void* medium = nullptr;
    if (file->queryInterface(IMedium::iid, &medium) != Orvantide::kResultOk)
        return nullptr;
    return static_cast<IMedium*>(medium);
}

// ---------------------------------------------------------------------------------------------- handler

Orvantide::tresult AudioFileUIHandler::queryInterface(const Orvantide::TUID iid, void** obj)
{
    if (Orvantide::offerInterface(iid, obj, static_cast<CmObject*>(this),
                                  {{IMediaUIHandler::iid, static_cast<IMediaUIHandler*>(this)}}))
        return Orvantide::kResultOk;
    return CmObject::queryInterface(iid, obj);
}

bool AudioFileUIHandler::handles(Orvantide::FUnknown* object)
{
    CmObject* o = cmObjectOf(object);
    return o && o->isA("AudioFile");
}

Orvantide::tresult AudioFileUIHandler::perform(const std::vector<Orvantide::FUnknown*>& media, const char* category,
                                               const char* action, bool checkOnly)
{
    if (!category || !action || std::strcmp(category, "Media") != 0)
        return Orvantide::kResultFalse;
    if (std::strcmp(action, "Open") == 0)
        return perform(media, category, "Insert on new track into Project at Left Locator", checkOnly);
    if (!audiofilemedia_detail::isKnownAction(action))
        return Orvantide::kResultFalse;
    IMediaRegistryHost* host = getMediaRegistryHost();
    if (!host || !host->hasActiveProject())
        return Orvantide::kResultFalse;
    std::vector<Orvantide::IPtr<CmObject>> owned;
    std::vector<CmObject*> objects;
    for (Orvantide::FUnknown* medium : media) {
        CmObject* object = cmObjectOf(medium);
        auto* stream = castTo<AudioStream>(object);
        if (!stream)
            continue;
        if (checkOnly)
            return Orvantide::kResultOk;
        if (AudioFile* file = castTo<AudioFile>(object)) {
            auto clip = Orvantide::IPtr<CmObject>::adopt(new PAudioClip(static_cast<AudioStream*>(file)));
            objects.push_back(clip.get());
            owned.push_back(std::move(clip));
        } else {
            objects.push_back(stream);
        }
    }
    return host->insertMedia(category, action, objects, checkOnly);
}

} // namespace OvMedia
