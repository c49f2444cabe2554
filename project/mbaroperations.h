#pragma once

#include <cstdint>

#include "foundation/object/funknown.h"
#include "project/barsoperation.h"

class CmObject;
class MCommandPreparer;
class MContext;
class MMacroCommand;
class MRoot;

// Insert, delete, replace or reinterpret whole bars of a project ("Process Bars"). The first three
// are time actions over every track, the global tracks included, each track's edit methods deciding
// what happens to its events; the signature track reads the BarsOperation record handed along.
// Reinterpreting re-bars existing music without moving it in seconds: the tracks kept in musical
// time are held in seconds while the signatures and tempi change, then return to musical time, all
// in one undo step. Bar indices start at 0 at the project start. Without state; user-interface thread.
class MBarOperations {
public:
    // Tracks switched to seconds for a reinterpretation carry this attribute (1) until switched back.
    static constexpr uint32_t kSwitchedKey = 0x68634454; // "TDch"
    static constexpr int32_t kMaxBars = 500;

    // What the signature track's edit methods answer for "Insert Bars".
    static constexpr int32_t kCanActAnswer = 1;
    static constexpr int32_t kHandledAnswer = 5;

    // The window that asks for the operation's values lives above the project: it installs this.
    // With check it answers whether the edit unit can act; otherwise it runs the dialog.
    using DialogHook = bool (*)(CmObject* editUnit, bool check);
    static void installDialogHook(DialogHook hook);
    // With check: kCanActAnswer when the installed window says the unit can act, else kHandledAnswer.
    // Otherwise the window runs (when installed) and the answer is kHandledAnswer.
    static int32_t runProcessBarsDialog(CmObject* editUnit, bool check);

    // firstBar counts as the transport shows bars (index + barOffset + 1). One undo step, named after
    // the mode. False, nothing changed, for a bad count, signature or first bar, or when a track
    // refuses the edit.
    static bool processBars(MRoot* root, int32_t firstBar, int32_t count, BarsOperation::Mode mode,
                            int32_t numerator, int32_t denominator, int32_t barOffset = 0);

    // Adds to the preparer the signature and tempo commands that give bars [first, end) the new
    // signature while every bar keeps its length in seconds. Measured on the tracks as they are.
    static bool reinterpretBars(MRoot* root, MContext& context, MCommandPreparer& preparer, int32_t first,
                                int32_t end, int32_t numerator, int32_t denominator);
    // The tempo track's share: each bar's tempi scaled by new over old bar length, the tempo in
    // force at the old end resuming at the new end, later tempi moved by change (ticks).
    static void reinterpretTempo(MRoot* root, MCommandPreparer& preparer, int32_t first, int32_t end,
                                 int32_t numerator, int32_t denominator, double change);
    // Pass 1: every track kept in the project's musical time is marked and gets the commands that
    // hold it in seconds. Pass 0: every marked track loses the mark and gets the commands back to
    // musical time. Null when no track takes part or a track cannot be switched.
    [[nodiscard]] static Orvantide::IPtr<MMacroCommand> switchTracksTimeDomain(MRoot* root, MContext& context,
                                                                               int32_t pass);

    // The undo-step names, by mode.
    static const char* descriptionOf(BarsOperation::Mode mode);
};
