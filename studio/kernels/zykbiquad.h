#pragma once

#include <cstdint>

// The memory of one biquad section on one channel: the last two inputs and outputs.
struct ZykBiquadState {
    float x1 = 0.0f;
    float x2 = 0.0f;
    float y1 = 0.0f;
    float y2 = 0.0f;

    void clear() { x1 = x2 = y1 = y2 = 0.0f; }
    // False once a non-finite value entered the recursion: it would never leave it again.
    bool isFinite() const;
};

// The coefficients of one section, normalised so that a0 is 1:
// y[n] = b0 x[n] + b1 x[n-1] + b2 x[n-2] - a1 y[n-1] - a2 y[n-2].
struct ZykBiquadCoefficients {
    float b0 = 1.0f;
    float b1 = 0.0f;
    float b2 = 0.0f;
    float a1 = 0.0f;
    float a2 = 0.0f;
};

// Filters count samples of input into output (which may be the input) and keeps the state, in
// single precision step by step. Any thread; no allocation.
void zykBiquad(int32_t count, const float* input, float* output, const ZykBiquadCoefficients& c,
               ZykBiquadState& state);
