#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/object/funknown.h"
#include "project/audio/audioaccessor.h"
#include "project/audiofiles/audiofile.h"
#include "studio/engine/export/iaudioexportprocessor.h"
#include "studio/engine/export/zykexporter.h"
#include "studio/engine/export/zykopexportbus.h"

class APluginSlot;
class ASynthSlot;
class AudioAccessStream;
class ZYKChannel;
class ZykProcessUnit;

// The bus a freeze renders into: an export bus of type 1 that the freeze marks complete once its
// tail limit is reached. It sits inside the chain it captures (patched in where the frozen part of
// a channel ends, or at an instrument output), so its block comes in on its input pin rather than
// from sources; what lies behind it hears silence while the freeze runs.
class ZykOpFreezeExporter : public ZykOpExportBus {
    CM_DECLARE_CLASS(ZykOpFreezeExporter, ZykOpExportBus)
public:
    ZykOpFreezeExporter() : ZykOpExportBus(nullptr, kDefault, nullptr) {}
    ZykOpFreezeExporter(const char* name, IAudioExportProcessor* processor) : ZykOpExportBus(name, kDefault, processor)
    {
    }

    bool prepare(ABufferPool* pool) override;
    bool process() override;
};

// Freezing: renders channels (or an instrument's outputs) once through the export render loop into
// one 32-bit float file per output in the project's "Freeze" folder, so that freeze players can
// play the files in place of the chains. Each file starts at project time 0 (silence before the
// range), and the render ends once every output has been silent for 10 s after the range end, has
// reached its tail limit, or 120 s have passed.
//
// Threads: freeze on the caller's (user-interface) thread; processBlock on each freeze bus's writer
// thread, which alone writes that bus's file and counters.
class ZykFreezeExporter : public ZykExporter, public IAudioExportProcessor {
    CM_DECLARE_CLASS(ZykFreezeExporter, ZykExporter)
public:
    static constexpr double kTailSeconds = 120.0;
    static constexpr double kSilenceSeconds = 10.0;
    static constexpr float kSoundingLevel = 6e-08f;
    static constexpr const char* kFolderName = "Freeze";
    static constexpr const char* kNoSpaceText = "There is not enough disk space for this operation!";
    static constexpr const char* kExternalPluginText = "External plugin is used. Freezing will be done in realtime.";

    explicit ZykFreezeExporter(const char* projectFolder = nullptr);
    ~ZykFreezeExporter() override;

    // --- the render loop's hooks over every freeze bus
    void startConsumers() override;
    [[nodiscard]] bool waitForQueueRoom() override;
    void waitUntilDrained() override;
    bool hasFailed() override;
    bool isComplete() override;

    // --- IAudioExportProcessor
    bool processBlock(int64_t first, int64_t end, float** channels, int32_t frames, ZykOpBus* bus) override;
    void finishExport(bool cancelled) override { (void)cancelled; }
    UProgressHook* getProgressMonitor() override { return nullptr; }

    // Bytes the files need: every file holds project time 0 to endSample, plus a header allowance.
    static int64_t neededBytes(int64_t endSample, const std::vector<int32_t>& channelCounts);
    // The free bytes of a folder; a test may answer for the file system.
    using FreeSpaceQuery = int64_t (*)(const std::string& folder);
    void setFreeSpaceQuery(FreeSpaceQuery query) { m_freeSpace = query; }

    int64_t getRangeEndSample() const { return m_rangeEndSample; }
    int32_t getSilenceLimit() const { return m_silenceLimit; }
    int64_t getTailLimit() const { return m_tailLimit; }
    const std::string& getFreezeFolder() const { return m_freezeFolder; }
    // The files of the last successful freeze, one per output, in bus order.
    const std::vector<Orvantide::IPtr<AudioFile>>& getFrozenFiles() const { return m_frozen; }
    // Frames written into the file of bus i so far (silence before the range included); any thread,
    // so that a progress display or a canceller may watch the run.
    int64_t getWrittenFrames(int32_t i) const;

protected:
    struct Target {
        Orvantide::IPtr<ZykOpFreezeExporter> bus;
        Orvantide::IPtr<AudioFile> file;
        Orvantide::IPtr<AudioAccessor> accessor;
        AudioAccessStream* stream = nullptr;
        std::string path;
        std::vector<float> interleaved;   // writer thread only
        std::vector<float> silence;   // zeros
        std::atomic<int64_t> written{0};
        // Silent samples after the range end; -1 until the range end is passed. Written by the
        // writer thread, read by the render loop.
        std::atomic<int64_t> skipCount{-1};
    };

