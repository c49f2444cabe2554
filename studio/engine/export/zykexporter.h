#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "foundation/object/cmobject.h"

class IAudioExportProcessor;
class TGTransport;
class ZYKChannel;
class ZYKMixerDevice;
class ZYKPreloadThread;
class ZYKTimeBuffer;
class ZykOpBus;
class ZykOpExportBus;
class ZykProcessUnit;

// Renders a stretch of the project through the running operator graph and hands the blocks to a
// receiver. Offline the exporter drives the engine and the transport block by block; in real time
// the driver keeps clocking the engine and the exporter waits for its position to advance. Whatever
// the outcome, the transport position and cycle, the units and buses switched off and the engine's
// mode are restored.
//
// Offline, a block renders only once the time buffers of the playing channels hold it (waiting,
// sleeping, at most the preload's start limit): a loader slower than the engine fails the export
// instead of leaving silent gaps in a file reported as complete.
//
// Threads: the thread that starts the export (the user-interface thread for a mixdown).
class ZykExporter : public CmObject {
    CM_DECLARE_CLASS(ZykExporter, CmObject)
public:
    static constexpr int32_t kBufferWaitMs = 1000;
    static constexpr const char* kBuffersLateText = "The audio of the tracks could not be read in time.";

    ZykExporter();
    ~ZykExporter() override;
    ZykExporter(const ZykExporter&) = delete;
    ZykExporter& operator=(const ZykExporter&) = delete;

    virtual void startConsumers() {}
    [[nodiscard]] virtual bool waitForQueueRoom() { return true; }
    virtual void waitUntilDrained() {}
    virtual void switchOffOutputUnits(std::vector<ZykProcessUnit*>& list, bool realTime);
    virtual void restoreOutputUnits(std::vector<ZykProcessUnit*>& list);
    virtual bool hasFailed() { return false; }
    virtual bool isComplete() { return false; }

    // The render loop: start and end in seconds. False, changing nothing, for an empty range, a block
    // size of 0, a sample duration not above 0 or units that lead to no process root.
    [[nodiscard]] bool render(IAudioExportProcessor* processor, double start, double end, int32_t blockSize,
                              double sampleRate, double sampleDuration, bool realTime, bool updateDisplay,
                              const std::vector<ZykProcessUnit*>& units, double progressTail);
    [[nodiscard]] bool beginExport();
    bool endExport();

    // The mixer, transport and preload the export runs under (defaults: the main mixer, the
    // program's transport, none).
    void setMixer(ZYKMixerDevice* mixer) { m_mixer = mixer; }
    void setTransport(TGTransport* transport) { m_transport = transport; }
    void setPreloadThread(ZYKPreloadThread* preload) { m_preload = preload; }
    // A playing channel's time buffer that must hold each block before it renders offline.
    void addPlayingBuffer(ZYKTimeBuffer* buffer);

    void cancel() { m_cancelled.store(true, std::memory_order_release); }
    bool isCancelled() const { return m_cancelled.load(std::memory_order_acquire); }
    bool isExportActive() const { return m_exportActive; }
    // The message of the last failure, empty when none was shown.
    const char* getFailureMessage() const { return m_failure; }

protected:
    ZYKMixerDevice* mixer() const;
    TGTransport* transport() const;
    void switchOffUnrelatedUnits(const std::vector<ZykProcessUnit*>& units);
    void restoreUnrelatedUnits();
    // Offline: waits until every playing buffer holds [first, end).
    bool waitForBuffers(int64_t first, int64_t end);

    std::vector<ZykProcessUnit*> m_unrelatedUnits;
    double m_savedPosition = 0.0;
    std::atomic<bool> m_cancelled{false};
    bool m_exportActive = false;
    const char* m_failure = "";
    ZYKMixerDevice* m_mixer = nullptr;   // not owned
    TGTransport* m_transport = nullptr;   // not owned
    ZYKPreloadThread* m_preload = nullptr;   // not owned
    std::vector<ZYKTimeBuffer*> m_playingBuffers;   // not owned
};

// The export of one mixer channel: a temporary export bus takes the channel's output and feeds the
// mixer's "Export" channel while the range renders. Built on the caller's stack for one run.
class ZykChannelExporter : public ZykExporter {
    CM_DECLARE_CLASS(ZykChannelExporter, ZykExporter)
public:
    static constexpr const char* kExternalPluginText =
        "External plugin is used. Audio-Mixdown will be done in realtime.";

    ZykChannelExporter() : ZykChannelExporter(nullptr, nullptr, 0.0, 0.0, false, false) {}
    ZykChannelExporter(IAudioExportProcessor* processor, ZYKChannel* channel, double startTime, double endTime,
                       bool realTime, bool updateDisplay);
    ~ZykChannelExporter() override;

    [[nodiscard]] bool run();

    void startConsumers() override;
    [[nodiscard]] bool waitForQueueRoom() override;
    void waitUntilDrained() override;
    bool hasFailed() override;
    bool isComplete() override;

    ZykOpExportBus* getExportBus() const { return m_exportBus; }
    bool isRealTime() const { return m_realTime; }

private:
    ZykOpExportBus* m_exportBus = nullptr;
    double m_startTime;
    double m_endTime;
    IAudioExportProcessor* m_processor;
    ZYKChannel* m_channel;
    bool m_realTime;
    bool m_updateDisplay;
};

class ZykProcessUnit;

// Walks the exporters share with the freeze exporters. User-interface thread.
namespace zykexport {
// The unit and, recursively, every unit whose operators feed its input bus.
void collectFeedingUnits(ZykProcessUnit* unit, std::vector<ZykProcessUnit*>& out);
bool hasExternalEffect(ZykProcessUnit* unit);
} // namespace zykexport
