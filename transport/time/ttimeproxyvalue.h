#pragma once

#include <cstdint>

#include "transport/time/ttimevalue.h"

// A time value that mirrors another one in a domain of its own, so that the same position shows in a
// second format: the target's changes are copied over (time and limits), and the proxy's own changes
// are committed to the target when the two differ by 0.0001 units or more, so that an echo does not
// write back again. Without a target it is an ordinary time value.
//
// Holds a counted reference to its target and is its dependent. Reference counted; the
// user-interface thread.
class TTimeProxyValue : public TTimeValue {
    CM_DECLARE_CLASS(TTimeProxyValue, TTimeValue)
public:
    // Flag bit that, like "silent", suppresses the proxy's own announcements.
    static constexpr uint32_t kQuietFlag = 0x10;
    static constexpr double kWriteBackThreshold = 0.0001;

    explicit TTimeProxyValue(TTimeValue* target = nullptr);
    TTimeProxyValue(const TTimeProxyValue& other);
    ~TTimeProxyValue() override;

    using UValue::setTarget;
    // The old target is left and released; the new one is referenced, followed and mirrored at once.
    void setTarget(TTimeValue* target);
    TTimeValue* getTargetValue() const { return m_targetValue; }

    void update(CmObject* sender, int32_t message) override;
    void changed(int32_t message) override;

private:
    TTimeValue* m_targetValue = nullptr; // counted
};
