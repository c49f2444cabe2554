#pragma once

#include <cstdint>

// A transposed note number brought back into 0..127 by whole octaves, so that it keeps its pitch
// class: above 127 into the top octave that fits (116..127), below 0 into the bottom one (0..11).
// The player, the collector and the MIDI effects share it; wrapping the number bitwise would play
// another pitch class.
constexpr int32_t foldMidiNote(int32_t note)
{
    if (note > 127)
        return (note - 128) % 12 + 116;
    if (note < 0)
        return 11 - (-1 - note) % 12;
    return note;
}
