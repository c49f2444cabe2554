#pragma once

#include <cstdint>

#include "foundation/object/funknown.h"

class MMidiEvent;
class PMidiEvent;

// The project event of a kind by its status (22 scale, 112 chord, 128 and 144 note, 160 poly
// pressure, 176 controller, 192 program change, 208 aftertouch, 224 pitch bend, 240 SysEx with an
// empty chunk); null for any other status. Part readers make the event before it reads itself.
[[nodiscard]] Orvantide::IPtr<MMidiEvent> createMidiEventForStatus(int32_t status);

// The engine event that plays a project event: a SysEx event shares the chunk; other kinds carry
// status, channel and data, notes and chords also the release velocity and length. The time is the
// event's start. Never null for an event.
[[nodiscard]] Orvantide::IPtr<PMidiEvent> midiEventToPortEvent(const MMidiEvent& event);

// The project event of a recorded or played engine event: a note-off becomes a note of velocity 0;
// SysEx bytes are copied into a new chunk. Null for types without a project kind.
[[nodiscard]] Orvantide::IPtr<MMidiEvent> portEventToMidiEvent(const PMidiEvent& event);
