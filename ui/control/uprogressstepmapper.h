#pragma once

#include <cstdint>

#include "foundation/object/cmobject.h"

class UValue;

// Maps work done in steps onto one bar: the target counts to steps · 10000, and each change of the
// step-progress value sets it to (current step + step progress) / steps. A step-source value can
// drive the count (its range) and the current step (its state). Values are referenced and
// observed while set. UI thread.
class UStepProgressMapper : public CmObject {
public:
    static constexpr int32_t kUnitsPerStep = 10000;

    // The target (referenced; null: none).
    explicit UStepProgressMapper(UValue* target);
    ~UStepProgressMapper() override;
    UStepProgressMapper(const UStepProgressMapper&) = delete;
    UStepProgressMapper& operator=(const UStepProgressMapper&) = delete;

    // Counts of 0 or less count as 1; counts whose units pass the 32-bit range are cut there. The
    // current step goes back to 0.
    void setStepCount(int32_t count);
    int32_t getStepCount() const { return m_count; }
    // Clamped to the steps there are.
    void setStep(int32_t step);
    void nextStep() { setStep(m_step + 1); }
    int32_t getStep() const { return m_step; }

    void setStepProgressValue(UValue* value);
    void setStepSource(UValue* value);

    void update(CmObject* sender, int32_t message) override;

private:
    void observe(UValue*& slot, UValue* value);
    void applyProgress();
    void applySource();

    UValue* m_target = nullptr;       // referenced
    UValue* m_stepProgress = nullptr; // referenced, observed
    UValue* m_source = nullptr;       // referenced, observed
    int32_t m_count = 1;
    int32_t m_step = 0;
};
