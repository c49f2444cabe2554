#pragma once

#include <cstdint>

#include "foundation/object/cmtarray.h"
#include "foundation/object/funknown.h"

class PDeviceNode;
class UValue;

// Lets a change of many parameters at once (a preset loaded into an effect, a reset) reach the
// automation of the parameters being recorded. Made on the stack before the change, it remembers the
// normalized value of every automatable parameter of a node and its sub-nodes that an automation
// track serves; when it goes out of scope it writes two automation values per parameter at one
// position: the old value, then the new one. Sub-nodes that own their automation are left to their
// own collector. Every value ends at its new value, whatever happened to the tracks meanwhile.
//
// Holds references to the nodes and values it collected, so that a change that removes them cannot
// leave it with dangling pointers. User-interface thread.
class PAutomationParamCollector {
public:
    struct State {
        Orvantide::IPtr<PDeviceNode> owner; // the node whose device automation serves the parameter
        Orvantide::IPtr<UValue> value;
        float before = 0.0f; // normalized
        // The plain value, which restores a value exactly where a normalized round trip would not.
        float plainBefore = 0.0f;
        // Searches compare the value.
        bool operator==(const State& other) const { return value.get() == other.value.get(); }
    };

    // Collects at once; a limit above 0 caps the number of parameters (more: nothing collected).
    PAutomationParamCollector(PDeviceNode* node, double position, int32_t limit = 0);
    PAutomationParamCollector(const PAutomationParamCollector&) = delete;
    PAutomationParamCollector& operator=(const PAutomationParamCollector&) = delete;
    ~PAutomationParamCollector();

    // Empties the records and collects again. True when at least one parameter was collected; false
    // when none was, or when there were more than a limit above 0 (then none is kept).
    bool collect(PDeviceNode* node, int32_t limit);

    int32_t count() const { return m_states.count(); }
    const State& at(int32_t index) const { return m_states.at(index); }
    double getPosition() const { return m_position; }

private:
    void write();

    double m_position;
    CmTArray<State> m_states{0, 10};
};
