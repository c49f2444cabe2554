#pragma once

#include <cstdint>
#include <ostream>

#include "transport/time/ttimedomain.h"

// Formats show as their stored codes in test messages.
inline std::ostream& operator<<(std::ostream& out, TTimeDomain::Format format)
{
    return out << static_cast<int32_t>(format);
}
