#pragma once

#include "studio/ports/aspeakerarrangement.h"

// Arrangement arithmetic in the engine's order: the first arrangement's speakers keep their order
// and the second's missing ones follow, so that channel positions of the first never move.
namespace ZykSpeakerLists {

inline void unionOf(const ASpeakerArrangement& first, const ASpeakerArrangement& second,
                    ASpeakerArrangement& out)
{
    const auto a = first.types();
    const auto b = second.types();
    out.clearSpeakers();
    for (int32_t type : a)
        if (!out.hasSpeaker(type))
            out.appendSpeaker(type);
    for (int32_t type : b)
        if (!out.hasSpeaker(type))
            out.appendSpeaker(type);
}

inline void intersectionOf(const ASpeakerArrangement& first, const ASpeakerArrangement& second,
                           ASpeakerArrangement& out)
{
    const auto a = first.types();
    out.clearSpeakers();
    for (int32_t type : a)
        if (second.hasSpeaker(type) && !out.hasSpeaker(type))
            out.appendSpeaker(type);
}

// The same speakers in the same order.
inline bool sameOrder(const ASpeakerArrangement& a, const ASpeakerArrangement& b)
{
    return a.types() == b.types();
}

// The speaker type after the highest present (by normalised value); -1 for an empty arrangement.
inline int32_t nextFreeSpeakerType(const ASpeakerArrangement& arrangement)
{
    const auto types = arrangement.types();
    if (types.empty())
        return -1;
    int32_t highest = types.front();
    for (int32_t type : types)
        if (ASpeakerProperty::normalise(type) > ASpeakerProperty::normalise(highest))
            highest = type;
    int32_t next = ASpeakerProperty::nextType(highest);
    while (arrangement.hasSpeaker(next))
        next = ASpeakerProperty::nextType(next);
    return next;
}

} // namespace ZykSpeakerLists
