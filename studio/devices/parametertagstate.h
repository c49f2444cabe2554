#pragma once

#include <cstdint>

#include "foundation/object/cmobject.h"

// One parameter of a snapshot selection: its tag and, when it has one, the normalized value to write
// in place of the node's current one. Created by class name. A value: one thread at a time.
class ParameterTagState : public CmObject {
    CM_DECLARE_CLASS(ParameterTagState, CmObject)
public:
    ParameterTagState() = default;
    ParameterTagState(int32_t tag, float value) : m_tag(tag), m_value(value), m_hasValue(true) {}
    explicit ParameterTagState(int32_t tag) : m_tag(tag) {}
    ParameterTagState(const ParameterTagState& other) = default;

    int32_t getTag() const { return m_tag; }
    void setTag(int32_t tag) { m_tag = tag; }
    float getValue() const { return m_value; }
    void setValue(float value)
    {
        m_value = value;
        m_hasValue = true;
    }
    bool hasValue() const { return m_hasValue; }
    void clearValue() { m_hasValue = false; }

private:
    int32_t m_tag = -1;
    float m_value = 0.0f;
    bool m_hasValue = false;
};
