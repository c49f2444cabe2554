#pragma once

#include "project/meventfilter.h"

// Finds a given object, or the event that owns it as content, in a search of the project tree
// (folder tracks answer "Find Objects" with it). The target is not held.
class MObjFilter : public MEventFilter {
    CM_DECLARE_CLASS(MObjFilter, MEventFilter)
public:
    explicit MObjFilter(const CmObject* target = nullptr) : m_target(target) {}
    MObjFilter(const MObjFilter& other) = default;

    // The target itself, or an event whose content node is the target.
    bool accept(MEvent* event) override;

    const CmObject* getTarget() const { return m_target; }
    void setTarget(const CmObject* target) { m_target = target; }

private:
    const CmObject* m_target;
};
