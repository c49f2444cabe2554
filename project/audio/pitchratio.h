#pragma once

#include <cstdint>

// Conversions between transpositions (semitones, cents) and playback-rate factors, by repeated
// multiplication with one factor per semitone or cent, as stored projects were made with.
//
// A factor that is not a finite number above 0 counts as 1 (no transposition): such a factor would
// otherwise never leave the counting loops. So do factors below the smallest normal double, on which
// a loop's step can leave the value unchanged.

double semitoneFactor(int32_t semitones);
double centFactor(int32_t cents);
double pitchFactor(int32_t semitones, int32_t cents);
int32_t factorToSemitones(double factor);
// The cents left after the nearest semitone, -50 to +50.
int32_t factorToCents(double factor);
// A finite factor of at least the smallest normal double, else 1.
double validPitchFactor(double factor);
bool isValidPitchFactor(double factor);
