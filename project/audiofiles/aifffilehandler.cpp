#include "project/audiofiles/aifffilehandler.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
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

CM_REGISTER_CLASS(AIFFFileHandler, 0)

namespace aiffhandler_detail {

constexpr uint32_t kAiffFORM = aiffID("FORM");
constexpr uint32_t kAiffAIFF = aiffID("AIFF");
constexpr uint32_t kAiffAIFC = aiffID("AIFC");
constexpr uint32_t kAiffCOMM = aiffID("COMM");
constexpr uint32_t kAiffSSND = aiffID("SSND");
constexpr uint32_t kAiffMARK = aiffID("MARK");
constexpr uint32_t kAiffINST = aiffID("INST");
constexpr uint32_t kAiffAPPL = aiffID("APPL");
constexpr uint32_t kAiffANNO = aiffID("ANNO");
constexpr uint32_t kAiffIXML = aiffID("iXML");
constexpr uint32_t kAiffBext = aiffID("bext");
constexpr uint32_t kAiffRex = aiffID("REX ");
constexpr uint32_t kAiffCZyk = aiffID("CZyk");
constexpr uint32_t kAiffCzyk = aiffID("Czyk");
constexpr uint32_t kAiffNONE = aiffID("NONE");
constexpr uint32_t kAiffSowt = aiffID("sowt");
constexpr uint32_t kAiffFl32 = aiffID("fl32");
constexpr uint32_t kAiffFL32 = aiffID("FL32");
constexpr uint32_t kAiffFake = aiffID("Fake");

constexpr int64_t kAiffMax32 = 0xFFFFFFFFll;
constexpr char kAiffFloatName[] = "32-bit Floating Point";

int64_t aiffLengthOf(FStream& stream)
{
    const int64_t here = stream.tell();
    const int64_t end = stream.seek(0, FEndianStream::kSeekEnd);
    (void)stream.seek(here, FEndianStream::kSeekSet);
    return end;
}

bool aiffSeekTo(FStream& stream, int64_t position)
{
    return stream.seek(position, FEndianStream::kSeekSet) == position;
}

// A chunk body, as far as the file holds it: memory stays bounded by the file.
bool aiffReadWhole(FStream& stream, int64_t size, std::vector<uint8_t>& body)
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

// The position after a chunk: an odd chunk is followed by a pad byte only when that byte is zero
// (files of the program's own engine have none at all).
int64_t aiffNextChunk(FStream& stream, int64_t bodyStart, int64_t size, bool noPadBytes)
{
    int64_t next = bodyStart + size;
    if ((size & 1) && !noPadBytes) {
        uint8_t byte = 1;
        if (aiffSeekTo(stream, next) && stream.readUInt8(byte) && byte == 0)
            ++next;
    }
    return next;
}

const FFileType* detectAiff(const uint8_t* bytes, int32_t count)
{
    if (count < 12 || std::memcmp(bytes, "FORM", 4) != 0)
        return nullptr;
    if (std::memcmp(bytes + 8, "AIFF", 4) == 0)
        return &AIFFFileHandler::aiffFileType();
    if (std::memcmp(bytes + 8, "AIFC", 4) == 0)
        return &AIFFFileHandler::aifcFileType();
    return nullptr;
}

// One creator per type: the registry takes a creator once per kind of type, and the three types
// share an extension.
AudioFileHandler* createAiffHandler(AudioFile* file)
{
    return new AIFFFileHandler(file);
}

AudioFileHandler* createAifcHandler(AudioFile* file)
{
    return new AIFFFileHandler(file);
}

AudioFileHandler* createRexHandler(AudioFile* file)
{
    return new AIFFFileHandler(file);
}

bool startAiffHandler()
{
    AIFFFileHandler::registerHandler();
    return true;
}

const FInitializer s_aiffHandlerStart(&startAiffHandler, "AIFFFileHandler");

int64_t aiffIntOf(OvMedia::PAttributes& set, const char* name, int64_t fallback)
{
    int64_t v = 0;
    if (set.findInt(name, v))
        return v;
    double d = 0;
    if (set.findFloat(name, d) && std::isfinite(d))
        return static_cast<int64_t>(d);
    return fallback;
}

double aiffDoubleOf(OvMedia::PAttributes& set, const char* name, double fallback)
{
    double d = 0;
    if (set.findFloat(name, d))
        return d;
    int64_t v = 0;
    if (set.findInt(name, v))
        return static_cast<double>(v);
    return fallback;
}

OvMedia::PAttributeList* aiffSliceListOf(OvMedia::PAttributes& set)
{
    return castTo<OvMedia::PAttributeList>(cmObjectOf(set.findObject("AudioREXSliceList")));
}

int32_t aiffClampedInt32(double value)
{
    if (!std::isfinite(value))
        return 0;
    return static_cast<int32_t>(std::clamp(value, -2147483648.0, 2147483647.0));
}

} // namespace aiffhandler_detail

