#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "foundation/object/funknown.h"

class CmObject;
class PMidiEvent;

// What rendering code hands events to while MIDI is captured instead of played (the MIDI file
// export, MIDI edit commands): one event at a time.
class IRerouteEventHook {
public:
    virtual void rerouteEvent(PMidiEvent& event) = 0;

protected:
    ~IRerouteEventHook() = default;
};

// The current export handler: while installed (program-wide, null when none) rendered MIDI goes
// into its queue, ordered by time. An event with a negative time takes the transport's current
// position. Bound to one track, it accepts only that track's events. The MIDI effects complete it
// with the offline rendering through a track's effects. Any thread; the queue has its own lock.
class MMidiExportHandler : public IRerouteEventHook {
public:
    // track: null accepts every track. Not referenced.
    explicit MMidiExportHandler(const CmObject* track = nullptr) : m_track(track) {}
    MMidiExportHandler(const MMidiExportHandler&) = delete;
    MMidiExportHandler& operator=(const MMidiExportHandler&) = delete;
    virtual ~MMidiExportHandler();

    static MMidiExportHandler* current();
    // Answers the handler installed before; null removes it. Not owned.
    static MMidiExportHandler* install(MMidiExportHandler* handler);

    // Both capture flags; set together while capturing.
    void setCapturing(bool on)
    {
        m_capture.store(on);
        m_captureSecond.store(on);
    }
    bool isCapturing() const { return m_capture.load() && m_captureSecond.load(); }
    bool acceptsTrack(const CmObject* track) const { return !m_track || m_track == track; }

    // A copy joins the queue after the events of its time; a negative time becomes the position.
    void rerouteEvent(PMidiEvent& event) override;
    // The position given to events "at once".
    void setPosition(double seconds) { m_position.store(seconds); }
    std::vector<Orvantide::IPtr<PMidiEvent>> takeEvents();
    int32_t countEvents() const;

private:
    const CmObject* m_track;
    std::atomic<bool> m_capture{false};
    std::atomic<bool> m_captureSecond{false};
    std::atomic<double> m_position{0.0};
    mutable std::mutex m_lock;
    std::vector<Orvantide::IPtr<PMidiEvent>> m_events;
};
