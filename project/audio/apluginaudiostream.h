#pragma once

#include <cstdint>

#include "project/audio/ipluginaudiostream.h"

class CmDelegatingUnknown;
class FComponentDescription;
class FComponentRegistry;
#include "studio/devices/audioaccessstream.h"
#include "studio/devices/audiostream.h"

// The adapter between the program's streams and a stream object a plug-in offers: as an AudioStream
// it opens the foreign stream for accessors; as IPlugAudioStreamCreator it turns a foreign stream
// into an accessor for the plug-in. It holds one reference on its foreign stream. Without one (or
// when the foreign stream does not tell its format) it answers an empty mono 16-bit stream.
// One thread at a time.
class APluginAudioStream : public AudioStream, public Orvantide::IPlugAudioStreamCreator {
    CM_DECLARE_CLASS(APluginAudioStream, AudioStream)
public:
    APluginAudioStream() = default;
    // Takes over the caller's reference on the foreign stream.
    explicit APluginAudioStream(Orvantide::FUnknown* foreignStream);
    // A reference of its own on the same foreign stream.
    APluginAudioStream(const APluginAudioStream& other);
    ~APluginAudioStream() override;

    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    uint32_t addRef() override { return CmObject::addRef(); }
    uint32_t release() override { return CmObject::release(); }

    AudioAccessStream* openAccess(int32_t mode) override;

    int32_t getFrameFormat() override;
    int32_t getFrameSize() override;
    int32_t getByteOrder() override;
    int32_t getChannelCount() override;
    double getSampleRate() override;
    int64_t getFrameCount() override;
    int32_t getSampleFormat() override;
    int32_t getSampleSize() override;

    // Keeps a reference on the stream it is given (released with this object or the next stream).
    Orvantide::IAudioStreamAccessor* createAccessor(Orvantide::FUnknown* foreignStream) override;
    using AudioStream::createAccessor;

    // Registers the wrapper that turns a module's object answering the foreign stream interface
    // into an APluginAudioStream (made at start-up for the program's registry).
    static void registerWrapper(FComponentRegistry& registry);
    // The wrapper: a new stream holding the holder's foreign stream interface, or null when the
    // object does not answer it.
    static CmObject* wrapForeignStream(CmDelegatingUnknown* holder, FComponentDescription* entry);
    // The host class plug-ins obtain the creator from: a stream without a foreign stream, through
    // its creator part (one reference for the caller).
    static Orvantide::FUnknown* createStreamCreator();

    // Nothing of a plug-in's stream can be stored.
    bool readObject(FObjectArchiveBase&) override { return false; }
    bool writeObject(FObjectArchiveBase&) override { return false; }
    bool storeAttributes(FAttributes&) override { return false; }
    bool restoreAttributes(FAttributes&) override { return false; }

private:
    void setForeign(Orvantide::FUnknown* stream); // takes the reference given
    Orvantide::IPtr<Orvantide::IAudioStream> foreignFormat() const;

    Orvantide::FUnknown* m_foreign = nullptr;
};

// A handle on a plug-in stream's access object, whose calls it passes on unchanged.
class PlugAudioAccessStream : public AudioAccessStream {
public:
    // Takes over the reference on the access object.
    PlugAudioAccessStream(APluginAudioStream* owner, Orvantide::IPlugAudioAccess* access);
    ~PlugAudioAccessStream() override;

    int32_t read(int32_t frames, void* buffer) override { return m_access->read(frames, buffer); }
    int32_t write(int32_t frames, const void* buffer) override { return m_access->write(frames, buffer); }
    int64_t seek(int64_t frame) override { return m_access->seek(frame); }
    int64_t getPosition() override { return m_access->getPosition(); }
    bool close() override { return m_access->close() == Orvantide::kResultOk; }

private:
    Orvantide::IPlugAudioAccess* m_access;
};
