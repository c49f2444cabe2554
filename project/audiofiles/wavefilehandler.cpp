#include "project/audiofiles/wavefilehandler.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "files/path/ffiletyperegistry.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cminterfaces.h"
#include "foundation/startup/finitializer.h"
#include "foundation/stream/fstream.h"
#include "project/audiofiles/abroadcastchunkhandler.h"
#include "project/audiofiles/achunklist.h"
#include "project/audiofiles/aixmlhandler.h"
#include "project/audiofiles/audiofile.h"
#include "project/audiofiles/codecattributes.h"
#include "studio/ports/aspeakerarrangement.h"

CM_REGISTER_CLASS(WaveFileHandler, 0)

namespace {

constexpr uint32_t kRIFF = waveID("RIFF");
constexpr uint32_t kWAVE = waveID("WAVE");
constexpr uint32_t kFmt = waveID("fmt ");
constexpr uint32_t kData = waveID("data");
constexpr uint32_t kBext = waveID("bext");
constexpr uint32_t kIXML = waveID("iXML");
constexpr uint32_t kAcid = waveID("acid");
constexpr uint32_t kStrc = waveID("strc");
constexpr uint32_t kFake = waveID("Fake");

constexpr uint16_t kTagPCM = 1;
constexpr uint16_t kTagFloat = 3;
constexpr uint16_t kTagExtensible = 0xFFFE;
constexpr int64_t kMaxChunk = 0xFFFFFFFFll;

// The sub-format identifiers of the extensible form: the tag, then the fixed tail.
constexpr uint8_t kGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                   0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

int64_t streamLength(FStream& stream)
{
    const int64_t here = stream.tell();
    const int64_t end = stream.seek(0, FEndianStream::kSeekEnd);
    (void)stream.seek(here, FEndianStream::kSeekSet);
    return end;
}

// A chunk body, as far as the file holds it: memory stays bounded by the file.
bool readBody(FStream& stream, int64_t size, std::vector<uint8_t>& body)
{
    body.clear();
    uint8_t block[65536];
    while (size > 0) {
        const int64_t n = stream.read(block, std::min<int64_t>(size, sizeof block));
        if (n <= 0)
            return false;
        body.insert(body.end(), block, block + n);
        size -= n;
    }
    return true;
}

const FFileType* detectWave(const uint8_t* bytes, int32_t count)
{
    if (count <= 14 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0)
        return nullptr;
    if (count > 15 && std::memcmp(bytes + 12, "bext", 4) == 0)
        return &WaveFileHandler::broadcastFileType();
    return &WaveFileHandler::waveFileType();
}

AudioFileHandler* createWaveHandler(AudioFile* file)
{
    return new WaveFileHandler(file);
}

bool startWaveHandler()
{
    WaveFileHandler::registerHandler();
    return true;
}

const FInitializer s_waveHandlerStart(&startWaveHandler, "WaveFileHandler");

struct Format {
    uint16_t tag = kTagPCM;
    uint16_t channels = 0;
    uint32_t rate = 0;
    uint32_t bytesPerSecond = 0;
    uint16_t blockAlign = 0;
    uint16_t bits = 0;
    std::vector<uint8_t> extension;
};

} // namespace

const FFileType& WaveFileHandler::waveFileType()
{
    static const FFileType s_type("Wave File", "WAVE", "wav", "wav", "audio/wav", "audio/x-wav");
    return s_type;
}

const FFileType& WaveFileHandler::broadcastFileType()
{
    static const FFileType s_type("Broadcast Wave File", "WAVE", "wav", "wav", "audio/wav", "audio/x-wav");
    return s_type;
}

void WaveFileHandler::registerHandler()
{
    static const bool s_done = [] {
        registerFileType(&waveFileType());
        registerFileTypeDetector(&detectWave);
        return true;
    }();
    (void)s_done;
    (void)AudioFile::registerHandler(waveFileType(), &createWaveHandler, nullptr, 7);
}

int64_t WaveFileHandler::blockAlign()
{
    int64_t channels = 0, bits = 0;
    m_file->attributes().findInt("AudioChannels", channels);
    m_file->attributes().findInt("AudioSampleSize", bits);
    return channels * ((bits + 7) / 8);
}