// ---------------------------------------------------------------------------------------------- types

const FFileType& AIFFFileHandler::aiffFileType()
{
    using namespace aiffhandler_detail;
    static const FFileType s_type("AIFF File", "AIFF", "aif", "aiff", "audio/aiff", "audio/x-aiff");
    return s_type;
}

const FFileType& AIFFFileHandler::aifcFileType()
{
    using namespace aiffhandler_detail;
    static const FFileType s_type("AIFC File", "AIFC", "aif", "aifc", "audio/x-aifc", nullptr);
    return s_type;
}

const FFileType& AIFFFileHandler::rexFileType()
{
    using namespace aiffhandler_detail;
    static const FFileType s_type("REX File", "REX ", "rex", "rex", "audio/x-rex", nullptr);
    return s_type;
}

void AIFFFileHandler::registerHandler()
{
    using namespace aiffhandler_detail;
    static const bool s_done = [] {
        registerFileType(&aiffFileType());
        registerFileType(&aifcFileType());
        registerFileType(&rexFileType());
        registerFileTypeDetector(&detectAiff);
        return true;
    }();
    (void)s_done;
    // Without the register-first bit: WAVE stays the first format, the one paths without an
    // extension get.
    (void)AudioFile::registerHandler(aiffFileType(), &createAiffHandler, nullptr, 7 & ~AudioFile::kRegisterFirst);
    (void)AudioFile::registerHandler(aifcFileType(), &createAifcHandler, nullptr, 15 & ~AudioFile::kRegisterFirst);
    (void)AudioFile::registerHandler(rexFileType(), &createRexHandler, nullptr, 2);
}

int64_t AIFFFileHandler::getDataLimit() const
{
    using namespace aiffhandler_detail;
    // The FORM size (with a pad byte after odd data) must hold the end of the samples.
    return kAiffMax32 + 8 - 1;
}

// ---------------------------------------------------------------------------------------------- 80-bit rate

void AIFFFileHandler::encodeExtended(double value, uint8_t bytes[10])
{
    using namespace aiffhandler_detail;
    std::memset(bytes, 0, 10);
    uint32_t sign = 0;
    if (std::signbit(value) && !std::isnan(value)) {
        sign = 0x8000;
        value = -value;
    }
    if (value == 0.0) {
        bytes[0] = static_cast<uint8_t>(sign >> 8);
        return;
    }
    int exponent = 0;
    double mantissa = std::frexp(value, &exponent);
    uint32_t field = 0, high = 0, low = 0;
    if (exponent > 16384 || !(mantissa < 1.0)) {
        field = sign | 0x7FFF; // infinity (and not-a-number): zero mantissa
    } else {
        exponent += 16382;
        if (exponent < 0) { // below the normal range: a shifted mantissa under exponent field 0
            mantissa = std::ldexp(mantissa, exponent);
            exponent = 0;
        }
        field = sign | static_cast<uint32_t>(exponent);
        mantissa = std::ldexp(mantissa, 32);
        double whole = std::floor(mantissa);
        high = static_cast<uint32_t>(whole);
        mantissa = std::ldexp(mantissa - whole, 32);
        whole = std::floor(mantissa);
        low = static_cast<uint32_t>(whole);
    }
    bytes[0] = static_cast<uint8_t>(field >> 8);
    bytes[1] = static_cast<uint8_t>(field);
    for (int i = 0; i < 4; ++i) {
        bytes[2 + i] = static_cast<uint8_t>(high >> (24 - 8 * i));
        bytes[6 + i] = static_cast<uint8_t>(low >> (24 - 8 * i));
    }
}

double AIFFFileHandler::decodeExtended(const uint8_t bytes[10])
{
    using namespace aiffhandler_detail;
    int exponent = ((bytes[0] & 0x7F) << 8) | bytes[1];
    uint32_t high = 0, low = 0;
    for (int i = 0; i < 4; ++i) {
        high = (high << 8) | bytes[2 + i];
        low = (low << 8) | bytes[6 + i];
    }
    double value = 0;
    if (exponent == 0 && high == 0 && low == 0)
        value = 0;
    else if (exponent == 0x7FFF)
        value = HUGE_VAL;
    else {
        exponent -= 16383;
        value = std::ldexp(static_cast<double>(high), exponent - 31);
        value += std::ldexp(static_cast<double>(low), exponent - 63);
    }
    return (bytes[0] & 0x80) ? -value : value;
}

