#pragma once

#include <cstdint>

#include "foundation/object/funknown.h"
#include "project/audio/ieventqueue.h"
#include "studio/devices/pflattransformer.h"

class AudioCluster;
class MAutoFadeSetting;
class MInterpolator;
class PAudioSegment;

// Flattens an audio player's segments into a track's play list and builds the track's automatic
// fades and crossfades into them: each output segment is held back one step so that the joint with
// its successor can be looked at. Segments without auto-fade settings pass unchanged.
// One thread at a time (the player's).
class MAudioFlatTransformer final : public PFlatTransformer {
public:
    // Frames of fades and crossfades are counted at sampleRate (the engine's current rate).
    MAudioFlatTransformer(IEventQueue* source, double sampleRate);
    ~MAudioFlatTransformer() override;

    Orvantide::IPtr<PEvent> next() override;
    void reset() override;
    // Always a PAudioSegment, which next() relies on.
    Orvantide::IPtr<PEvent> createEvent(const PEvent& source) override;

private:
    class QueueSource : public Source {
    public:
        explicit QueueSource(IEventQueue* queue) : m_queue(queue) {}
        Orvantide::IPtr<PEvent> next() override;

    private:
        IEventQueue* m_queue;
    };

    int64_t frames(double seconds) const;
    double seconds(int64_t frames) const { return static_cast<double>(frames) / m_sampleRate; }
    // The crossfade at the joint of e into n; true when it was built into e's cluster.
    bool crossfade(PAudioSegment& e, PAudioSegment& n, double length, Orvantide::IPtr<AudioCluster>& cluster);
    void automaticFades(PAudioSegment& e, double length, Orvantide::IPtr<AudioCluster>& cluster);

    // Copies of the curves of the settings last met, taken once per pass and shared by every stream
    // built from them: a track has one setting, so a pass copies its curves once, not per joint.
    struct CurveSnapshot {
        const MAutoFadeSetting* setting = nullptr;
        Orvantide::IPtr<MInterpolator> fadeIn, fadeOut, crossIn, crossOut;
    };
    const CurveSnapshot& snapshotOf(const MAutoFadeSetting& setting);

    QueueSource m_queueSource;
    CurveSnapshot m_snapshot;
    double m_sampleRate;
    Orvantide::IPtr<PEvent> m_pending;
};
