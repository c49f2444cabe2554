#pragma once

#include <cstdint>

#include "foundation/object/cmobject.h"

class ZykOpEQ;

// The channel EQ's controller: turns the channel's EQ parameters (by tag) into settings of the
// channel's EQ operator, recomputing the band a change concerns. The operator is not owned.
// User-interface thread.
class ZykCtrlEQ : public CmObject {
    CM_DECLARE_CLASS(ZykCtrlEQ, CmObject)
public:
    ZykCtrlEQ() = default;
    explicit ZykCtrlEQ(ZykOpEQ* eq) : m_eq(eq) {}

    void setOperator(ZykOpEQ* eq) { m_eq = eq; }
    ZykOpEQ* getOperator() const { return m_eq; }
    // A parameter of the channel's EQ by its tag; the band it touches is recomputed.
    void parameterChanged(int32_t tag, float value);
    // A whole band at once (a preset, a reset).
    void applyBand(int32_t index, int32_t type, bool on, float gain, float frequency, float q);

private:
    ZykOpEQ* m_eq = nullptr;
};
