#pragma once

#include <cstdint>

struct ZykProcessContext;

// The parameter changes of one block for a plug-in, as the effect's controller collects them. The
// list is kept by its producer and filled before the block; the block thread only reads it.
class ZykParameterChanges {
public:
    int32_t getCount() const { return m_count; }
    void clear() { m_count = 0; }

protected:
    int32_t m_count = 0;
};

// The events of one block for a plug-in (notes and the like), kept like the parameter changes.
class ZykEventList {
public:
    int32_t getCount() const { return m_count; }
    void clear() { m_count = 0; }

protected:
    int32_t m_count = 0;
};

// The channel buffers of one audio bus for one block, and which channels are silent.
struct ZykAudioBusBuffers {
    int32_t channelCount = 0;
    uint64_t silenceFlags = 0;
    float** channels = nullptr;
};

// What a plug-in is handed each block. The buses point at tables the host keeps (the operator's
// current buffer tables), so filling the record never allocates.
struct ZykProcessData {
    int32_t sampleCount = 0;
    const ZykProcessContext* context = nullptr;
    ZykEventList* inputEvents = nullptr;
    ZykEventList* outputEvents = nullptr;
    ZykParameterChanges* inputParameterChanges = nullptr;
    ZykParameterChanges* outputParameterChanges = nullptr;
    uint32_t inputSilence = 0;   // bit i: input bus i is silent
    uint32_t outputSilence = 0;  // bit i: output bus i reported silence (written by the plug-in)
    int32_t inputBusCount = 0;
    int32_t outputBusCount = 0;
    ZykAudioBusBuffers* inputs = nullptr;
    ZykAudioBusBuffers* outputs = nullptr;
};

// How a plug-in is set up before processing.
struct ZykProcessSetup {
    enum Mode : int32_t { kRealtime = 0, kPrefetch = 1, kOffline = 2 };
    int32_t processMode = kRealtime;
    int32_t sampleSize = 0;   // 0: 32-bit float
    int32_t maxBlockSize = 0;
    double sampleRate = 0.0;
};
