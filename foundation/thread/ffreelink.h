#pragma once

#include <cstring>

// The link a free block keeps in its own first bytes, for the pools and recyclers that chain free
// blocks. Copied bytewise: a free block holds no live object whose pointer could be read.
namespace freelink {

inline void* next(void* block)
{
    void* link = nullptr;
    std::memcpy(&link, block, sizeof(link));
    return link;
}

inline void setNext(void* block, void* link)
{
    std::memcpy(block, &link, sizeof(link));
}

} // namespace freelink