int64_t WaveFileHandler::getDataLimit() const
{
    // The data size field and the RIFF size field (with a pad byte) must both hold the end.
    return std::min<int64_t>(m_dataOffset + kMaxChunk, kMaxChunk + 8 - 1);
}

// ---------------------------------------------------------------------------------------------- parse

bool WaveFileHandler::parseHeader(FStream& stream)
{
    bool oddChunks = false;
    if (parsePass(stream, true, oddChunks)) {
        m_padded = true;
        if (oddChunks)
            m_file->attributes().setInt("AudioWAVForceAlignment", 1, 9);
        return true;
    }
    // Files of older versions: odd pad and "bext" chunks written without their pad byte.
    if (parsePass(stream, false, oddChunks)) {
        m_padded = false;
        return true;
    }
    return false;
}

bool WaveFileHandler::parsePass(FStream& stream, bool padded, bool& sawOddChunk)
{
    auto& set = m_file->attributes();
    m_file->setMaxLoops(0);
    m_file->resetFormatAttributes();
    stream.rewind();
    stream.setSwap(0);
    set.setInt("AudioByteOrder", 0, 1);
    set.setInt("AudioFrameFormat", 0, 1);
    m_file->setFileFlag(AudioFile::kCodecData, false);
    sawOddChunk = false;

    bool seenRiff = false, seenFmt = false, seenData = false, seenAcid = false;
    int64_t declaredFrames = 0;
    int64_t align = 0;
    int32_t unknown = 0;
    int32_t numerator = 0;
    int64_t position = 0;
    for (;;) {
        uint32_t id = 0, size32 = 0;
        if (stream.seek(position, FEndianStream::kSeekSet) != position || !stream.readUInt32(id) ||
            !stream.readUInt32(size32))
            break;
        int64_t size = size32;
        if (id == kRIFF && !seenRiff) {
            uint32_t form = 0;
            if (!stream.readUInt32(form) || form != kWAVE)
                return false;
            seenRiff = true;
            size = 4;
        } else if (id == kFmt && !seenFmt) {
            Format f;
            if (size < 14 || !stream.readUInt16(f.tag) || !stream.readUInt16(f.channels) ||
                !stream.readUInt32(f.rate) || !stream.readUInt32(f.bytesPerSecond) ||
                !stream.readUInt16(f.blockAlign))
                return false;
            f.bits = 8;
            if (f.tag != 0 && (size < 16 || !stream.readUInt16(f.bits)))
                return false;
            uint16_t extSize = 0;
            if (f.tag > 1 && size >= 18 && !stream.readUInt16(extSize))
                return false;
            const bool compressed =
                f.tag != 0 && f.tag != kTagPCM && f.tag != kTagFloat && f.tag != kTagExtensible;
            if (f.channels == 0 || f.rate == 0 || (!compressed && (f.blockAlign == 0 || f.bits == 0)))
                return false; // nothing can be read from such a format
            if (f.tag == kTagExtensible) {
                if (extSize < 22 || size < 18 + 22)
                    return false;
                f.extension.resize(22);
                if (stream.read(f.extension.data(), 22) != 22)
                    return false;
                uint32_t mask = 0;
                std::memcpy(&mask, f.extension.data() + 2, 4);
                ASpeakerArrangement arrangement;
                arrangement.setFromChannelMask(mask);
                if (arrangement.getSpeakerCount() == f.channels) {
                    const char* name = arrangement.getArrangementName();
                    if (name)
                        set.setString("AudioInfo", (std::string("Configuration: ") + name).c_str(), 0);
                } else {
                    arrangement.setForChannelCount(f.channels);
                }
                set.setInt("AudioChannels", f.channels, 2);
                m_file->applySpeakerArrangement(arrangement);
            } else if (f.tag != 0 && f.tag != kTagPCM && f.tag != kTagFloat) {
                m_file->setFileFlag(AudioFile::kCodecData, true);
                auto* codec = castTo<CodecAttributes>(cmObjectOf(set.findObject("Codec Attributes")));
                Orvantide::IPtr<CodecAttributes> made;
                if (!codec) {
                    made = Orvantide::IPtr<CodecAttributes>::adopt(new CodecAttributes);
                    codec = made.get();
                }
                codec->formatTag = f.tag;
                codec->avgBytesPerSecond = f.bytesPerSecond;
                codec->blockAlign = f.blockAlign;
                // The extension as far as the chunk holds it.
                const int64_t available = std::max<int64_t>(0, size - 18);
                codec->extraData.resize(static_cast<size_t>(std::min<int64_t>(extSize, available)));
                if (!codec->extraData.empty() &&
                    stream.read(codec->extraData.data(), static_cast<int64_t>(codec->extraData.size())) !=
                        static_cast<int64_t>(codec->extraData.size()))
                    codec->extraData.clear();
                if (made)
                    set.setObject("Codec Attributes", static_cast<CmObject*>(made.get()), 2);
            }
            set.setFloat("AudioSampleRate", f.rate, 2);
            set.setInt("AudioChannels", f.channels, 2);
            const int32_t bytes = (f.bits + 7) / 8;
            const bool isFloat = f.bits == 32 && (f.tag == kTagFloat || f.tag == kTagExtensible);
            set.setInt("AudioSampleFormat", f.bits <= 8 ? 0 : isFloat ? 2 : 1, 1);
            set.setInt("AudioFrameSize", f.channels * bytes, 1);
            set.setInt("AudioSampleSize", bytes * 8, 2);
            if (m_file->hasFileFlag(AudioFile::kCodecData))
                return false; // decoding belongs to a codec plug-in
            if (f.blockAlign < f.channels * bytes)
                return false;
            align = f.blockAlign;
            seenFmt = true;
        } else if (id == kData && !seenData) {
            declaredFrames = align > 0 ? size / align : 0;
            set.setInt("MediaFrameCount", declaredFrames, 2);
            m_dataOffset = position + 8;
            seenData = true;
        } else if (id == kAcid) {
            uint32_t flags = 0, root = 0, beats = 0;
            float ignored = 0, tempo = 0;
            uint16_t denominator = 0, num = 0;
            if (size >= 24 && stream.readUInt32(flags) && stream.readUInt32(root) &&
                stream.readFloat(ignored) && stream.readUInt32(beats) && stream.readUInt16(denominator) &&
                stream.readUInt16(num) && stream.readFloat(tempo)) {
                seenAcid = true;
                set.setInt("TempoSync", 1, 0);
                if (flags & 0x2) {
                    const int32_t note = static_cast<int32_t>(root & 0xFF);
                    set.setInt("MusicalRootKey", note >= 60 ? note - 60 : note - 48, 0);
                }
                numerator = num;
                if (num == 0)
                    denominator = 4;
                const int64_t allBeats =
                    num != 0 ? static_cast<int64_t>(denominator * 0.25 * beats) : static_cast<int64_t>(beats);
                if (allBeats > 0)
                    set.setInt("MusicalBeats", allBeats, 0);
                if (tempo >= 1.0f && tempo <= 300.0f)
                    set.setFloat("MusicalTempo", tempo, 0);
                else
                    tempo = 120.0f;
                char text[128];
                std::snprintf(text, sizeof text, "ACID: %d/%d - %g bpm", num == 0 ? 4 : num, denominator,
                              tempo);
                std::string info = text;
                const int64_t bars = num ? allBeats / num : 0;
                const int64_t rest = num ? allBeats % num : allBeats;
                if (bars == 1)
                    info += "- 1 bar";
                else {
                    std::snprintf(text, sizeof text, "- %lld bars", static_cast<long long>(bars));
                    info += text;
                }
                if (rest > 0) {
                    std::snprintf(text, sizeof text, "+ %lld beats", static_cast<long long>(rest));
                    info += text;
                }
                set.setString("AudioInfo", info.c_str(), 0);
                set.setString(
                    "MusicalSignature",
                    (std::to_string(num == 0 ? 4 : num) + "/" + std::to_string(denominator)).c_str(), 0);
            }
        } else if (id == kStrc && seenAcid) {
            uint32_t header[7] = {};
            bool ok = size >= 28;
            for (auto& v : header)
                ok = ok && stream.readUInt32(v);
            auto list = Orvantide::IPtr<OvMedia::PAttributeList>::adopt(new OvMedia::PAttributeList);
            // Records are read only as far as the chunk and the file hold them.
            const int64_t fits = size >= 28 ? (size - 28) / 32 : 0;
            const int64_t count = ok ? std::min<int64_t>(header[1], fits) : 0;
            for (int64_t i = 0; i < count; ++i) {
                uint32_t type = 0, a = 0, samplePos = 0, b = 0, positive = 0, c = 0, d = 0;
                uint16_t e = 0, g = 0;
                if (!stream.readUInt32(type) || !stream.readUInt32(a) || !stream.readUInt32(samplePos) ||
                    !stream.readUInt32(b) || !stream.readUInt32(positive) || !stream.readUInt32(c) ||
                    !stream.readUInt16(e) || !stream.readUInt16(g) || !stream.readUInt32(d))
                    break;
                if (type != 1 && static_cast<int32_t>(positive) > 0) {
                    auto hit = Orvantide::IPtr<OvMedia::PAttributes>::adopt(new OvMedia::PAttributes);
                    hit->setFloat("AudioMarkerStart", samplePos, 0);
                    hit->setFloat("AudioMarkerEnd", -1.0, 0);
                    hit->setFloat("AudioMarkerWeight", 0.5, 0);
                    list->append(std::move(hit));
                }
            }
            if (list->count() > 0)
                set.setObject("AudioHitpointList", static_cast<CmObject*>(list.get()), 2);
        } else if (id == kBext) {
            ABroadcastChunkHandler bext(set);
            if (bext.read(stream, size)) {
                set.setInt("ChunkBroadast", 1, 1);
                m_file->setFileType(broadcastFileType());
                set.setString("FileType", broadcastFileType().getDescription(), 10);
            }
        } else if (id == kIXML) {
            std::vector<uint8_t> body;
            if (readBody(stream, size, body)) {
                AIXmlHandler xml(&set);
                xml.readXml(body);
            }
        } else if (seenRiff && seenFmt && seenData) {
            if (++unknown >= 20)
                break;
        }
        if (size & 1) {
            sawOddChunk = sawOddChunk || !seenData;
            if (padded)
                ++size;
        }
        position += 8 + size;
    }
    (void)numerator;
    if (!seenRiff || !seenFmt || !seenData)
        return false;

    const int64_t length = streamLength(stream);
    if (length >= 0 && align > 0) {
        const int64_t present = std::max<int64_t>(0, (length - m_dataOffset) / align);
        if (present < declaredFrames || (declaredFrames == 0 && present > 0)) {
            set.setInt("MediaFrameCount", present, 2);
            m_file->setFileFlag(AudioFile::kHeaderDirty, true);
        }
    }
    deriveTimeAttributes();
    return true;
}