// ---------------------------------------------------------------------------------------------- parse

bool AIFFFileHandler::parseHeader(FStream& stream)
{
    using namespace aiffhandler_detail;
    auto& set = m_file->attributes();
    m_file->resetFormatAttributes(); // also empties the loops
    m_file->setMaxLoops(0);
    stream.rewind();
    stream.setSwap(1);
    set.setInt("AudioByteOrder", 1, 1);
    set.setInt("AudioFrameFormat", 0, 1);
    set.setInt("AudioSampleFormat", 1, 1);

    const int64_t length = aiffLengthOf(stream);
    bool seenForm = false, seenComm = false, seenSsnd = false, seenInst = false, seenMark = false;
    bool aifc = false, engineFile = false, stoppedEarly = false;
    int32_t unknown = 0;
    int64_t declaredFrames = 0;
    int16_t loopMarkers[4] = {0, 0, 0, 0}; // sustain begin, end; release begin, end
    bool sustainLoop = false, releaseLoop = false;
    std::vector<std::pair<int16_t, uint32_t>> markers;
    m_dataOffset = 0;

    int64_t position = 0;
    while (position < length) {
        uint32_t id = 0, size32 = 0;
        if (!aiffSeekTo(stream, position) || !stream.readUInt32(id) || !stream.readUInt32(size32))
            break;
        int64_t size = size32;
        const int64_t body = position + 8;
        if (position == 0 && id != kAiffFORM)
            return false; // not an IFF file at all
        if (id == kAiffFORM && !seenForm) {
            uint32_t form = 0;
            if (!stream.readUInt32(form) || (form != kAiffAIFF && form != kAiffAIFC))
                return false;
            aifc = form == kAiffAIFC;
            seenForm = true;
            size = 4;
        } else if (id == kAiffCOMM && !seenComm) {
            uint16_t channels = 0, bits = 0;
            uint32_t frames = 0;
            uint8_t rateBytes[10];
            if (size < 18 || !stream.readUInt16(channels) || !stream.readUInt32(frames) ||
                !stream.readUInt16(bits) || stream.read(rateBytes, 10) != 10)
                return false;
            const double rate = decodeExtended(rateBytes);
            if (channels == 0 || !std::isfinite(rate) || !(rate > 0))
                return false; // no samples can be read from such a format
            set.setInt("AudioChannels", channels, 2);
            set.setInt("MediaFrameCount", frames, 2);
            set.setFloat("AudioSampleRate", rate, 2);
            int64_t sampleBits = bits;
            if (aifc) {
                uint32_t compression = 0;
                if (size < 22 || !stream.readUInt32(compression))
                    return false;
                if (compression == kAiffFl32 || compression == kAiffFL32) {
                    sampleBits = 32;
                    set.setInt("AudioSampleFormat", 2, 1);
                } else if (compression == kAiffSowt) {
                    set.setInt("AudioByteOrder", 0, 1);
                } else if (compression != kAiffNONE) {
                    return false;
                }
            }
            if (sampleBits < 1 || sampleBits > 32)
                return false;
            const int64_t bytes = (sampleBits + 7) / 8;
            set.setInt("AudioFrameSize", channels * bytes, 1);
            set.setInt("AudioSampleSize", bytes * 8, 2);
            if (engineFile && bytes * 8 == 32)
                set.setInt("AudioSampleFormat", 2, 1);
            declaredFrames = frames;
            seenComm = true;
        } else if (id == kAiffAPPL) {
            uint32_t signature = 0;
            if (size >= 4 && stream.readUInt32(signature)) {
                if (signature == kAiffRex) {
                    m_file->setReadOnly(true);
                    uint32_t magic = 0, zeros = 0, tempo = 0, base = 960;
                    uint16_t version = 0, count = 0;
                    if (stream.readUInt32(magic) && stream.readUInt16(version) && stream.readUInt32(zeros) &&
                        stream.readUInt16(count) && stream.readUInt32(tempo) && magic == kRexMagic &&
                        count != 0 && size >= kRexFixedBody + 12 * static_cast<int64_t>(count)) {
                        bool ok = true;
                        if (version == 999)
                            ok = stream.readUInt32(base);
                        const int64_t slices = body + kRexFixedBody;
                        auto list = Orvantide::IPtr<OvMedia::PAttributeList>::adopt(new OvMedia::PAttributeList);
                        ok = ok && aiffSeekTo(stream, slices);
                        for (uint16_t i = 0; ok && i < count; ++i) {
                            int32_t start = 0, end = 0, ref = 0;
                            ok = stream.readInt32(start) && stream.readInt32(end) && stream.readInt32(ref);
                            if (!ok)
                                break;
                            auto slice = Orvantide::IPtr<OvMedia::PAttributes>::adopt(new OvMedia::PAttributes);
                            slice->setFloat("AudioMarkerStart", start, 0);
                            slice->setFloat("AudioMarkerEnd", end, 0);
                            slice->setFloat("AudioMarkerRefTime", ref, 0);
                            list->append(std::move(slice));
                        }
                        if (ok) {
                            set.setInt("ChunkREX", 1, 1);
                            set.setObject("AudioREXSliceList", static_cast<CmObject*>(list.get()), 0);
                            set.setFloat("MusicalTempo", tempo / 1000.0, 0);
                            set.setInt("MusicalPPQBase", base, 1);
                        }
                    }
                } else if (signature == kAiffCZyk || signature == kAiffCzyk) {
                    engineFile = true;
                    int64_t bits = 0;
                    if (seenComm && set.findInt("AudioSampleSize", bits) && bits == 32)
                        set.setInt("AudioSampleFormat", 2, 1);
                } else if (signature == kAiffBext) {
                    ABroadcastChunkHandler bext(set);
                    if (bext.read(stream, size - 4))
                        set.setInt("ChunkBroadast", 1, 1);
                }
            }
        } else if (id == kAiffINST && !seenInst) {
            seenInst = true;
            int16_t mode = 0;
            if (size >= 20 && aiffSeekTo(stream, body + 8) && stream.readInt16(mode) &&
                stream.readInt16(loopMarkers[0]) && stream.readInt16(loopMarkers[1]) &&
                stream.readInt16(mode) && stream.readInt16(loopMarkers[2]) && stream.readInt16(loopMarkers[3])) {
                sustainLoop = loopMarkers[0] > 0 && loopMarkers[1] > 0;
                releaseLoop = loopMarkers[2] > 0 && loopMarkers[3] > 0;
            }
        } else if (id == kAiffMARK && !seenMark) {
            seenMark = true;
            uint16_t count = 0;
            int64_t at = body + 2;
            const int64_t end = body + size;
            if (size >= 2 && stream.readUInt16(count)) {
                // Markers that do not fit in the chunk are not read.
                for (uint16_t i = 0; i < count && at + 7 <= end; ++i) {
                    int16_t markerId = 0;
                    uint32_t frame = 0;
                    uint8_t nameLength = 0;
                    if (!stream.readInt16(markerId) || !stream.readUInt32(frame) || !stream.readUInt8(nameLength))
                        break;
                    const int64_t next = at + 6 + ((1 + nameLength + 1) & ~int64_t(1));
                    if (next > end)
                        break;
                    if (markerId > 0)
                        markers.emplace_back(markerId, frame);
                    at = next;
                    if (!aiffSeekTo(stream, at))
                        break;
                }
            }
        } else if (id == kAiffSSND && !seenSsnd) {
            uint32_t offset = 0;
            if (!stream.readUInt32(offset))
                return false;
            m_dataOffset = position + 16 + offset;
            seenSsnd = true;
            if (size == 0) {
                stoppedEarly = true;
                break; // the samples run to the end of the file
            }
        } else if (id == kAiffIXML) {
            std::vector<uint8_t> xmlBody;
            if (aiffReadWhole(stream, size, xmlBody)) {
                AIXmlHandler xml(&set);
                xml.readXml(xmlBody);
            }
        } else if (seenForm && seenComm && seenSsnd) {
            if (++unknown >= 20) {
                stoppedEarly = true;
                break;
            }
        }
        position = aiffNextChunk(stream, body, size, engineFile);
    }
    if (!seenForm || !seenComm || !seenSsnd)
        return false;
    const bool noteZeroFrames = stoppedEarly && declaredFrames == 0;

    int64_t frameSize = 0;
    set.findInt("AudioFrameSize", frameSize);
    if (stream.isClass("FFileStream") && frameSize > 0 && length >= 0) {
        const int64_t present = std::max<int64_t>(0, (length - m_dataOffset) / frameSize);
        if (present < declaredFrames || (present > 0 && noteZeroFrames)) {
            set.setInt("MediaFrameCount", present, 2);
            m_file->setFileFlag(AudioFile::kHeaderDirty, true);
        } else {
            set.setInt("MediaFrameCount", declaredFrames, 2);
        }
    }

    auto positionOf = [&](int16_t markerId, int64_t& frame) {
        for (const auto& m : markers)
            if (m.first == markerId) {
                frame = m.second;
                return true;
            }
        return false;
    };
    if (!sustainLoop && !releaseLoop) {
        if (!markers.empty() && markers.size() % 2 == 0) {
            m_file->setMaxLoops(static_cast<int32_t>(markers.size() / 2));
            for (size_t i = 0; i + 1 < markers.size(); i += 2)
                m_file->addLoop(markers[i].second, markers[i + 1].second);
        }
    } else {
        int64_t s0 = 0, s1 = 0, r0 = 0, r1 = 0;
        const bool sustain = sustainLoop && positionOf(loopMarkers[0], s0) && positionOf(loopMarkers[1], s1);
        const bool release = releaseLoop && positionOf(loopMarkers[2], r0) && positionOf(loopMarkers[3], r1);
        if (sustain) {
            if (!release) {
                m_file->setMaxLoops(1);
                m_file->addLoop(s0, s1);
            } else if (s0 == r0 && s1 == r1) {
                m_file->setMaxLoops(1);
                m_file->setFileFlag(AudioFile::kLoopMirrored, true);
                m_file->addLoop(s0, s1);
            } else {
                m_file->setMaxLoops(2);
                m_file->addLoop(s0, s1);
                m_file->addLoop(r0, r1);
            }
        }
    }
    deriveTimeAttributes();
    return true;
}

