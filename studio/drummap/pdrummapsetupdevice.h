#pragma once

#include "studio/drummap/pdrummapdevice.h"

class PMidiInput;

// The drum map device of the drum map setup: one more input, "DrumMapInput" (source kind 0, in the
// input list, unregistered), so that notes played there audition the map. User-interface thread.
class PDrumMapSetupDevice : public PDrumMapDevice {
    CM_DECLARE_CLASS(PDrumMapSetupDevice, PDrumMapDevice)
public:
    static constexpr const char* kInputName = "DrumMapInput";

    PDrumMapSetupDevice();
    PDrumMapSetupDevice(PDrumMap* map, const char* displayName);

    PMidiInput* getMapInput() const { return m_input; }

private:
    PMidiInput* m_input = nullptr; // in the input list, which owns it
};