// ---------------------------------------------------------------------------------------------- create

AudioAccessStream* WaveFileHandler::createStream(int32_t mode)
{
    auto& set = m_file->attributes();
    const bool broadcastType =
        m_file->getFileType().isSameType(broadcastFileType()) &&
        std::strcmp(m_file->getFileType().getDescription() ? m_file->getFileType().getDescription() : "",
                    broadcastFileType().getDescription()) == 0;
    if (broadcastType && !set.hasAttribute("ChunkBroadast"))
        set.setInt("ChunkBroadast", 1, 1);
    else if (!broadcastType && set.hasAttribute("ChunkBroadast"))
        m_file->setFileType(broadcastFileType());
    return AudioFileHandler::createStream(mode);
}

namespace {

// The "fmt " body of the file's attributes; false for a format a WAVE file cannot hold.
bool formatOf(AudioFile& file, Format& f)
{
    auto& set = file.attributes();
    int64_t bits = 0, channels = 0, noExtensible = 0;
    double rate = 0;
    set.findInt("AudioSampleSize", bits);
    set.findInt("AudioChannels", channels);
    set.findFloat("AudioSampleRate", rate);
    set.findInt("NoWaveExtensibleFormat", noExtensible);
    if ((bits != 8 && bits != 16 && bits != 24 && bits != 32) || channels < 1 || channels > 0xFFFF ||
        !(rate >= 1) || rate > 4294967295.0)
        return false;
    f.channels = static_cast<uint16_t>(channels);
    f.rate = static_cast<uint32_t>(rate);
    f.bits = static_cast<uint16_t>(bits);
    const int64_t align = channels * (bits / 8);
    if (align > 0xFFFF)
        return false;
    f.blockAlign = static_cast<uint16_t>(align);
    f.bytesPerSecond = static_cast<uint32_t>(std::min<double>(align * rate, 4294967295.0));
    f.tag = kTagPCM;
    if (auto* codec = castTo<CodecAttributes>(cmObjectOf(set.findObject("Codec Attributes")))) {
        f.tag = static_cast<uint16_t>(codec->formatTag);
        f.bytesPerSecond = codec->avgBytesPerSecond;
        f.blockAlign = static_cast<uint16_t>(codec->blockAlign);
        f.extension = codec->extraData;
        return f.tag != kTagPCM && f.tag != kTagFloat && f.tag != kTagExtensible &&
               f.extension.size() <= 0xFFFF;
    }
    if (bits == 32) {
        f.tag = kTagFloat;
        int64_t format = 0;
        if (!set.findInt("AudioSampleFormat", format) || format != 2)
            set.setInt("AudioSampleFormat", 2, 1);
    }
    if (channels > 2 && noExtensible == 0) {
        ASpeakerArrangement arrangement;
        file.getSpeakerArrangement(arrangement);
        const uint32_t mask = arrangement.getSpeakerCount() == channels ? arrangement.getChannelMask() : 0;
        f.extension.assign(22, 0);
        const uint16_t valid = f.bits;
        std::memcpy(f.extension.data(), &valid, 2);
        std::memcpy(f.extension.data() + 2, &mask, 4);
        const uint16_t sub = f.tag;
        std::memcpy(f.extension.data() + 6, &sub, 2);
        std::memcpy(f.extension.data() + 8, kGuidTail, sizeof kGuidTail);
        f.tag = kTagExtensible;
    }
    return true;
}

bool writeFormatFields(FStream& stream, const Format& f)
{
    return stream.writeUInt16(f.tag) && stream.writeUInt16(f.channels) && stream.writeUInt32(f.rate) &&
           stream.writeUInt32(f.bytesPerSecond) && stream.writeUInt16(f.blockAlign) &&
           stream.writeUInt16(f.bits);
}

} // namespace

