#pragma once

#include <cstdint>

#include "foundation/object/funknown.h"

class CmObject;
class FMemoryStream;
class UValue;

// Stores a target's state as a preset and loads it back; the track mixer device implements it for
// its attribute set. User-interface thread.
class IPresetStorage {
public:
    // A new memory stream holding the target's state (the caller receives the reference), or null.
    virtual FMemoryStream* storePreset(CmObject* target) = 0;
    // False unless the stream is a memory stream; then the target takes the state it holds.
    [[nodiscard]] virtual bool loadPreset(CmObject* target, CmObject* stream) = 0;

protected:
    ~IPresetStorage() = default;
};

// What the presets layer (above the studio) supplies for the track mixer's named preset list and the
// value over it; installed once at start-up, filled with fakes by tests. Without them the track
// mixer keeps no preset list.
struct PTrackMixerPresetHooks {
    // A new, empty preset list of the name.
    Orvantide::IPtr<CmObject> (*createList)(const char* name) = nullptr;
    // Removes every preset of a list made by createList.
    void (*removeAll)(CmObject& list) = nullptr;
    // The value that stores, removes and lists the presets of the list (one reference for the
    // caller); may be null.
    UValue* (*createListValue)(CmObject* owner, CmObject* list, IPresetStorage* storage) = nullptr;

    static void install(const PTrackMixerPresetHooks& hooks);
    static const PTrackMixerPresetHooks& installed();
};
