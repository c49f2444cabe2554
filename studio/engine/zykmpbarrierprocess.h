#pragma once

#include <cstdint>
#include <memory>

#include "foundation/thread/fthreadbarrier.h"
#include "studio/engine/zykprocessunit.h"

// A barrier in the root's unit list for multi-processor blocks. The same barrier stands in the list
// once per thread and its participant count equals the number of those entries: every thread takes
// one entry and waits there until all units in front of it are finished. A barrier of one
// participant or none never waits.
//
// Threads: made and counted on the configuration thread while the root is suspended; process runs
// on the engine's block thread and workers.
class ZykMpBarrierProcess : public ZykProcessUnit {
    CM_DECLARE_CLASS(ZykMpBarrierProcess, ZykProcessUnit)
public:
    bool isBarrier() const override { return true; }
    ZykMpBarrierProcess() = default;
    explicit ZykMpBarrierProcess(int32_t participants);
    ~ZykMpBarrierProcess() override;

    bool process() override;
    void setParticipantCount(int32_t count);
    int32_t getParticipantCount() const { return m_participantCount; }

private:
    int32_t m_participantCount = 0;
    std::unique_ptr<FThreadBarrier> m_barrier;
};

// Ends a thread's pass through the block's unit list: units behind it do not run in that block.
class ZykMpTerminatorBarrierProcess : public ZykMpBarrierProcess {
    CM_DECLARE_CLASS(ZykMpTerminatorBarrierProcess, ZykMpBarrierProcess)
public:
    ZykMpTerminatorBarrierProcess() = default;
    explicit ZykMpTerminatorBarrierProcess(int32_t participants) : ZykMpBarrierProcess(participants) {}

    bool isTerminatorBarrier() const override { return true; }
};
