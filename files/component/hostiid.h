#pragma once

// The 16 bytes of an identifier written as four words, in FUID's layout: the first word
// little-endian, the second's two halves little-endian each, the last two big-endian.
#define FILES_HOST_IID_BYTE(word, shift) static_cast<uint8_t>(((word) >> (shift)) & 0xFFu)
#define FILES_HOST_IID(l1, l2, l3, l4)                                                                   \
    {FILES_HOST_IID_BYTE(l1, 0),  FILES_HOST_IID_BYTE(l1, 8),  FILES_HOST_IID_BYTE(l1, 16),              \
     FILES_HOST_IID_BYTE(l1, 24), FILES_HOST_IID_BYTE(l2, 16), FILES_HOST_IID_BYTE(l2, 24),              \
     FILES_HOST_IID_BYTE(l2, 0),  FILES_HOST_IID_BYTE(l2, 8),  FILES_HOST_IID_BYTE(l3, 24),              \
     FILES_HOST_IID_BYTE(l3, 16), FILES_HOST_IID_BYTE(l3, 8),  FILES_HOST_IID_BYTE(l3, 0),               \
     FILES_HOST_IID_BYTE(l4, 24), FILES_HOST_IID_BYTE(l4, 16), FILES_HOST_IID_BYTE(l4, 8),               \
     FILES_HOST_IID_BYTE(l4, 0)}
