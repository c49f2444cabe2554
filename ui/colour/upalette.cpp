#include "ui/colour/upalette.h"

#include <cstdlib>

int32_t UPalette::indexOf(const UColor& color) const
{
    const uint32_t rgb = color.getRGB();
    for (int32_t i = 0; i < kSize; ++i) {
        if (m_entries[size_t(i)].usage > 0 && m_entries[size_t(i)].rgb == rgb)
            return i;
    }
    return -1;
}

int32_t UPalette::indexFor(const UColor& color)
{
    const int32_t exact = indexOf(color);
    if (exact >= 0)
        return exact;
    for (int32_t i = kFirstFree; i <= kLastFree; ++i) {
        if (m_entries[size_t(i)].usage == 0) {
            setEntry(color, i, 1);
            return i;
        }
    }
    const uint32_t rgb = color.getRGB();
    int32_t best = 0;
    int32_t bestDistance = INT32_MAX;
    for (int32_t i = 0; i < kSize; ++i) {
        if (m_entries[size_t(i)].usage == 0)
            continue;
        const uint32_t e = m_entries[size_t(i)].rgb;
        int32_t distance = 0;
        for (int shift : {16, 8, 0})
            distance += std::abs(int32_t((e >> shift) & 0xff) - int32_t((rgb >> shift) & 0xff));
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

void UPalette::setEntry(const UColor& color, int32_t index, int32_t usage)
{
    if (inRange(index))
        m_entries[size_t(index)] = Entry{color.getRGB(), usage};
}

void UPalette::addUse(int32_t index)
{
    if (inRange(index))
        ++m_entries[size_t(index)].usage;
}