bool WaveFileHandler::createHeader(FStream& stream)
{
    auto& set = m_file->attributes();
    stream.rewind();
    stream.setSwap(0);
    set.setInt("AudioByteOrder", 0, 1);
    set.setInt("AudioFrameFormat", 0, 1);
    Format f;
    if (!formatOf(*m_file, f))
        return false;
    const bool broadcast = set.hasAttribute("ChunkBroadast");
    ABroadcastChunkHandler bext(set);
    const int64_t bextBody = broadcast ? bext.bodySize() : 0;
    const int64_t bextTotal = broadcast ? 8 + bextBody + (bextBody & 1) : 0;
    const int64_t fmtBody = f.tag == kTagPCM ? 16 : 18 + static_cast<int64_t>(f.extension.size());
    const int64_t beforeData = 12 + bextTotal + 8 + fmtBody + 8;
    // An even pad chunk puts the samples at a multiple of 4.
    const int64_t pad = beforeData % 4 == 0 ? 0 : 2;
    const int64_t riffSize = beforeData + (pad ? 8 + pad : 0) - 8;

    bool ok = stream.writeUInt32(kRIFF) && stream.writeUInt32(static_cast<uint32_t>(riffSize)) &&
              stream.writeUInt32(kWAVE);
    if (ok && broadcast) {
        ok = stream.writeUInt32(kBext) && stream.writeUInt32(static_cast<uint32_t>(bextBody)) &&
             bext.write(stream, -1);
        if (ok && (bextBody & 1))
            ok = stream.writeUInt8(0);
    }
    if (ok && pad)
        ok = stream.writeUInt32(kFake) && stream.writeUInt32(static_cast<uint32_t>(pad)) &&
             stream.writeUInt16(0);
    ok = ok && stream.writeUInt32(kFmt) && stream.writeUInt32(static_cast<uint32_t>(fmtBody)) &&
         writeFormatFields(stream, f);
    if (ok && f.tag != kTagPCM) {
        ok = stream.writeUInt16(static_cast<uint16_t>(f.extension.size()));
        if (ok && !f.extension.empty())
            ok = stream.write(f.extension.data(), static_cast<int64_t>(f.extension.size())) ==
                 static_cast<int64_t>(f.extension.size());
    }
    ok = ok && stream.writeUInt32(kData) && stream.writeUInt32(0);
    if (!ok)
        return false;
    m_dataOffset = stream.tell();
    m_padded = true;
    return m_dataOffset == beforeData + (pad ? 8 + pad : 0);
}

