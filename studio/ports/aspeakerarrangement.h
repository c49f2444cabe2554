#pragma once

#include "foundation/object/cmobject.h"

// The speaker arrangement (channel layout) of a bus, channel or file. Reference counted: holders add
// a reference and release it; the last release destroys it. The audio data model derives its
// arrangements from this base; the ports only hold them.
class ASpeakerArrangement : public CmObject {
    CM_DECLARE_CLASS(ASpeakerArrangement, CmObject)
public:
    ASpeakerArrangement() = default;
    ~ASpeakerArrangement() override = default;

protected:
    ASpeakerArrangement(const ASpeakerArrangement& other) = default;
};
