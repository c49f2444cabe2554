#pragma once

#include "studio/engine/zykoperator.h"

// Copies its one input channel into every channel of its main output (the patchers use it where one
// speaker feeds several destinations). Configuration while suspended; process on an engine thread.
class ZykOpSplitter : public ZykOperator {
    CM_DECLARE_CLASS(ZykOpSplitter, ZykOperator)
public:
    explicit ZykOpSplitter(const char* name = nullptr);

    bool configureArrangements(const ASpeakerArrangement& input, const ASpeakerArrangement& output) override;
    bool isInputWanted(int32_t pin, int32_t speaker) override;
    bool isOutputLive(int32_t pin, int32_t speaker) override;
    bool process() override;
};