    // Sets rangeEndSample, silenceLimit and tailLimit for a rate.
    void setLimits(double start, double length, double tailEnd, double rate);
    // The "Freeze" folder exists (made when missing); false when it cannot be.
    bool makeFreezeFolder();
    bool enoughSpace(int64_t endSample, const std::vector<int32_t>& channelCounts);
    // A file for the bus named `name` in the freeze folder; false when it cannot be opened.
    bool addTarget(ZykOpFreezeExporter* bus, const char* name, const ASpeakerArrangement& speakers, double rate,
                   int64_t firstSample);
    // Closes every file; deletes them all when keep is false.
    bool closeTargets(bool keep);
    Target* findTarget(ZykOpBus* bus);

    std::vector<std::unique_ptr<Target>> m_targets; // changed on the user-interface thread only
    mutable std::mutex m_targetsLock;                // guards those changes against watchers
    std::vector<Orvantide::IPtr<AudioFile>> m_frozen;
    std::string m_projectFolder;
    std::string m_freezeFolder;
    int64_t m_rangeEndSample = 0;
    int32_t m_silenceLimit = 0;
    int64_t m_tailLimit = -1;
    FreeSpaceQuery m_freeSpace = nullptr;
};

// Freezes a set of mixer channels: each channel's output goes into a freeze bus of its own, and
// the insert slots handed over are switched off while the freeze renders and on again after.
class ZykChannelFreezeExporter : public ZykFreezeExporter {
    CM_DECLARE_CLASS(ZykChannelFreezeExporter, ZykFreezeExporter)
public:
    static constexpr const char* kTitle = "Freeze Channel";

    explicit ZykChannelFreezeExporter(const char* projectFolder = nullptr) : ZykFreezeExporter(projectFolder) {}

    void addChannel(ZYKChannel* channel) { m_channels.push_back(channel); }
    // An insert slot behind the channel's freeze position: switched off during the freeze.
    void addInsertSlot(APluginSlot* slot) { m_insertSlots.push_back(slot); }

    // Start and length in seconds; tailEnd counts when it lies after start. False, writing nothing
    // that stays, on any failure or a cancel.
    [[nodiscard]] bool freeze(double start, double length, double tailEnd, bool realTime);

    void getProgressTexts(std::string& title, std::string& info) override;

private:
    std::vector<ZYKChannel*> m_channels;   // not owned
    std::vector<APluginSlot*> m_insertSlots;   // not owned
};

// Freezes the outputs of one instrument: each output of its unit that has an output operator is
// routed through a freeze bus of its own, and on success the instrument slot takes one file per
// output ("<instrument> - <output>").
class ZykInstrumentFreezeExporter : public ZykFreezeExporter {
    CM_DECLARE_CLASS(ZykInstrumentFreezeExporter, ZykFreezeExporter)
public:
    static constexpr const char* kTitle = "Freeze Instrument";

    explicit ZykInstrumentFreezeExporter(const char* projectFolder = nullptr, ASynthSlot* slot = nullptr)
        : ZykFreezeExporter(projectFolder), m_slot(slot)
    {
    }

    void setInstrumentSlot(ASynthSlot* slot) { m_slot = slot; }
    ASynthSlot* getInstrumentSlot() const { return m_slot; }

    // As the channel freeze; the range's first sample is rounded and its end rounded up.
    [[nodiscard]] bool freeze(double start, double length, double tailEnd, bool realTime);

    void getProgressTexts(std::string& title, std::string& info) override;

private:
    ASynthSlot* m_slot;   // not owned
};
