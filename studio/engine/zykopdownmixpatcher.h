#pragma once

#include "studio/engine/zykoppatcher.h"

// A patcher that keeps the pins its owner sets: every arrangement request is accepted and changes
// nothing, so a unit can mix down or up by routes alone.
class ZykOpDownmixPatcher : public ZykOpPatcher {
    CM_DECLARE_CLASS(ZykOpDownmixPatcher, ZykOpPatcher)
public:
    explicit ZykOpDownmixPatcher(const char* name = nullptr) : ZykOpPatcher(name) {}

    bool setPatchArrangement(const ASpeakerArrangement& arrangement, bool rebuildBypass) override
    {
        (void)arrangement;
        (void)rebuildBypass;
        return true;
    }
    // For the owner: sets both pins directly.
    void setPins(const ASpeakerArrangement& input, const ASpeakerArrangement& output);
};
