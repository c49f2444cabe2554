#pragma once

#include "foundation/object/funknown.h"
#include "project/meditmethods.h"
#include "project/meventfilter.h"

class CmObject;
class MContext;
class MEvent;
class MMacroCommand;
class MMidiPartEvent;

// The edit methods of MIDI parts and tracks share this base; the MIDI functions dispatch through it.
class MMidiEditMethods : public MEditMethods {
public:
    MMidiEditMethods() = default;

    // The MIDI function of the name on one part, its edits added to the macro: "Thin Out" and
    // "Dissolve Part" (at silences of 2 bars; the context is the part's track's). False for a name
    // it does not know (quantize comes with the quantize functions) or when the function changed
    // nothing.
    static bool runFunction(const char* name, MMidiPartEvent& part, MContext& context, MMacroCommand& macro);
    static bool knowsFunction(const char* name);
};

// What a MIDI part's content takes: MIDI, meta (SMF) and score events. One instance for the
// program's life.
class MMidiPartEditMethods : public MMidiEditMethods {
public:
    static MMidiPartEditMethods& instance();

    bool acceptsEvent(MEvent* event, MContext& context) override;
    // Overlapping MIDI events are never removed as overlaps.
    bool deleteOverlaps() override { return false; }
};

// What a MIDI track takes: MIDI parts (a part sharing content of another time domain is refused),
// and rows of copied MIDI tracks, from which a dropped part is made. One instance for the program's
// life.
class MMidiTrackEditMethods : public MMidiEditMethods {
public:
    static MMidiTrackEditMethods& instance();

    bool acceptsEvent(MEvent* event, MContext& context) override;
    // The same, also for a transfer row of a MIDI track whose first event is a MIDI event.
    bool acceptsObject(CmObject* object, MContext& context);
    // From such a row: a new part at the time (seconds) named after the context's track, in the
    // context's domain, holding copies of the row's events and reaching to the latest end (an event
    // without length counts as half a unit long). Null for anything else.
    [[nodiscard]] Orvantide::IPtr<MEvent> createFromDrop(MContext& context, CmObject* object, double seconds);
};

// Which events that cross a MIDI part's split position are cut in two: notes when "Split MIDI
// Events" is on, other MIDI events when "Split MIDI Controllers" is on; nothing else.
class MShouldSplitFilter : public MEventFilter {
    CM_DECLARE_CLASS(MShouldSplitFilter, MEventFilter)
public:
    static MShouldSplitFilter& instance();

    bool accept(MEvent* event) override;
};
