#pragma once

#include <cstdint>

// The system's random source (getrandom(2)), for identifiers that must be unique. Any thread.
namespace platform {

// Fills count bytes; false when the source fails, and then the buffer may hold some of them.
[[nodiscard]] bool randomBytes(void* buffer, int32_t count);

// Replaces the source (tests make it fail); null restores the system's. Set before threads use it.
using RandomSource = bool (*)(void* buffer, int32_t count);
void setRandomSource(RandomSource source);

} // namespace platform
