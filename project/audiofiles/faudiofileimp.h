#pragma once

#include <cstdint>

#include "foundation/object/cmobject.h"
#include "project/audio/audioaccessor.h"
#include "studio/devices/audiostream.h"
#include "project/audiofiles/iaudiofile.h"

class AudioAccessStream;
class FPath;

// Orvantide::IAudioAccessor over the audio data model's accessor. Used by one plug-in thread at a
// time; only the reference count is atomic.
class FAudioAccImp : public CmObject, public Orvantide::IAudioAccessor {
    CM_DECLARE_CLASS(FAudioAccImp, CmObject)
public:
    FAudioAccImp() = default;
    // Over a stream opened in mode, or over an access stream whose close and release it takes over.
    FAudioAccImp(AudioStream* stream, int32_t mode);
    explicit FAudioAccImp(AudioAccessStream* access);

    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    uint32_t addRef() override { return CmObject::addRef(); }
    uint32_t release() override { return CmObject::release(); }

    bool isOpen() const;
    AudioAccessor* accessor() const { return m_accessor.get(); }

    Orvantide::tresult getFormat(Orvantide::AudioFileFormatRecord* format) override;
    Orvantide::tresult setFormat(const Orvantide::AudioFileFormatRecord* format) override;
    Orvantide::tresult read(int64_t frames, void* buffer, int64_t* framesRead) override;
    Orvantide::tresult write(int64_t frames, const void* buffer, int64_t* framesWritten) override;
    Orvantide::tresult seek(int64_t frame, int64_t* position) override;
    Orvantide::tresult tell(int64_t* position) override;

private:
    Orvantide::IPtr<AudioAccessor> m_accessor;
};

// Orvantide::IAudioFile over AudioFile and the other audio streams. A factory registered under the
// interface identifier makes one with nothing bound. One plug-in thread at a time.
class FAudioFileImp : public CmObject, public Orvantide::IAudioFile {
    CM_DECLARE_CLASS(FAudioFileImp, CmObject)
public:
    // The free bytes on the volume of a path; false when unknown. Replaceable for tests.
    using FreeSpaceQuery = bool (*)(const FPath& path, int64_t& freeBytes);
    static void setFreeSpaceQuery(FreeSpaceQuery query);
    static constexpr int64_t kSpareBytes = 1048576;
    static constexpr int32_t kCopyFrames = 16384;

    FAudioFileImp() = default;

    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    uint32_t addRef() override { return CmObject::addRef(); }
    uint32_t release() override { return CmObject::release(); }

    Orvantide::tresult setStream(Orvantide::FUnknown* stream) override;
    Orvantide::tresult setClip(Orvantide::FUnknown* clip) override;
    Orvantide::tresult createClip(Orvantide::FUnknown** clip) override;
    Orvantide::tresult setPath(Orvantide::FUnknown* path, int32_t format) override;
    Orvantide::tresult getPath(Orvantide::FUnknown** path, int32_t* format) override;
    Orvantide::tresult getFormat(Orvantide::AudioFileFormatRecord* format) override;
    Orvantide::tresult setFormat(const Orvantide::AudioFileFormatRecord* format) override;
    Orvantide::tresult getFrameCount(int64_t* frames) override;
    Orvantide::tresult setFrameCount(int64_t frames) override;
    Orvantide::tresult isOtherByteOrder(bool* other) override;
    Orvantide::tresult createFile(Orvantide::IAudioAccessor** accessor) override;
    Orvantide::tresult openAccessor(bool forWriting, Orvantide::IAudioAccessor** accessor) override;
    // Answers 1 when the copy failed, and then leaves no file.
    Orvantide::tresult convertTo(Orvantide::FUnknown* path, const Orvantide::AudioFileFormatRecord* format) override;

    AudioStream* getStream() const { return m_stream.get(); }

    static void registerFactory();

private:
    void bind(AudioStream* stream);
    void bindNewFileIfNone();

    Orvantide::IPtr<AudioStream> m_stream;
};
