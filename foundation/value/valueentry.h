#pragma once

#include <cstdint>

// Reading what the user typed into a number field: a number, optionally followed by an operator that
// applies it to the current state ("5+" adds 5, "2*" doubles, "4/" divides by 4, "3-" subtracts 3).
// A decimal comma is accepted. Plain functions; any thread.
struct FValueEntry {
    float number = 0.0f; // 0 when nothing reads; never NaN
    char operation = 0;  // '+', '-', '*', '/' or 0 (set the number itself)
};

FValueEntry parseValueEntry(const char* text);

// The state after the entry for an integer value: the number is truncated toward zero for setting,
// adding and subtracting; a product or quotient is computed in floating point and then truncated.
// Dividing by 0 keeps the state. Saturates at the 32-bit limits.
int32_t applyValueEntry(const FValueEntry& entry, int32_t state);
float applyValueEntry(const FValueEntry& entry, float state);

// Toward zero, saturating at the 32-bit limits; NaN gives 0.
int32_t saturatingTrunc(double x);

// A float read from the start of a text after optional white space, as "%f" reads one; false (and
// number unchanged) when none reads or the text is null. NaN is not taken.
bool readEntryFloat(const char* text, float& number);
