#pragma once

#include <atomic>
#include <cstdint>

#include "studio/engine/inativemonitor.h"
#include "studio/engine/zykopbus.h"

class IAudioPlaybackStream;

// The head of an audio track's chain: per block its outputs carry the track's playback (what the
// channel's playback stream renders for the block), the monitored input (the outputs of the input
// source, the channel's recorder), or nothing while the track records unmonitored. A change of
// source is never abrupt: the block that notices it carries the old source faded out over one
// slice, the next block that produces audio the new one faded in. Playback before the transport's
// start position is silence.
//
// Threads: process and start on an engine thread; the request fields are written from any thread
// without a lock and applied at a block boundary; setInputSource while the engine is suspended.
class ZykOpTrack : public ZykOpBus, public Orvantide::INativeMonitor {
    CM_DECLARE_CLASS(ZykOpTrack, ZykOpBus)
public:
    // Made by class name: bus type 1, no stream, no source.
    ZykOpTrack();
    // Made by the channel: bus type 13.
    ZykOpTrack(const char* name, IAudioPlaybackStream* stream, ZykOperator* inputSource);
    ZykOpTrack(const ZykOpTrack& other);
    ZykOpTrack& operator=(const ZykOpTrack&) = delete;

    bool process() override;
    bool prepare(ABufferPool* pool) override;
    void start() override;
    int32_t countSources() override { return m_inputSource ? 1 : 0; }
    void applyTimeOffsets(int64_t offset) override;
    int64_t collectTimeOffset() override { return m_ownTimeOffset; }

    // Asks the root for a rebuild before the next block.
    void setInputSource(ZykOperator* source);
    ZykOperator* getInputSource() const { return m_inputSource; }
    IAudioPlaybackStream* getPlaybackStream() const { return m_playbackStream; }

    // --- requests (any thread)
    void setRecordRequested(bool on) { m_recordRequested.store(on, std::memory_order_release); }
    void setMonitorRequested(bool on) { m_monitorRequested.store(on, std::memory_order_release); }
    void setDirectMonitoring(bool on) { m_directMonitoring.store(on, std::memory_order_release); }
    // 0: plays only while the transport runs; otherwise also while it stands (scrub, preview).
    void setPlayMode(int32_t mode) { m_playMode.store(mode, std::memory_order_release); }
    bool isRecordRequested() const { return m_recordRequested.load(std::memory_order_acquire); }
    bool isMonitorRequested() const { return m_monitorRequested.load(std::memory_order_acquire); }
    bool isDirectMonitoring() const { return m_directMonitoring.load(std::memory_order_acquire); }
    int32_t getPlayMode() const { return m_playMode.load(std::memory_order_acquire); }

    // --- the applied states (engine thread)
    bool isMonitorActive() const { return m_monitorActive; }
    bool isRecordActive() const { return m_recordActive; }
    bool isSwitchPending() const { return m_switchPending; }
    bool isFadeInPending() const { return m_fadeInPending; }

    // The first sample of the running block on the track's timeline.
    int64_t blockPosition() const;

    // --- Orvantide::INativeMonitor
    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    uint32_t addRef() override { return CmObject::addRef(); }
    uint32_t release() override { return CmObject::release(); }
    double getMonitorDelay() override;
    double setMonitoring(bool on) override;

private:
    bool readPlayback();
    void produceMonitor();
    void fadeOutputs(float startGain, float step);
    double delaySeconds() const;

    IAudioPlaybackStream* m_playbackStream = nullptr;
    ZykOperator* m_inputSource = nullptr;
    std::atomic<int32_t> m_playMode{0};
    bool m_monitorActive = false;
    std::atomic<bool> m_monitorRequested{false};
    bool m_recordActive = false;
    std::atomic<bool> m_recordRequested{false};
    bool m_switchPending = false;
    bool m_fadeInPending = false;
    std::atomic<bool> m_directMonitoring{false};
};
