#pragma once

#include <cstdint>

#include "foundation/object/cmobject.h"
#include "transport/time/ieternaltransformer.h"
#include "transport/time/itransformerengine.h"
#include "transport/time/ttime.h"

// The eternal transformer of the locators: repeats the range between them while the cycle is on
// (mode 1), or skips it when the left locator lies after the right one (mode 2); otherwise project
// time runs with eternal time (mode 0). Only reached through TEternalToProjectTransformer, which
// guards it with its lock; takes no lock itself.
class TCycleTransformer : public CmObject, public IEternalTransformer {
    CM_DECLARE_CLASS(TCycleTransformer, CmObject)
public:
    enum class Mode : int32_t { kOff = 0, kCycle = 1, kSkip = 2 };

    TCycleTransformer() = default;
    TCycleTransformer(const TCycleTransformer& other) = default;

    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    uint32_t addRef() override { return CmObject::addRef(); }
    uint32_t release() override { return CmObject::release(); }

    // Without a transport engine nothing happens.
    void reset(bool force) override;
    int32_t getChangeCount() override { return m_changeCount; }
    bool computeSlices(double eternalStart, double eternalEnd, const TTimeDomain& domain,
                       TProjectSliceArray& slices) override;
    double eternalToProject(double eternalTime, const TTimeDomain& domain) override;
    void syncToPosition(const TTime& position) override { (void)position; }
    void entryFinished() override {}
    double getStartTime(const TTimeDomain& domain) override { (void)domain; return 0.0; }
    double getEndTime(const TTimeDomain& domain) override { (void)domain; return -1.0; }
    void adjustPosition(TTime& position) override { (void)position; }
    void toPlayOrderTime(TTime& position) override { (void)position; }
    bool stepToNextEntry() override { return false; }

    Mode getMode() const { return m_mode; }
    bool isActive() const { return m_active; }
    // What reset does with the engine's state in hand.
    void resetFrom(const ITransformerEngine::State& state, bool force);

private:
    Mode m_mode = Mode::kOff;
    bool m_active = false;
    TTime m_leftLocator;
    TTime m_rightLocator;
    TTime m_startPosition;
    TTime m_offset;
    int32_t m_changeCount = 0;
};