// ---------------------------------------------------------------------------------------------- create

AudioAccessStream* AIFFFileHandler::createStream(int32_t mode)
{
    using namespace aiffhandler_detail;
    auto& set = m_file->attributes();
    set.setInt("AudioByteOrder", 1, 1);
    int64_t format = 0, bits = 0;
    if (!set.findInt("AudioSampleFormat", format) || format == 0) {
        set.findInt("AudioSampleSize", bits);
        set.setInt("AudioSampleFormat", bits == 32 ? 2 : 1, 1);
    }
    return AudioFileHandler::createStream(mode);
}

bool AIFFFileHandler::createHeader(FStream& stream)
{
    using namespace aiffhandler_detail;
    auto& set = m_file->attributes();
    stream.rewind();
    stream.setSwap(1);
    set.setInt("AudioByteOrder", 1, 1);
    set.setInt("AudioFrameFormat", 0, 1);

    const int64_t channels = aiffIntOf(set, "AudioChannels", 0);
    const int64_t bits = aiffIntOf(set, "AudioSampleSize", 0);
    const int64_t format = aiffIntOf(set, "AudioSampleFormat", 1);
    const int64_t frames = aiffIntOf(set, "MediaFrameCount", 0);
    const double rate = aiffDoubleOf(set, "AudioSampleRate", 0);
    if (channels < 1 || channels > 0xFFFF || bits < 8 || bits > 32 || bits % 8 != 0 || !std::isfinite(rate) ||
        !(rate > 0) || frames < 0 || frames > kAiffMax32)
        return false;

    int64_t dataOffset = 54;
    OvMedia::PAttributeList* slices = aiffSliceListOf(set);
    const int64_t sliceCount = slices ? slices->count() : 0;
    if (sliceCount > 0xFFFF)
        return false;
    const int64_t rexBody = kRexFixedBody + 12 * sliceCount;
    if (slices) {
        dataOffset += rexBody + 8;
        m_file->setReadOnly(false);
    }
    const bool broadcast = set.hasAttribute("ChunkBroadast");
    ABroadcastChunkHandler bext(set);
    const int64_t bextBody = broadcast ? bext.bodySize() : 0;
    if (broadcast)
        dataOffset += bextBody + 12 + (bextBody & 1);
    const bool isFloat = bits == 32 && format == 2;
    const int64_t nameLength = static_cast<int64_t>(std::strlen(kAiffFloatName));
    if (isFloat)
        dataOffset += nameLength + 5;
    const int64_t pad = dataOffset % 4 == 0 ? 0 : 4 - dataOffset % 4;
    if (pad > 0)
        dataOffset += pad + 8;

    uint8_t rateBytes[10];
    encodeExtended(rate, rateBytes);
    bool ok = stream.writeUInt32(kAiffFORM) && stream.writeUInt32(static_cast<uint32_t>(dataOffset - 8)) &&
              stream.writeUInt32(isFloat ? kAiffAIFC : kAiffAIFF);
    ok = ok && stream.writeUInt32(kAiffCOMM) && stream.writeUInt32(static_cast<uint32_t>(isFloat ? 23 + nameLength : 18)) &&
         stream.writeUInt16(static_cast<uint16_t>(channels)) && stream.writeUInt32(static_cast<uint32_t>(frames)) &&
         stream.writeUInt16(static_cast<uint16_t>(bits)) && stream.write(rateBytes, 10) == 10;
    if (ok && isFloat)
        ok = stream.writeUInt32(kAiffFl32) && stream.writeUInt8(static_cast<uint8_t>(nameLength)) &&
             stream.write(kAiffFloatName, nameLength) == nameLength;
    if (ok && pad > 0) {
        const uint8_t zeros[4] = {0, 0, 0, 0};
        ok = stream.writeUInt32(kAiffANNO) && stream.writeUInt32(static_cast<uint32_t>(pad)) &&
             stream.write(zeros, pad) == pad;
    }
    if (ok && slices) {
        ok = stream.writeUInt32(kAiffAPPL) && stream.writeUInt32(static_cast<uint32_t>(rexBody)) &&
             stream.writeUInt32(kAiffRex) && stream.writeUInt32(kRexMagic) && stream.writeUInt16(999) &&
             stream.writeUInt32(0) && stream.writeUInt16(static_cast<uint16_t>(sliceCount)) &&
             stream.writeUInt32(static_cast<uint32_t>(aiffClampedInt32(aiffDoubleOf(set, "MusicalTempo", 0) * 1000 + 0.5))) &&
             stream.writeUInt32(static_cast<uint32_t>(aiffClampedInt32(aiffDoubleOf(set, "MusicalPPQBase", 0) + 0.5)));
        const std::vector<uint8_t> zeros(996, 0);
        ok = ok && stream.write(zeros.data(), 996) == 996;
        for (int32_t i = 0; ok && i < sliceCount; ++i) {
            OvMedia::PAttributes* slice = slices->at(i);
            const double start = slice ? aiffDoubleOf(*slice, "AudioMarkerStart", 0) : 0;
            const double end = slice ? aiffDoubleOf(*slice, "AudioMarkerEnd", 0) : 0;
            const double ref = slice ? aiffDoubleOf(*slice, "AudioMarkerRefTime", 0) : 0;
            ok = stream.writeInt32(aiffClampedInt32(start)) && stream.writeInt32(aiffClampedInt32(end)) &&
                 stream.writeInt32(aiffClampedInt32(ref));
        }
    }
    if (ok && broadcast) {
        ok = stream.writeUInt32(kAiffAPPL) && stream.writeUInt32(static_cast<uint32_t>(bextBody + 4)) &&
             stream.writeUInt32(kAiffBext) && bext.write(stream, -1);
        if (ok && (bextBody & 1))
            ok = stream.writeUInt8(0);
    }
    ok = ok && stream.writeUInt32(kAiffSSND) && stream.writeUInt32(8) && stream.writeUInt32(0) && stream.writeUInt32(0);
    if (!ok)
        return false;
    m_dataOffset = stream.tell();
    return m_dataOffset == dataOffset;
}

