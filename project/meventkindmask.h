#pragma once

#include <cstdint>

class CmObject;

// Sorts any element of the project tree into kind bits by its class: the project browser decides
// with them which elements a view shows and how. trackBits are OR-ed into a track's answer and
// ignored for anything else. 0 for null. Any thread that may read the element.
uint32_t eventKindMask(const CmObject* element, uint32_t trackBits);
