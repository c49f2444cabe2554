#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "foundation/object/funknown.h"

// The records that cross the plug-in interface on every processing call, and its constants. Layouts
// are fixed (little-endian, natural alignment of 64-bit Linux); the static_asserts hold them.

struct ZykProcessContext; // the transport context of a block (112 bytes), filled by the engine

namespace Orvantide::Zyk {

class IParameterChanges;
class IEventList;

// Texts crossing the interface: 128 UTF-16 code units, zero-terminated.
constexpr int32_t kTextLength = 128;
using ZykText = char16_t[kTextLength];

// One bit per speaker position; the mono position stands for a lone speaker of type 0.
using ZykSpeakerArrangement = uint64_t;
constexpr ZykSpeakerArrangement kSpeakerMono = 0x80000;
constexpr ZykSpeakerArrangement kSpeakerStereo = 0x3;

enum ZykMediaType : int32_t { kMediaAudio = 0, kMediaEvent = 1 };
enum ZykBusDirection : int32_t { kDirectionInput = 0, kDirectionOutput = 1 };
enum ZykBusType : int32_t { kBusMain = 0, kBusAux = 1 };

// Processing modes and sample sizes.
enum ZykProcessMode : int32_t { kProcessRealtime = 0, kProcessPrefetch = 1, kProcessOffline = 2 };
constexpr int32_t kSample32 = 0;

// Results beyond those of FUnknown.
constexpr tresult kOutOfMemory = static_cast<tresult>(0x8007000Eu);

struct ZykProcessSetup {
    int32_t processMode = kProcessRealtime;
    int32_t sampleSize = kSample32;
    int32_t maxBlockSize = 0;
    double sampleRate = 0.0;
};
static_assert(sizeof(ZykProcessSetup) == 24);
static_assert(offsetof(ZykProcessSetup, maxBlockSize) == 8 && offsetof(ZykProcessSetup, sampleRate) == 16);

// The channel buffers of one audio bus in one block.
struct ZykBusBuffers {
    int32_t channelCount = 0;
    uint64_t silenceFlags = 0; // bit n: channel n is silent
    float** channels = nullptr;
};
static_assert(sizeof(ZykBusBuffers) == 24);
static_assert(offsetof(ZykBusBuffers, silenceFlags) == 8 && offsetof(ZykBusBuffers, channels) == 16);

struct ZykProcessData {
    int32_t processMode = kProcessRealtime;
    int32_t sampleSize = kSample32;
    int32_t sampleCount = 0;
    int32_t inputBusCount = 0;
    int32_t outputBusCount = 0;
    ZykBusBuffers* inputs = nullptr;
    ZykBusBuffers* outputs = nullptr;
    IParameterChanges* inputParameterChanges = nullptr;
    IParameterChanges* outputParameterChanges = nullptr;
    IEventList* inputEvents = nullptr;
    IEventList* outputEvents = nullptr;
    const ZykProcessContext* context = nullptr;
};
static_assert(sizeof(ZykProcessData) == 80);
static_assert(offsetof(ZykProcessData, inputs) == 24 && offsetof(ZykProcessData, context) == 72);

struct ZykBusDescription {
    int32_t mediaType = kMediaAudio;
    int32_t direction = kDirectionInput;
    int32_t channelCount = 0;
    ZykText name = {};
    int32_t busType = kBusMain;
    uint32_t flags = 0;
};
static_assert(sizeof(ZykBusDescription) == 276);
static_assert(offsetof(ZykBusDescription, name) == 12 && offsetof(ZykBusDescription, busType) == 268);

struct ZykParameterInfo {
    enum Flags : uint32_t { kCanAutomate = 0x1, kIsReadOnly = 0x2, kIsProgramChange = 0x8000, kIsBypass = 0x10000 };
    uint32_t id = 0;
    ZykText title = {};
    ZykText shortTitle = {};
    ZykText units = {};
    int32_t stepCount = 0; // below 1: continuous
    double defaultNormalizedValue = 0.0;
    int32_t unitId = -1; // 0 the root unit, -1 none
    uint32_t flags = 0;
};
static_assert(sizeof(ZykParameterInfo) == 792);
static_assert(offsetof(ZykParameterInfo, title) == 4 && offsetof(ZykParameterInfo, shortTitle) == 260 &&
              offsetof(ZykParameterInfo, units) == 516 && offsetof(ZykParameterInfo, stepCount) == 772 &&
              offsetof(ZykParameterInfo, defaultNormalizedValue) == 776 &&
              offsetof(ZykParameterInfo, unitId) == 784 && offsetof(ZykParameterInfo, flags) == 788);

struct ZykUnitInfo {
    int32_t id = 0;
    int32_t parentId = -1;
    ZykText name = {};
    int32_t programListId = -1;
};
static_assert(sizeof(ZykUnitInfo) == 268);
static_assert(offsetof(ZykUnitInfo, name) == 8 && offsetof(ZykUnitInfo, programListId) == 264);

struct ZykProgramListInfo {
    int32_t id = 0;
    ZykText name = {};
    int32_t programCount = 0;
};
static_assert(sizeof(ZykProgramListInfo) == 264);
static_assert(offsetof(ZykProgramListInfo, name) == 4 && offsetof(ZykProgramListInfo, programCount) == 260);

// One event of a block (40 bytes). The body's fields are read and written through accessors, so
// the data event's pointer (8 bytes here) sits at byte 28 unaligned and the record keeps its size.
struct ZykEvent {
    enum Type : uint16_t { kNoteOn = 0, kNoteOff = 1, kData = 2 };