// ---------------------------------------------------------------------------------------------- rewrite

bool AIFFFileHandler::rewriteHeader(FStream& stream)
{
    using namespace aiffhandler_detail;
    auto& set = m_file->attributes();
    for (const char* name :
         {"MediaFrameCount", "AudioFrameSize", "AudioSampleSize", "AudioSampleFormat", "AudioSampleRate"})
        if (!set.hasAttribute(name))
            return false;
    stream.setSwap(1);
    const int64_t length = aiffLengthOf(stream);
    if (length < 12)
        return false;
    const int64_t frames = aiffIntOf(set, "MediaFrameCount", 0);
    const int64_t frameSize = aiffIntOf(set, "AudioFrameSize", 0);
    const int64_t sampleBits = aiffIntOf(set, "AudioSampleSize", 0);
    const int64_t channels = aiffIntOf(set, "AudioChannels", 0);
    const double rate = aiffDoubleOf(set, "AudioSampleRate", 0);
    if (frames < 0 || frameSize < 0 || channels < 1 || channels > 0xFFFF || sampleBits < 1 || sampleBits > 32)
        return false;

    AChunkList list(true, kAiffFake, 2);
    bool seenForm = false, seenComm = false, seenSsnd = false, engineFile = false, sizeFailed = false;
    int64_t position = 0;
    while (position < length) {
        uint32_t id = 0, size32 = 0;
        if (!aiffSeekTo(stream, position) || !stream.readUInt32(id))
            break;
        if (!stream.readUInt32(size32)) {
            sizeFailed = true;
            break;
        }
        int64_t size = size32;
        const int64_t body = position + 8;
        if (id == kAiffFORM && !seenForm) {
            uint32_t form = 0;
            if (!stream.readUInt32(form) || (form != kAiffAIFF && form != kAiffAIFC))
                return false;
            list.addChunk(id, position, 4).fixed = true;
            size = 4;
            seenForm = true;
        } else if (id == kAiffCOMM && !seenComm) {
            uint16_t storedBits = 0;
            uint8_t rateBytes[10];
            encodeExtended(rate, rateBytes);
            // The stored sample size stays unless the file's sample width changed: a "fl32" file
            // keeps its 32, a 20-bit file its 20. The compression type and its name are not touched,
            // so a "sowt" file keeps its byte order.
            if (size < 18 || !stream.writeUInt16(static_cast<uint16_t>(channels)) ||
                !stream.writeUInt32(static_cast<uint32_t>(std::min(frames, kAiffMax32))) ||
                !stream.readUInt16(storedBits))
                return false;
            if ((storedBits + 7) / 8 * 8 != sampleBits) {
                if (!aiffSeekTo(stream, body + 6) || !stream.writeUInt16(static_cast<uint16_t>(sampleBits)))
                    return false;
            }
            if (!aiffSeekTo(stream, body + 8) || stream.write(rateBytes, 10) != 10)
                return false;
            list.addChunk(id, position, size);
            seenComm = true;
        } else if (id == kAiffAPPL) {
            uint32_t signature = 0;
            list.addChunk(id, position, size);
            if (size >= 4 && stream.readUInt32(signature)) {
                if (signature == kAiffCZyk || signature == kAiffCzyk) {
                    engineFile = true;
                } else if (signature == kAiffBext && size - 4 >= ABroadcastChunkHandler::kFixedSize) {
                    ABroadcastChunkHandler bext(set);
                    if (!bext.write(stream, size - 4))
                        return false;
                }
            }
        } else if (id == kAiffINST) {
            list.addChunk(id, position, size);
            if (m_file->getLoopCount() > 0 && size >= 20) {
                if (!aiffSeekTo(stream, body + 8) || !stream.writeInt16(1) || !stream.writeInt16(1) ||
                    !stream.writeInt16(2) || !stream.writeInt16(1) || !stream.writeInt16(3) || !stream.writeInt16(4))
                    return false;
            }
        } else if (id == kAiffMARK) {
            list.addChunk(id, position, size);
            uint16_t count = 0;
            const int64_t end = body + size;
            int64_t at = body + 2;
            if (size >= 2 && stream.readUInt16(count)) {
                for (uint16_t i = 0; i < count && at + 7 <= end; ++i) {
                    uint8_t nameLength = 0;
                    if (!aiffSeekTo(stream, at + 6) || !stream.readUInt8(nameLength))
                        break;
                    const int64_t next = at + 6 + ((1 + nameLength + 1) & ~int64_t(1));
                    if (next > end)
                        break;
                    int64_t start = 0, stop = 0;
                    const bool haveLoop = m_file->getLoop(i / 2, start, stop);
                    if (!aiffSeekTo(stream, at) || !stream.writeInt16(static_cast<int16_t>(i + 1)))
                        return false;
                    if (haveLoop &&
                        !stream.writeUInt32(static_cast<uint32_t>(std::clamp<int64_t>(i % 2 ? stop : start, 0, kAiffMax32))))
                        return false;
                    at = next;
                }
            }
        } else if (id == kAiffSSND && !seenSsnd) {
            const int64_t offset = m_dataOffset - position - 16;
            if (offset < 0 || offset > kAiffMax32)
                return false;
            const int64_t bytes = frames * frameSize + offset + 8;
            const bool fits = bytes <= kAiffMax32;
            if (!aiffSeekTo(stream, position + 4) || !stream.writeUInt32(fits ? static_cast<uint32_t>(bytes) : 0) ||
                !stream.writeUInt32(static_cast<uint32_t>(offset)) || !stream.writeUInt32(0))
                return false;
            seenSsnd = true;
            size = fits ? bytes : 0;
            list.addChunk(id, position, size).fixed = true;
            if (!fits)
                break;
        } else {
            list.addChunk(id, position, size);
        }
        position = aiffNextChunk(stream, body, size, engineFile);
    }
    if (!seenForm || !seenComm || !seenSsnd)
        return false;
    list.truncateAt(length);

    bool metadataOk = !sizeFailed;
    if (AChunkInfo* bare = list.findChunk(kAiffBext); metadataOk && bare && bare->size >= ABroadcastChunkHandler::kFixedSize) {
        ABroadcastChunkHandler bext(set);
        metadataOk = aiffSeekTo(stream, list.dataStart(*bare)) && bext.write(stream, bare->size);
    }
    int64_t wantIXML = 0;
    if (metadataOk && set.findInt("ChunkIXML", wantIXML) && wantIXML == 1) {
        std::vector<uint8_t> old;
        bool haveOld = false;
        if (AChunkInfo* chunk = list.findChunk(kAiffIXML))
            haveOld = aiffSeekTo(stream, list.dataStart(*chunk)) && aiffReadWhole(stream, chunk->size, old);
        std::vector<uint8_t> xmlBody;
        AIXmlHandler xml(&set);
        metadataOk = xml.buildXml(haveOld ? &old : nullptr, xmlBody) && list.blankChunks(stream, kAiffIXML) &&
                     list.compact(stream) && list.placeChunk(stream, kAiffIXML, xmlBody) != nullptr;
    }
    // An odd last chunk gets its pad byte, so that the FORM size covers whole chunks.
    int64_t end = list.lastChunkEnd();
    if ((end & 1) && !engineFile) {
        uint8_t zero = 0;
        if (!aiffSeekTo(stream, end) || stream.write(&zero, 1) != 1)
            return false;
        ++end;
    }
    if (end - 8 > kAiffMax32 || !aiffSeekTo(stream, 4) || !stream.writeUInt32(static_cast<uint32_t>(end - 8)))
        return false;
    return metadataOk && stream.isValid();
}