// ---------------------------------------------------------------------------------------------- rewrite

bool WaveFileHandler::rewriteHeader(FStream& stream)
{
    auto& set = m_file->attributes();
    stream.setSwap(0);
    const int64_t length = streamLength(stream);
    if (length < 0)
        return false;
    int64_t force = 0;
    const bool padded = m_padded || (set.findInt("AudioWAVForceAlignment", force) && force == 1);
    AChunkList list(false, kFake, padded ? 2 : 1);
    Format f;
    if (!formatOf(*m_file, f))
        return false;
    bool seenRiff = false, seenFmt = false, seenData = false, walkedToEnd = false;
    int64_t position = 0;
    for (;;) {
        if (position >= length) {
            walkedToEnd = true;
            break;
        }
        uint32_t id = 0, size32 = 0;
        if (stream.seek(position, FEndianStream::kSeekSet) != position)
            return false;
        if (!stream.readUInt32(id)) {
            walkedToEnd = true;
            break;
        }
        if (!stream.readUInt32(size32))
            break;
        int64_t size = size32;
        if (id == kRIFF) {
            if (seenRiff)
                break;
            uint32_t form = 0;
            if (!stream.readUInt32(form) || form != kWAVE)
                return false;
            seenRiff = true;
            list.addChunk(id, position, 4).fixed = true;
            size = 4;
        } else if (id == kFmt) {
            if (seenFmt)
                break;
            uint16_t storedTag = 0;
            if (size < 16 || !stream.readUInt16(storedTag))
                return false;
            Format now = f;
            now.tag = storedTag;
            if (!stream.writeUInt16(now.channels) || !stream.writeUInt32(now.rate) ||
                !stream.writeUInt32(now.bytesPerSecond) || !stream.writeUInt16(now.blockAlign) ||
                !stream.writeUInt16(now.bits))
                return false;
            uint16_t extSize = 0;
            if (storedTag != kTagPCM && size >= 18 && stream.readUInt16(extSize) &&
                extSize == f.extension.size() && !f.extension.empty() &&
                static_cast<int64_t>(18 + extSize) <= size) {
                if (stream.write(f.extension.data(), extSize) != extSize)
                    return false;
            }
            list.addChunk(id, position, size);
            seenFmt = true;
        } else if (id == kData) {
            if (seenData)
                break;
            int64_t frames = 0;
            set.findInt("MediaFrameCount", frames);
            const int64_t bytes = frames * f.blockAlign;
            if (bytes > kMaxChunk || bytes < 0)
                return false; // writes never get here; a size this field cannot hold is refused
            if (stream.seek(position + 4, FEndianStream::kSeekSet) != position + 4 ||
                !stream.writeUInt32(static_cast<uint32_t>(bytes)))
                return false;
            size = bytes;
            list.addChunk(id, position, size).fixed = true;
            seenData = true;
        } else if (id == 0 && size == 0 && seenRiff && seenFmt && seenData) {
            list.addChunk(kFake, position, length - position - 8);
            walkedToEnd = true;
            break;
        } else {
            list.addChunk(id, position, size);
        }
        if ((size & 1) && padded)
            ++size;
        position += 8 + size;
    }
    if (!seenRiff || !seenFmt || !seenData)
        return false;
    list.truncateAt(length);

    bool metadataOk = true;
    if (AChunkInfo* bextChunk = list.findChunk(kBext)) {
        // Only a chunk that holds the fixed part is rewritten, and never past its own end.
        if (bextChunk->size >= ABroadcastChunkHandler::kFixedSize) {
            ABroadcastChunkHandler bext(set);
            metadataOk = stream.seek(list.dataStart(*bextChunk), FEndianStream::kSeekSet) ==
                             list.dataStart(*bextChunk) &&
                         bext.write(stream, bextChunk->size);
        }
    }
    int64_t wantIXML = 0;
    if (metadataOk && set.findInt("ChunkIXML", wantIXML) && wantIXML == 1) {
        std::vector<uint8_t> old;
        bool haveOld = false;
        if (AChunkInfo* chunk = list.findChunk(kIXML)) {
            haveOld =
                stream.seek(list.dataStart(*chunk), FEndianStream::kSeekSet) == list.dataStart(*chunk) &&
                readBody(stream, chunk->size, old);
        }
        std::vector<uint8_t> body;
        AIXmlHandler xml(&set);
        metadataOk = xml.buildXml(haveOld ? &old : nullptr, body) && list.blankChunks(stream, kIXML) &&
                     list.compact(stream) && list.placeChunk(stream, kIXML, body) != nullptr;
    }
    if (!metadataOk)
        return false;
    // An odd last chunk gets its pad byte, so that the RIFF size covers whole chunks.
    int64_t end = list.lastChunkEnd();
    if (padded && (end & 1)) {
        uint8_t zero = 0;
        if (stream.seek(end, FEndianStream::kSeekSet) != end || stream.write(&zero, 1) != 1)
            return false;
        ++end;
    }
    if (end - 8 > kMaxChunk)
        return false;
    if (stream.seek(4, FEndianStream::kSeekSet) != 4 || !stream.writeUInt32(static_cast<uint32_t>(end - 8)))
        return false;
    (void)walkedToEnd;
    return stream.isValid();
}

