#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Texts of the plug-in interface (16-bit, 128 code units) and the program's 8-bit text: converted
// through the program's code page, '?' for a character it lacks.
std::string zykTextToString(const char16_t* text, size_t maxLength = 128);
// At most size - 1 code units (127 for an interface text) and a terminator; nothing for size 0.
void zykStringToText(std::string_view text, char16_t* out, int32_t size);
