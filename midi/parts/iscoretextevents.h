#pragma once

#include "foundation/object/funknown.h"

class MEvent;

namespace Orvantide {
class String;
}

// Text and lyric events of the score, as the MIDI side makes and reads them (a MIDI file's text and
// lyric meta events become score text events in a part). The score model installs the one
// implementation at start-up; until then nothing is installed and callers keep such texts as meta
// events. User-interface thread.
class IScoreTextEvents {
public:
    // A new text event (lyric when set) at position 0; null when the text cannot be held.
    [[nodiscard]] virtual Orvantide::IPtr<MEvent> makeTextEvent(const char* text, bool lyric) = 0;
    // The text of a score text event and whether it is a lyric; false for any other event.
    virtual bool readTextEvent(const MEvent* event, Orvantide::String& text, bool& lyric) = 0;

    // Null until the score model installs itself; the installer keeps the object alive.
    static IScoreTextEvents* installed();
    static void install(IScoreTextEvents* implementation);

protected:
    ~IScoreTextEvents() = default;
};
