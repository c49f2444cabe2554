#pragma once

#include <cstdint>

#include "foundation/object/cmobject.h"
#include "studio/devices/iaudiostream.h"

class AudioAccessStream;
class ASpeakerArrangement;
class AudioFile;

// The base of the pull-model audio streams (files, clusters, memory, processing chains). A stream is
// never read directly: openAccess hands out an AudioAccessStream, which an accessor of the audio data
// model wraps and converts. Engine events and players hold streams by reference. The format answers
// here are the defaults of a stream that knows nothing; real streams override them.
//
// Threads: the format questions may come from any thread that holds a reference; a stream's own
// state belongs to one thread at a time.
class AudioStream : public CmObject, public Orvantide::IAudioStream {
    CM_DECLARE_CLASS(AudioStream, CmObject)
public:
    enum Flag : uint32_t { kLocked = 0x1, kReadOnly = 0x4 };
    // Open modes of the file layer, passed through.
    enum Mode : int32_t { kRead = 1, kWrite = 2, kOthersRead = 4, kOthersWrite = 8 };

    AudioStream() = default;
    ~AudioStream() override = default;

    // CmObject and IAudioStream share one count.
    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    uint32_t addRef() override { return CmObject::addRef(); }
    uint32_t release() override { return CmObject::release(); }

    // The object part behind an IAudioStream, or null for an interface of another implementation.
    static AudioStream* fromInterface(Orvantide::FUnknown* unknown);

    virtual bool isAvailable() { return true; }
    // The object that tells where the data lives (a file's path); streams over the same source are
    // equal.
    virtual CmObject* getSourceObject() { return nullptr; }
    virtual bool relocate(CmObject* source)
    {
        (void)source;
        return false;
    }
    // A handle for creating or rewriting the data, or null. The base has no data to open.
    virtual AudioAccessStream* createAccess(int32_t mode)
    {
        (void)mode;
        return nullptr;
    }
    // A handle on the existing data, or null.
    virtual AudioAccessStream* openAccess(int32_t mode)
    {
        (void)mode;
        return nullptr;
    }
    virtual void setLocked(bool locked);
    virtual bool isLocked() { return (m_flags & kLocked) != 0; }
    virtual bool refreshAvailability() { return false; }
    virtual bool isReadOnly() { return (m_flags & kReadOnly) != 0; }
    // The arrangement for the channel count (mono, stereo, 5.1, 7.1, or unnamed channels).
    virtual bool getSpeakerArrangement(ASpeakerArrangement& arrangement);
    virtual AudioFile* getAudioFile() { return nullptr; }

    bool isEqual(const CmObject* other) const override;
    int32_t compare(const CmObject* other) const override;
    bool readObject(FObjectArchiveBase& archive) override;
    bool writeObject(FObjectArchiveBase& archive) override
    {
        (void)archive;
        return true;
    }
    bool storeAttributes(FAttributes& attributes) override
    {
        (void)attributes;
        return true;
    }
    bool restoreAttributes(FAttributes& attributes) override
    {
        (void)attributes;
        return true;
    }

    Orvantide::FUnknown* getSourceInterface() override;
    int32_t getFrameFormat() override { return 0; }
    int32_t getFrameSize() override { return 0; }
    int32_t getByteOrder() override { return 0; }
    int32_t getChannelCount() override { return 1; }
    double getSampleRate() override { return 1.0; }
    int64_t getFrameCount() override { return 0; }
    int32_t getSampleFormat() override { return 1; }
    int32_t getSampleSize() override;
    float getBitRate() override;
    Orvantide::IAudioStreamAccessor* createAccessor() override;

    // The maker of createAccessor's accessors, which live in a higher library; null until installed.
    using AccessorCreator = Orvantide::IAudioStreamAccessor* (*)(AudioStream* stream);
    static void setAccessorCreator(AccessorCreator creator);

protected:
    AudioStream(const AudioStream& other) : CmObject(other), Orvantide::IAudioStream(), m_flags(other.m_flags)
    {
    }

    uint32_t m_flags = 0;
};
