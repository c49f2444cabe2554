#pragma once

#include <cstdint>

#include "foundation/object/funknown.h"

class MContext;
class MEvent;
class MMacroCommand;
class MMidiPartEvent;
class MTrackEvent;

// Collects (note, continuous event) pairs for quantize, which moves continuous data with its notes.
class IMidiPairSink {
public:
    virtual bool holds(MEvent* event) const = 0;
    virtual void addPair(MEvent* note, MEvent* event) = 0;

protected:
    ~IMidiPairSink() = default;
};

// Operations on the content of one MIDI part for the MIDI functions, recording and the MIDI track.
// Each edits the part's content directly, or, given a macro, through undoable commands added to it.
// Positions are the part's own (its content's domain). User-interface thread.
class MMidiPartFunctions {
public:
    // Removes every control change, poly pressure, program change, aftertouch and pitch bend that
    // repeats the value already in effect on its channel; notes stay. With a macro each removal is a
    // command added to it (and executed at once when execute is set).
    static bool removeRedundantEvents(MMidiPartEvent& part, MMacroCommand* macro, bool execute);
    // "Thin Out": redundant events first; then each control change 0-63 and each pitch bend that
    // starts a window (35 ms for controllers, 30 ms for pitch bend, aligned to multiples of its
    // length from 0) takes the mean of the later events of the same controller (14-bit mean for
    // pitch bend; centred bends stay apart) in its window, which are removed. Both steps run at once
    // and join the macro.
    static bool thinOut(MMidiPartEvent& part, MMacroCommand& macro, MContext& context);
    // After a recording: reset events (controllers, aftertouch and poly pressure back to 0, pitch
    // bend to the centre) after the last event, sustain and pitch bend at the part's end. False when
    // the setting "InsertResetEvents" is off or the part has no content.
    static bool insertResetEvents(MMidiPartEvent& part, MMacroCommand* macro);
    // Each continuous event of a note's channel that starts during the note is paired with it; one
    // that starts between two notes goes with the earlier note.
    static bool pairContinuousData(MMidiPartEvent& part, IMidiPairSink& sink, bool selectedOnly);
    // "Dissolve Part" (a track operation; the caller passes 2 bars and replaces the part by what
    // was made): the events are dealt into new parts wherever a silence from the bar after the
    // sounding events (plus 0.1 s) to the bar before the next event is longer than the given number
    // of bars; each new part starts on the bar before its first event. The new parts are inserted
    // into the part's parent node through commands added to the macro. False, nothing made, for a
    // part without events or without a silence that long. The context is the part's track's; it
    // needs a project root (its tempo and signature).
    static bool dissolveAtSilences(MMidiPartEvent& part, MContext& context, MMacroCommand& macro,
                                   int32_t bars);
    // The recording's preset and key: auto quantize clears the preset's timing settings, the project
    // root key becomes the part's, the transpose starts at 0.
    static void initRecordedPart(MMidiPartEvent& part);

    // Window lengths of "Thin Out", seconds.
    static constexpr double kControllerWindow = 0.035;
    static constexpr double kPitchBendWindow = 0.03;
    static constexpr double kPressureWindow = 0.04;
};