bool WaveFileHandler::repairSizes(FStream& stream)
{
    stream.setSwap(0);
    const int64_t length = streamLength(stream);
    int64_t frames = 0;
    m_file->attributes().findInt("MediaFrameCount", frames);
    const int64_t align = blockAlign();
    const int64_t bytes = frames * align;
    const int64_t sizeField = m_dataOffset - 4;
    if (length < 12 || sizeField < 12 || bytes < 0 || bytes > kMaxChunk || length - 8 > kMaxChunk)
        return false;
    uint32_t oldData = 0;
    if (stream.seek(sizeField, FEndianStream::kSeekSet) != sizeField || !stream.readUInt32(oldData))
        return false;
    if (stream.seek(sizeField, FEndianStream::kSeekSet) != sizeField ||
        !stream.writeUInt32(static_cast<uint32_t>(bytes)))
        return false;
    if (stream.seek(4, FEndianStream::kSeekSet) != 4 ||
        !stream.writeUInt32(static_cast<uint32_t>(length - 8))) {
        // Put the data size back: the file stays as it was.
        (void)stream.seek(sizeField, FEndianStream::kSeekSet);
        (void)stream.writeUInt32(oldData);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------- attributes

void WaveFileHandler::copySupportedAttributes(OvMedia::IAttributes& source)
{
    AudioFileHandler::copySupportedAttributes(source);
    for (const char* name : {"MusicalSignature", "MusicalBeats", "MusicalTempo", "MusicalRootKey",
                             "TempoSync", "Codec Attributes"})
        m_file->attributes().copyAttribute(source, name);
}

void WaveFileHandler::pruneAttributes()
{
    auto& set = m_file->attributes();
    if (m_file->getChannelCount() < 3)
        set.setObject("Codec Attributes", nullptr, 0);
    const char* description = m_file->getFileType().getDescription();
    if (description && std::strcmp(description, broadcastFileType().getDescription()) != 0)
        for (const char* name :
             {"ChunkBroadast", "AudioBWFDescription", "AudioBWFOrigRef", "AudioBWFCodingHistory"})
            set.setObject(name, nullptr, 0);
}

void WaveFileHandler::sampleRateChanged(float oldRate, float newRate)
{
    if (oldRate == 0.0f)
        return;
    auto* list =
        castTo<OvMedia::PAttributeList>(cmObjectOf(m_file->attributes().findObject("AudioHitpointList")));
    if (!list)
        return;
    const float ratio = newRate / oldRate;
    for (int32_t i = 0; i < list->count(); ++i) {
        OvMedia::PAttributes* hit = list->at(i);
        double start = 0, end = 0;
        if (hit->findFloat("AudioMarkerStart", start))
            hit->setFloat("AudioMarkerStart", start * ratio, 0);
        if (hit->findFloat("AudioMarkerEnd", end) && end > -1.0)
            hit->setFloat("AudioMarkerEnd", end * ratio, 0);
    }
}