    int32_t busIndex = 0;
    int32_t sampleOffset = 0;
    double ppqPosition = 0.0;
    uint16_t flags = 0;
    uint16_t type = 0;
    uint8_t body[20] = {};

    // Note on: channel, pitch, tuning, velocity (0..1), length in samples, note ID (-1 none).
    // Note off: channel, pitch, velocity, note ID. Data: size in bytes, kind (0 system exclusive),
    // the bytes (not owned).
    int16_t channel() const { return get<int16_t>(0); }
    int16_t pitch() const { return get<int16_t>(2); }
    float tuning() const { return get<float>(4); }
    float velocity() const { return type == kNoteOff ? get<float>(4) : get<float>(8); }
    int32_t length() const { return get<int32_t>(12); }
    int32_t noteId() const { return type == kNoteOff ? get<int32_t>(8) : get<int32_t>(16); }
    uint32_t dataSize() const { return get<uint32_t>(0); }
    uint32_t dataKind() const { return get<uint32_t>(4); }
    const uint8_t* data() const { return get<const uint8_t*>(8); }

    void setNoteOn(int16_t ch, int16_t p, float tune, float velo, int32_t len, int32_t id)
    {
        type = kNoteOn;
        set(0, ch), set(2, p), set(4, tune), set(8, velo), set(12, len), set(16, id);
    }
    void setNoteOff(int16_t ch, int16_t p, float velo, int32_t id)
    {
        type = kNoteOff;
        set(0, ch), set(2, p), set(4, velo), set(8, id);
    }
    void setData(const uint8_t* bytes, uint32_t size, uint32_t kind)
    {
        type = kData;
        set(0, size), set(4, kind), set(8, bytes);
    }

private:
    template <class T> T get(size_t at) const
    {
        T v;
        std::memcpy(&v, body + at, sizeof(T));
        return v;
    }
    template <class T> void set(size_t at, T v) { std::memcpy(body + at, &v, sizeof(T)); }
};
static_assert(sizeof(ZykEvent) == 40);
static_assert(offsetof(ZykEvent, ppqPosition) == 8 && offsetof(ZykEvent, type) == 18 && offsetof(ZykEvent, body) == 20);

} // namespace Orvantide::Zyk
