#pragma once

#include "foundation/object/cmobject.h"
#include "project/audiofiles/imediaregistry.h"

namespace OvMedia {

// Makes audio files the media registry's kind "audio file": a path becomes an AudioFile medium when
// a handler can open it and it holds frames. No state.
class AudioFileFactory : public CmObject, public IMediumFactory {
public:
    static constexpr const char* kClassName = "OvMedia::AudioFileFactory";
    static const CmClassInfo* ownClassInfo();
    const CmClassInfo* getClassInfo() const override { return ownClassInfo(); }
    bool isClass(const char* name) const override { return cmClassNameEquals(name, kClassName); }
    const char* getClassName() const override { return kClassName; }
    bool isA(const char* name) const override { return cmClassNameEquals(name, kClassName) || CmObject::isA(name); }
    CmObject* clone() const override { return new AudioFileFactory(*this); }

    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    uint32_t addRef() override { return CmObject::addRef(); }
    uint32_t release() override { return CmObject::release(); }

    // A medium with one reference for the caller, or null.
    IMedium* createMedium(Orvantide::FUnknown* object) override;
};

// Inserts selected audio files into the active project through the pool's media insertion. The
// context menu waits for the window system. No state.
class AudioFileUIHandler : public CmObject, public IMediaUIHandler {
public:
    static constexpr const char* kClassName = "OvMedia::AudioFileUIHandler";
    static const CmClassInfo* ownClassInfo();
    const CmClassInfo* getClassInfo() const override { return ownClassInfo(); }
    bool isClass(const char* name) const override { return cmClassNameEquals(name, kClassName); }
    const char* getClassName() const override { return kClassName; }
    bool isA(const char* name) const override { return cmClassNameEquals(name, kClassName) || CmObject::isA(name); }
    CmObject* clone() const override { return new AudioFileUIHandler(*this); }

    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    uint32_t addRef() override { return CmObject::addRef(); }
    uint32_t release() override { return CmObject::release(); }

    bool handles(Orvantide::FUnknown* object) override;
    Orvantide::tresult perform(const std::vector<Orvantide::FUnknown*>& media, const char* category,
                               const char* action, bool checkOnly) override;
};

// The start-up step: registers the audio file kind with the registry host now or when it comes.
void registerAudioFileMedia();

} // namespace OvMedia
