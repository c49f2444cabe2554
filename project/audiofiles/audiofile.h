#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "files/path/fpath.h"
#include "foundation/object/cminterfaces.h"
#include "foundation/stream/ffiletype.h"
#include "project/audiofiles/iaudiofilecreator.h"
#include "project/audiofiles/iaudiofilereader.h"
#include "project/audiofiles/imedium.h"
#include "project/audiofiles/pattributes.h"
#include "studio/devices/audiostream.h"

class AudioFileHandler;
class FStream;

// An audio stream whose samples live in a file on disk. It keeps the file's path, its format and
// descriptive data as named attributes, its loops, and one format handler chosen from the handler
// registry by the file's type. It decides when a header is read, created or brought up to date and
// hands out access streams; the handler does the format work.
//
// Threads: the owner configures a file from one thread at a time. Access streams it hands out may
// be read on other threads; they share only the format attributes (unchanged while frames are
// read) and the block cache, which locks itself.
class AudioFile : public AudioStream {
    CM_DECLARE_CLASS(AudioFile, AudioStream)
public:
    enum FileFlag : uint16_t {
        kHeaderRead = 0x0001,
        kHeaderDirty = 0x0002,
        kOpenFailed = 0x0004,
        kDeleteOnRelease = 0x0008,
        kHeaderInvalid = 0x0010,
        kReadingHeader = 0x0020,
        kLoopMirrored = 0x0040,
        kCodecData = 0x0080,
        kReserved100 = 0x0100,
        kArchived = 0x0200,
    };

    // Registry flag bits.
    static constexpr uint32_t kRegisterFirst = 0x1;
    static constexpr uint32_t kBuiltIn = 0x2;
    static constexpr uint32_t kWritable = 0x4;
    static constexpr uint32_t kCompressed = 0x8;

    using HandlerCreator = AudioFileHandler* (*)(AudioFile* file);
    using Sniffer = bool (*)(const FPath& path);

    AudioFile() : AudioFile(nullptr, false) {}
    // isNew: the object describes a file still to be created, and never reads a header.
    AudioFile(FPath* path, bool isNew);
    ~AudioFile() override;

    AudioFile* getAudioFile() override { return this; }

    // IAudioFileCreator, IAudioFileReader and OvMedia::IMedium, besides what AudioStream answers.
    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;

    // Both stored forms of a project.
    bool readObject(FObjectArchiveBase& archive) override;
    bool writeObject(FObjectArchiveBase& archive) override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

    // The maker clusters use for files on a path (installed at start-up).
    static Orvantide::IPtr<AudioStream> makeFile(const FPath& path, bool isNew, uint32_t addedFlags,
                                                 AudioStream* formatOf);

    // --- the stream
    bool isAvailable() override;
    CmObject* getSourceObject() override { return m_path.get(); }
    bool relocate(CmObject* path) override;
    AudioAccessStream* createAccess(int32_t mode) override;
    AudioAccessStream* openAccess(int32_t mode) override;
    bool getSpeakerArrangement(ASpeakerArrangement& arrangement) override;
    [[nodiscard]] bool removeFromDisk();
    bool isUncompressed();
    void markFormatAttributes();

    int32_t getFrameFormat() override;
    int32_t getFrameSize() override;
    int32_t getByteOrder() override;
    int32_t getChannelCount() override;
    double getSampleRate() override;
    int64_t getFrameCount() override;
    int32_t getSampleFormat() override;
    int32_t getSampleSize() override;
    float getBitRate() override;

    // --- setting up a file to create
    bool setSampleFormat(int32_t format);
    bool setSampleSize(int32_t bits);
    bool setChannelCount(int32_t channels);
    bool setSampleRate(float rate);
    void setSpeakerArrangement(const ASpeakerArrangement& arrangement);
    void applySpeakerArrangement(const ASpeakerArrangement& arrangement);
    void copyFormatFrom(AudioStream& stream, bool all);
    // Rewrites the header when dirty (or forced); false when that failed, and the file stays dirty.
    [[nodiscard]] bool flushHeader(bool force);
    void resetAttributes(bool pathOnly);
    void resetFormatAttributes();
    // "bext" sets "ChunkBroadast", "IXML" sets "ChunkIXML".
    void setChunkPresent(uint32_t chunkId, bool present);
    bool canWrite();
    // 4 open failed, 1 no handler, 2 header invalid, 0 random access, 8 otherwise.
    int32_t getStatus();
    OvMedia::PAttributes& getAttributes();

    // --- attribute helpers; setters mark the header dirty unless a header is being read
    OvMedia::PAttributes& attributes() { return m_attributes; }
    bool hasAttribute(const char* name) { return m_attributes.hasAttribute(name); }
    bool findIntAttribute(const char* name, int64_t& value) { return m_attributes.findInt(name, value); }
    bool findDoubleAttribute(const char* name, double& value) { return m_attributes.findFloat(name, value); }
    const char* findStringAttribute(const char* name) { return m_attributes.findString(name); }
    CmObject* findObjectAttribute(const char* name);
    bool setIntAttribute(const char* name, int64_t value, int32_t flags);
    bool setDoubleAttribute(const char* name, double value, int32_t flags);
    bool setStringAttribute(const char* name, const char* text, int32_t flags);
    bool setObjectAttribute(const char* name, CmObject* object, int32_t flags);
    void setFrameCount(int64_t frames);
    void setOriginTime(double seconds);
    double getOriginTime();
    // The identifier that names this file across moves (kept by the projects that use it, not in the
    // file); empty when it has none.
    const std::string& getUniqueId() const { return m_uniqueId; }
    void setUniqueId(const char* id) { m_uniqueId = id ? id : ""; }

