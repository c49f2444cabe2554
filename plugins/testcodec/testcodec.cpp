// A small codec module for the tests of codec plug-ins. Its files: "TCOD", channels (16-bit), sample
// rate (32-bit), frame count (32-bit), all little-endian, then 16-bit little-endian frames. Three
// classes of the category "AudioFileHandler":
//   "Test Codec"    (".tcod", flags 0x1C: writable, random access, compressed; with settings)
//   "Stream Codec"  (".tcos", flags 0x4: writable, sequential only)
//   "Refusing Codec" (".tcor", flags 0x4: its initialize fails)
// Each call the program makes is logged (WS_MODULE_LOG) so that tests see whether the module loaded.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/component/ipluginfactory.h"
#include "foundation/stream/ffiletype.h"
#include "foundation/stream/ibstream.h"
#include "project/audiofiles/iattributes.h"
#include "project/audiofiles/iaudiocodec.h"

#define WS_CODEC_EXPORT extern "C" __attribute__((visibility("default")))

namespace testcodec {

using namespace Orvantide;

// The module links nothing of the program, so it spells out the base interface identifier and fills
// the attribute values (16 bytes: type word, value at byte 8) byte by byte.
constexpr TUID kUnknownIid = WS_IID_BYTES(0x00000000u, 0x00000000u, 0xC0000000u, 0x00000046u);
constexpr TUID kTestCodec = WS_IID_BYTES(0x7E57C0DEu, 0x00000001u, 0x11111111u, 0x22222222u);
constexpr TUID kStreamCodec = WS_IID_BYTES(0x7E57C0DEu, 0x00000002u, 0x11111111u, 0x22222222u);
constexpr TUID kRefusingCodec = WS_IID_BYTES(0x7E57C0DEu, 0x00000003u, 0x11111111u, 0x22222222u);

struct alignas(8) Value {
    uint16_t type = 0;
    uint16_t unused[3] = {};
    union {
        int64_t integer;
        double floating;
    } v = {0};
    AttributeVariant& variant() { return *reinterpret_cast<AttributeVariant*>(this); }
    const AttributeVariant& variant() const { return *reinterpret_cast<const AttributeVariant*>(this); }
};
static_assert(sizeof(Value) == sizeof(AttributeVariant));
constexpr uint16_t kInteger = 0x01, kFloat = 0x02;

void moduleLog(const char* word)
{
    const char* path = std::getenv("WS_MODULE_LOG");
    if (!path)
        return;
    if (FILE* file = std::fopen(path, "a")) {
        std::fprintf(file, "%s\n", word);
        std::fclose(file);
    }
}

bool sameId(const TUID a, const TUID b)
{
    return std::memcmp(a, b, 16) == 0;
}

int64_t getInt(OvMedia::IAttributes* set, const char* name)
{
    Value value;
    if (set->getAttribute(name, value.variant()) != kResultOk || (value.type & ~(kInteger | kFloat)) != 0)
        return 0;
    return (value.type & kInteger) ? value.v.integer : (value.type & kFloat) ? int64_t(value.v.floating) : 0;
}

void setInt(OvMedia::IAttributes* set, const char* name, int64_t number, int32_t flags)
{
    Value value;
    value.type = kInteger;
    value.v.integer = number;
    (void)set->setAttribute(name, value.variant(), flags);
}

void setFloat(OvMedia::IAttributes* set, const char* name, double number, int32_t flags)
{
    Value value;
    value.type = kFloat;
    value.v.floating = number;
    (void)set->setAttribute(name, value.variant(), flags);
}

uint32_t le32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

constexpr int32_t kHeaderBytes = 16;

template <class Interface> class Counted : public Interface {
public:
    tresult queryInterface(const TUID iid, void** obj) override
    {
        if (sameId(iid, kUnknownIid)) {
            this->addRef();
            *obj = this;
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32_t addRef() override { return ++m_count; }
    uint32_t release() override
    {
        if (--m_count == 0) {
            delete this;
            return 0;
        }
        return m_count;
    }
    virtual ~Counted() = default;

private:
    uint32_t m_count = 1;
};

bool readExactly(IBStream* stream, void* buffer, int32_t bytes)
{
    int32_t got = 0;
    return stream->read(buffer, bytes, &got) == kResultOk && got == bytes;
}

class Decoder final : public Counted<IAudioDecoder> {
public:
    ~Decoder() override { close(); }
    tresult open(IBStream* stream, OvMedia::IAttributes* set) override
    {
        uint8_t header[kHeaderBytes];
        if (!stream || !set || stream->seek(0, 0, nullptr) != kResultOk || !readExactly(stream, header, kHeaderBytes) ||
            std::memcmp(header, "TCOD", 4) != 0)
            return kResultFalse;
        m_channels = int32_t(header[4] | header[5] << 8);
        const uint32_t rate = le32(header + 8);
        m_frames = le32(header + 12);
        if (m_channels < 1 || m_channels > 8 || rate == 0)
            return kResultFalse;
        OvMedia::IAttributes* a = set;
        setInt(a, "AudioChannels", m_channels, 2);
        setFloat(a, "AudioSampleRate", rate, 2);
        setInt(a, "AudioSampleSize", 16, 2);
        setInt(a, "AudioSampleFormat", 1, 1);
        setInt(a, "AudioFrameSize", 2 * m_channels, 1);
        setInt(a, "AudioByteOrder", 0, 1);
        setInt(a, "AudioFrameFormat", 0, 1);
        setInt(a, "MediaFrameCount", m_frames, 2);
        stream->addRef();
        m_stream = stream;
        m_position = 0;
        return kResultOk;
    }
    int32_t read(void* buffer, int32_t frames) override
    {
        if (!m_stream || frames < 0)
            return -1;
        const int64_t left = int64_t(m_frames) - m_position;
        const int32_t n = int32_t(frames < left ? frames : left);
        if (n <= 0)
            return 0;
        int32_t got = 0;
        if (m_stream->read(buffer, n * 2 * m_channels, &got) != kResultOk)
            return -1;
        m_position += got / (2 * m_channels);
        return got / (2 * m_channels);
    }
    int64_t seek(int64_t frame) override
    {
        if (!m_stream || frame < 0 || frame > m_frames)
            return -1;
        if (m_stream->seek(kHeaderBytes + frame * 2 * m_channels, 0, nullptr) != kResultOk)
            return -1;
        m_position = frame;
        return frame;
    }
    void close() override
    {
        if (m_stream)
            m_stream->release();
        m_stream = nullptr;
    }

private:
    IBStream* m_stream = nullptr;
    int32_t m_channels = 0;
    uint32_t m_frames = 0;
    int64_t m_position = 0;
};

class Encoder final : public Counted<IAudioEncoder> {
public:
    ~Encoder() override { close(); }
    tresult open(IBStream* stream, OvMedia::IAttributes* set) override
    {
        if (!stream || !set || !writeHeader(stream, set, 0))
            return kResultFalse;
        stream->addRef();
        m_stream = stream;
        m_channels = int32_t(getInt(set, "AudioChannels"));
        return kResultOk;
    }
    tresult finish(IBStream* stream, OvMedia::IAttributes* set) override
    {
        if (!stream || !set)
            return kResultFalse;
        int64_t end = 0;
        if (stream->seek(0, 2, &end) != kResultOk)
            return kResultFalse;
        const bool ok = writeHeader(stream, set, uint32_t(getInt(set, "MediaFrameCount")));
        (void)stream->seek(end, 0, nullptr);
        return ok ? kResultOk : kResultFalse;
    }
    int32_t write(const void* buffer, int32_t frames) override
    {
        if (!m_stream || frames < 0)
            return -1;
        int32_t put = 0;
        if (m_stream->write(buffer, frames * 2 * m_channels, &put) != kResultOk)
            return -1;
        return put / (2 * m_channels);
    }
    void close() override
    {
        if (m_stream)
            m_stream->release();
        m_stream = nullptr;
    }

private:
    // Only 16-bit files of 1 to 8 channels.
    static bool writeHeader(IBStream* stream, OvMedia::IAttributes* set, uint32_t frames)
    {
        OvMedia::IAttributes* a = set;
        const int64_t channels = getInt(a, "AudioChannels");
        const int64_t rate = getInt(a, "AudioSampleRate");
        if (channels < 1 || channels > 8 || rate <= 0 || getInt(a, "AudioSampleSize") != 16)
            return false;
        uint8_t header[kHeaderBytes] = {'T', 'C', 'O', 'D'};
        header[4] = uint8_t(channels);
        put32(header + 8, uint32_t(rate));
        put32(header + 12, frames);
        int32_t put = 0;
        return stream->seek(0, 0, nullptr) == kResultOk && stream->write(header, kHeaderBytes, &put) == kResultOk &&
               put == kHeaderBytes;
    }

    IBStream* m_stream = nullptr;
    int32_t m_channels = 1;
};

// Keeps one setting, "Quality".
class Settings final : public Counted<IAudioCodecSettings> {
public:
    tresult getState(OvMedia::IAttributes* set) override
    {
        if (!set)
            return kResultFalse;
        setInt(set, "Quality", m_quality, 0);
        return kResultOk;
    }
    tresult setState(OvMedia::IAttributes* set) override
    {
        if (!set || !set->hasAttribute("Quality"))
            return kResultFalse;
        m_quality = getInt(set, "Quality");
        return kResultOk;
    }

private:
    int64_t m_quality = 5;
};

class Codec final : public Counted<IAudioCodec> {
public:
    explicit Codec(int32_t kind) : m_kind(kind) { moduleLog("codec"); }
    tresult queryInterface(const TUID iid, void** obj) override
    {
        if (sameId(iid, IAudioCodec::iid)) {
            addRef();
            *obj = this;
            return kResultOk;
        }
        return Counted<IAudioCodec>::queryInterface(iid, obj);
    }
    tresult initialize(FUnknown* context) override
    {
        moduleLog("initialize");
        return context && m_kind != 3 ? kResultOk : kResultFalse;
    }
    void terminate() override { moduleLog("terminate"); }
    void getFileType(void* out) override
    {
        auto* record = static_cast<FFileType::ComponentRecord*>(out);
        std::memset(record, 0, sizeof *record);
        record->macType = 0x54434F44u; // "TCOD"
        std::strcpy(record->dosExtension, m_kind == 1 ? "tcod" : m_kind == 2 ? "tcos" : "tcor");
        std::strcpy(record->description, m_kind == 1 ? "Test Codec File" : m_kind == 2 ? "Stream Codec File"
                                                                                      : "Refused Codec File");
    }
    IAudioEncoder* createEncoder() override { return new Encoder; }
    IAudioDecoder* createDecoder() override { return new Decoder; }
    IAudioCodecSettings* createSettings() override { return m_kind == 1 ? new Settings : nullptr; }
    int32_t getFlags() override { return m_kind == 1 ? 0x1C : 0x4; }

private:
    int32_t m_kind;
};

class Factory final : public Counted<IPluginFactory> {
public:
    tresult queryInterface(const TUID iid, void** obj) override
    {
        if (sameId(iid, IPluginFactory::iid)) {
            addRef();
            *obj = this;
            return kResultOk;
        }
        return Counted<IPluginFactory>::queryInterface(iid, obj);
    }
    tresult getFactoryInfo(PFactoryInfo* info) override
    {
        std::memset(info, 0, sizeof *info);
        std::strcpy(info->vendor, "Codec Maker");
        return kResultOk;
    }
    int32_t countClasses() override { return 3; }
    tresult getClassInfo(int32_t index, PClassInfo* info) override
    {
        if (index < 0 || index > 2)
            return kInvalidArgument;
        std::memset(info, 0, sizeof *info);
        std::memcpy(info->cid, index == 0 ? kTestCodec : index == 1 ? kStreamCodec : kRefusingCodec, 16);
        info->cardinality = 0x7FFFFFFF;
        std::strcpy(info->category, "AudioFileHandler");
        std::strcpy(info->name, index == 0 ? "Test Codec" : index == 1 ? "Stream Codec" : "Refusing Codec");
        return kResultOk;
    }
    tresult createInstance(const TUID classId, const TUID iid, void** obj) override
    {
        *obj = nullptr;
        const int32_t kind = sameId(classId, kTestCodec) ? 1 : sameId(classId, kStreamCodec) ? 2
                             : sameId(classId, kRefusingCodec)                               ? 3
                                                                                             : 0;
        if (kind == 0)
            return kInvalidArgument;
        auto* codec = new Codec(kind);
        const tresult result = codec->queryInterface(iid, obj);
        codec->release();
        return result;
    }
};

} // namespace testcodec

WS_CODEC_EXPORT bool InitDll()
{
    testcodec::moduleLog("load");
    return true;
}

WS_CODEC_EXPORT bool ExitDll()
{
    return true;
}

WS_CODEC_EXPORT Orvantide::FUnknown* GetPluginFactory()
{
    return new testcodec::Factory;
}
