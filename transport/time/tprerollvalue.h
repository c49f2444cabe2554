#pragma once

#include "transport/time/ttimevalue.h"

// A short length in seconds (pre-roll, post-roll): 0 to 30 s, shown compact ("2.000", "1:30.000"),
// without display offsets or subframes, stepped in whole units.
//
// Reference counted; the user-interface thread.
class TPrerollValue : public TTimeValue {
    CM_DECLARE_CLASS(TPrerollValue, TTimeValue)
public:
    static constexpr double kMaxPreroll = 30.0;

    TPrerollValue();
    TPrerollValue(const TPrerollValue& other) = default;
};
