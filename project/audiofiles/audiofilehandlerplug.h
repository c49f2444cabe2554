#pragma once

#include <cstdint>
#include <string>

#include "foundation/component/iplugininithook.h"
#include "foundation/object/cmobject.h"
#include "foundation/object/fuid.h"
#include "foundation/stream/ffiletype.h"
#include "project/audiofiles/audiofileaccessstream.h"
#include "project/audiofiles/audiofilehandler.h"
#include "project/audiofiles/iaudiocodec.h"

class FComponentRegistry;
class FDefaultPool;

// One registered codec plug-in class: its file type, class and capability flags. The codec list is
// program-wide, in registration order, and keeps its records to the end (the file-type registry
// points at their types). User-interface thread.
class APlugMetaHandler : public CmObject {
    CM_DECLARE_CLASS(APlugMetaHandler, CmObject)
public:
    APlugMetaHandler() = default;
    APlugMetaHandler(const APlugMetaHandler& other) = default;

    FFileType fileType;
    FUID classId;
    std::string className;
    int32_t codecFlags = 0;
    // The registry whose module makes the class (the program's unless a test gave its own).
    FComponentRegistry* components = nullptr;

    // Appends a codec and registers its type with the audio file handlers and the file types.
    static APlugMetaHandler* registerCodec(const FFileType& fileType, const PClassInfo& classInfo,
                                           int32_t codecFlags, FComponentRegistry* components);
    static APlugMetaHandler* findCodec(const FFileType& fileType);
    static int32_t getCodecFlags(const FFileType& fileType);
    static int32_t countCodecs();

    // A new component of the class with the codec interface (each with one reference); false when
    // either is missing.
    bool createCodec(Orvantide::FUnknown*& component, Orvantide::IAudioCodec*& codec) const;
};

// Tells the codec list of every "AudioFileHandler" class the component registry registers: from
// the class cache without loading the module, or from the loaded module (whose answers it caches).
class APlugHandlerInitHook final : public IPluginInitHook {
public:
    // components: the registry the hook is added to; null for the program's.
    explicit APlugHandlerInitHook(FComponentRegistry* components) : m_components(components) {}
    void classFromCache(FModule* module, const PClassInfo& info, int32_t index, FDefaults* cache) override;
    void classFromModule(FModule* module, const PClassInfo& info, int32_t index, FDefaults* cache) override;

    // "<class id>_FileType" and "<class id>_Flags".
    static std::string cacheKey(const PClassInfo& info, const char* what);

private:
    FComponentRegistry* m_components;
};

// The handler of a file of a codec's type: the codec's decoder and encoder do the format work. Holds
// the codec (initialised with the host context) and the component it came from.
class AudioFileHandlerPlug : public AudioFileHandler {
    CM_DECLARE_CLASS(AudioFileHandlerPlug, AudioFileHandler)
public:
    AudioFileHandlerPlug() : AudioFileHandler(nullptr) {}
    // Takes over one reference of each.
    AudioFileHandlerPlug(AudioFile* file, Orvantide::FUnknown* component, Orvantide::IAudioCodec* codec);
    AudioFileHandlerPlug(const AudioFileHandlerPlug&) = delete;
    ~AudioFileHandlerPlug() override;

    // The handler registry's creator for codec types.
    static AudioFileHandler* create(AudioFile* file);

    bool supportsWriting() const override { return (flags() & Orvantide::IAudioCodec::kWritable) != 0; }
    bool canRandomAccess() const override { return (flags() & Orvantide::IAudioCodec::kRandomAccess) != 0; }
    bool createHeader(FStream& stream) override;
    bool parseHeader(FStream& stream) override;
    bool rewriteHeader(FStream& stream) override;
    AudioAccessStream* openReadStream(int32_t mode) override;
    AudioAccessStream* createStream(int32_t mode) override;

    Orvantide::IAudioCodec* getCodec() const { return m_codec; }

private:
    int32_t flags() const { return m_codec ? m_codec->getFlags() : 0; }
    void ensurePathAttribute();

    Orvantide::FUnknown* m_component = nullptr;
    Orvantide::IAudioCodec* m_codec = nullptr;
};

// Frames of a codec file through its decoder (reading) or encoder (writing).
class AudioPlugCodecStream : public AudioFileAccessStream {
public:
    // Takes over the reference of the decoder or encoder (one of them).
    AudioPlugCodecStream(AudioFile* file, Orvantide::IPtr<FStream> fileStream, Orvantide::IAudioDecoder* decoder,
                         Orvantide::IAudioEncoder* encoder);
    ~AudioPlugCodecStream() override;

    int32_t read(int32_t frames, void* buffer) override;
    int32_t write(int32_t frames, const void* buffer) override;
    int64_t seek(int64_t frame) override;
    int64_t getPosition() override { return m_framePosition; }
    bool close() override;

private:
    Orvantide::IAudioDecoder* m_decoder;
    Orvantide::IAudioEncoder* m_encoder;
    int64_t m_framePosition = 0;
};

// A codec's settings kept in the stored defaults under "<prefix>\<codec name>".
class AudioCodecSettings : public CmObject {
    CM_DECLARE_CLASS(AudioCodecSettings, CmObject)
public:
    AudioCodecSettings() = default;
    explicit AudioCodecSettings(const char* name) : m_name(name ? name : "") {}

    virtual bool getState(OvMedia::IAttributes& attributes);
    virtual bool setState(OvMedia::IAttributes& attributes);
    // The settings view waits for the window system.
    virtual CmObject* createEditor() { return nullptr; }
    // False when nothing is stored under the key (as after the codec was renamed).
    virtual bool restore(const char* prefix);
    virtual bool store(const char* prefix);

    const std::string& getName() const { return m_name; }
    // The pool the settings live in; the program's when null.
    static void setDefaultPool(FDefaultPool* pool);

protected:
    std::string m_name;
};

class AudioPlugCodecSettings : public AudioCodecSettings {
    CM_DECLARE_CLASS(AudioPlugCodecSettings, AudioCodecSettings)
public:
    AudioPlugCodecSettings() = default;
    // Takes over one reference of each.
    AudioPlugCodecSettings(const char* name, Orvantide::IAudioCodecSettings* settings, Orvantide::FUnknown* component);
    AudioPlugCodecSettings(const AudioPlugCodecSettings&) = delete;
    ~AudioPlugCodecSettings() override;

    // For a registered codec: its settings object, or null when the codec has none or fails.
    static Orvantide::IPtr<AudioPlugCodecSettings> create(const FFileType& fileType);

    bool getState(OvMedia::IAttributes& attributes) override;
    bool setState(OvMedia::IAttributes& attributes) override;

private:
    Orvantide::IAudioCodecSettings* m_settings = nullptr;
    Orvantide::FUnknown* m_component = nullptr;
};