    // --- loops: pairs of (start, end) frames
    int32_t getLoopCount();
    bool getLoop(int32_t index, int64_t& start, int64_t& end);
    bool setLoop(int32_t index, int64_t start, int64_t end);
    bool addLoop(int64_t start, int64_t end);
    void setMaxLoops(int32_t count) { m_maxLoops = count; }
    // The file's format keeps loop markers.
    bool canHoldLoops()
    {
        ensureHeader();
        return m_maxLoops > 0;
    }

    // --- flags and parts
    // Formats that may only be read (loop files) mark the stream read-only while parsing.
    void setReadOnly(bool on) { m_flags = on ? (m_flags | kReadOnly) : (m_flags & ~uint32_t(kReadOnly)); }
    uint16_t getFileFlags() const { return m_fileFlags; }
    bool hasFileFlag(uint16_t flag) const { return (m_fileFlags & flag) != 0; }
    void setFileFlag(uint16_t flag, bool on)
    {
        m_fileFlags = on ? (m_fileFlags | flag) : (m_fileFlags & ~flag);
    }
    // Dirty unless a header is being read.
    void markDirty()
    {
        if (!hasFileFlag(kReadingHeader))
            setFileFlag(kHeaderDirty, true);
    }
    AudioFileHandler* getHandler() const { return m_handler.get(); }
    FPath* getPath() const { return m_path.get(); }
    // The file type the path has (from its extension); a handler may change it (broadcast files).
    const FFileType& getFileType() const { return m_fileType; }
    void setFileType(const FFileType& type) { m_fileType = type; }
    bool ensureHeader();
    bool findHandler();
    void updateFrameSize();

    // --- the handler registry (program-wide; filled at start-up)
    static bool registerHandler(const FFileType& fileType, HandlerCreator creator, Sniffer sniffer,
                                uint32_t flags);
    static bool canOpen(const FPath& path, bool sniff);
    static bool collectFileTypes(std::vector<FFileType>& types, uint32_t mustHave, uint32_t mustNotHave);
    static const FFileType* getFileTypeAt(int32_t index);
    static int32_t countHandlers();

protected:
    AudioFile(const AudioFile& other);

private:
    class Creator final : public Orvantide::InnerInterface<Orvantide::IAudioFileCreator> {
    public:
        explicit Creator(AudioFile& file) : InnerInterface(static_cast<CmObject&>(file)), m_file(file) {}
        int32_t getFormatCount() override;
        bool getFormat(int32_t index, FFileType& fileType) override;
        bool setPath(Orvantide::FUnknown* path) override;
        bool setSampleFormat(int32_t format) override { return m_file.setSampleFormat(format); }
        bool setSampleSize(int32_t bits) override { return m_file.setSampleSize(bits); }
        bool setChannelCount(int32_t channels) override { return m_file.setChannelCount(channels); }
        bool setSampleRate(float rate) override { return m_file.setSampleRate(rate); }
        Orvantide::IAudioStreamAccessor* create() override;

    private:
        AudioFile& m_file;
    };
    class Reader final : public Orvantide::InnerInterface<Orvantide::IAudioFileReader> {
    public:
        explicit Reader(AudioFile& file) : InnerInterface(static_cast<CmObject&>(file)), m_file(file) {}
        bool setPath(Orvantide::FUnknown* path) override;
        int32_t getStatus() override { return m_file.getStatus(); }

    private:
        AudioFile& m_file;
    };
    class Medium final : public Orvantide::InnerInterface<OvMedia::IMedium> {
    public:
        explicit Medium(AudioFile& file) : InnerInterface(static_cast<CmObject&>(file)), m_file(file) {}
        OvMedia::IAttributes* getAttributes() override { return &m_file.getAttributes(); }
        void resetFormatAttributes() override { m_file.resetFormatAttributes(); }
        void setChunkPresent(uint32_t chunkId, bool present) override
        {
            m_file.setChunkPresent(chunkId, present);
        }
        bool canWrite() override { return m_file.canWrite(); }

    private:
        AudioFile& m_file;
    };

    void setPathAttribute();
    void restoreFormat(int64_t frames, double rate, int64_t sampleSize, int64_t frameSize,
                       int64_t frameFormat, int64_t sampleFormat, int64_t byteOrder, bool all);
    bool loopPair(int32_t index, int32_t& pair);

    Orvantide::IPtr<AudioFileHandler> m_handler;
    std::string m_uniqueId;
    uint16_t m_fileFlags = 0;
    OvMedia::PAttributes m_attributes;
    Orvantide::IPtr<FPath> m_path;
    FFileType m_fileType;
    int32_t m_maxLoops = 0;
    std::vector<int64_t> m_loops;
    Creator m_creator{*this};
    Reader m_reader{*this};
    Medium m_medium{*this};
};
