#pragma once

#include "foundation/object/funknown.h"

namespace Orvantide {

// Handed to a component or plug-in so that it can give a text back to the program.
class ITextSink : public FUnknown {
public:
    // The text is copied; null counts as empty.
    virtual tresult setText(const char* text) = 0;

    static const TUID iid; // 550798BC 872049DB 84920A15 3B50B7A8
};

} // namespace Orvantide
