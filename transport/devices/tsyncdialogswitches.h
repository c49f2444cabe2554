#pragma once

#include <atomic>

// The four program-wide synchronisation switches that the MIDI clock and timecode generators read on
// the transport's timer thread, mirroring their "Transport" settings so that the generators never
// touch the settings store. False until the "TSyncDialog" start-up step reads the settings; every
// store of one of the keys by the synchronisation settings also sets its switch. Any thread.
struct TSyncDialogSwitches {
    static inline std::atomic<bool> midiClockStartAlways{false}; // "Use MIDI Clock Start Always"
    static inline std::atomic<bool> mclFollowsSong{false};       // "MCL follows Song"
    static inline std::atomic<bool> mclInStop{false};            // "MCL in Stop"
    static inline std::atomic<bool> mtcFollowsSong{false};       // "MTC follows Song"
};