// ---------------------------------------------------------------------------------------------- attributes

void AIFFFileHandler::copySupportedAttributes(OvMedia::IAttributes& source)
{
    using namespace aiffhandler_detail;
    AudioFileHandler::copySupportedAttributes(source);
    for (const char* name :
         {"MusicalSignature", "MusicalBeats", "MusicalTempo", "MusicalRootKey", "TempoSync", "AudioHitpointList"})
        m_file->attributes().copyAttribute(source, name);
}

void AIFFFileHandler::sampleRateChanged(float oldRate, float newRate)
{
    using namespace aiffhandler_detail;
    if (oldRate == 0.0f)
        return;
    OvMedia::PAttributeList* list = aiffSliceListOf(m_file->attributes());
    if (!list)
        return;
    const float ratio = newRate / oldRate;
    for (int32_t i = 0; i < list->count(); ++i) {
        OvMedia::PAttributes* slice = list->at(i);
        double start = 0, end = 0;
        if (slice && slice->findFloat("AudioMarkerStart", start) && slice->findFloat("AudioMarkerEnd", end)) {
            slice->setFloat("AudioMarkerStart", start * ratio, 0);
            slice->setFloat("AudioMarkerEnd", end * ratio, 0);
        }
    }
}

// ---------------------------------------------------------------------------------------------- slices

