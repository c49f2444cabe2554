#pragma once

#include "foundation/object/cmobject.h"
#include "foundation/object/funknown.h"

class PAudioClip;

// The conversion of a dropped or chosen file path into a new audio clip: accepts an "FNPath" whose
// file is of a registered audio file type and makes a clip over that file. The window system's
// object converter holds one and asks it; the filter itself knows nothing of windows.
// User-interface thread.
class PPathToAudioFileFilter : public CmObject {
    CM_DECLARE_CLASS(PPathToAudioFileFilter, CmObject)
public:
    static constexpr const char* kSourceClass = "FNPath";
    static constexpr const char* kTargetType = "PAudioClip";

    PPathToAudioFileFilter() = default;
    PPathToAudioFileFilter(const PPathToAudioFileFilter& other) = default;

    const char* getSourceClass() const { return kSourceClass; }
    const char* getTargetType() const { return kTargetType; }
    bool accepts(CmObject* object) const;
    // A new clip over the path's file; empty for anything but an "FNPath".
    [[nodiscard]] Orvantide::IPtr<PAudioClip> convert(CmObject* object) const;
};
