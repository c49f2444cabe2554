#pragma once

#include "studio/engine/zykoperator.h"

// Sums every channel of its main input into its one output channel (the patchers use it where a
// speaker has several sources). Configuration while suspended; process on an engine thread.
class ZykOpMerger : public ZykOperator {
    CM_DECLARE_CLASS(ZykOpMerger, ZykOperator)
public:
    explicit ZykOpMerger(const char* name = nullptr);

    bool configureArrangements(const ASpeakerArrangement& input, const ASpeakerArrangement& output) override;
    bool isInputWanted(int32_t pin, int32_t speaker) override;
    bool isOutputLive(int32_t pin, int32_t speaker) override;
    bool process() override;
};