bool AIFFFileHandler::hasSlices() const
{
    int64_t rex = 0;
    return m_file && m_file->attributes().findInt("ChunkREX", rex) && rex != 0;
}

REX2Previewer* AIFFFileHandler::previewer() const
{
    return hasSlices() ? m_slicePreviewer.get() : nullptr;
}

bool AIFFFileHandler::canPreview() const
{
    if (!hasSlices())
        return false;
    if (!m_slicePreviewer && m_file->getPath())
        m_slicePreviewer = Orvantide::IPtr<REX2Previewer>::adopt(new REX2Previewer(*m_file->getPath()));
    return m_slicePreviewer && m_slicePreviewer->isValid();
}

bool AIFFFileHandler::startPreview()
{
    REX2Previewer* p = previewer();
    return p && p->startPreview();
}

bool AIFFFileHandler::stopPreview()
{
    REX2Previewer* p = previewer();
    return p && p->stopPreview();
}

bool AIFFFileHandler::renderPreview(int32_t frames, float** buffers)
{
    REX2Previewer* p = previewer();
    if (!p || !buffers)
        return false;
    float* passed[2] = {buffers[0], m_file->getChannelCount() >= 2 ? buffers[1] : nullptr};
    return p->renderPreview(frames, passed);
}

int64_t AIFFFileHandler::getPreviewLength() const
{
    REX2Previewer* p = previewer();
    return p ? p->getPreviewLength() : 0;
}
