#include "studio/ports/pportsorter.h"

#include <cstring>

#include "foundation/value/fnode.h"
#include "studio/devices/pdevice.h"
#include "studio/ports/pport.h"

namespace {

using Orvantide::kCompareByDefault;

int32_t sign(int32_t value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

const char* orEmpty(const char* text)
{
    return text ? text : "";
}

Orvantide::IPort& viewOf(const PPort* port)
{
    return *const_cast<PPort*>(port)->getIPort();
}

PDevice* deviceOf(const PPort* port)
{
    return castTo<PDevice>(port->getOwner());
}

// The port's place in its device's input list (device inputs) or output list; -1 when absent.
int32_t positionInDevice(const PDevice& device, const PPort* port)
{
    const bool input = port->isDeviceInput();
    for (int32_t i = 0;; ++i) {
        const PPort* other = input ? device.getInputPort(i) : device.getOutputPort(i);
        if (!other)
            return -1;
        if (other == port)
            return i;
    }
}

int32_t subtypeRank(const char* subtype)
{
    static const char* const kRanked[] = {"merged", "virtual", "proxy", "system", "extern", "side"};
    for (int32_t i = 0; i < static_cast<int32_t>(sizeof kRanked / sizeof kRanked[0]); ++i)
        if (std::strcmp(subtype, kRanked[i]) == 0)
            return i;
    return -1;
}

int32_t compareNumbers(int32_t a, int32_t b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

} // namespace

int32_t comparePorts(PPortComparerChain chain, const PPort* a, const PPort* b)
{
    for (int32_t i = 0;; ++i) {
        const PPortComparer* comparer = chain(i);
        if (!comparer)
            return 0;
        if (const int32_t result = comparer->compare(a, b))
            return result;
    }
}

// ---------------------------------------------------------------------------------------------------
// Comparers

#define PPORT_COMPARER_INSTANCE(Name)                                                                        \
    const PPortComparer& Name::instance()                                                                    \
    {                                                                                                        \
        static const Name s_instance;                                                                        \
        return s_instance;                                                                                   \
    }

PPORT_COMPARER_INSTANCE(PPortDirectionComparer)
PPORT_COMPARER_INSTANCE(PPortTypeComparer)
PPORT_COMPARER_INSTANCE(PPortSubTypeComparer)
PPORT_COMPARER_INSTANCE(PPortDeviceComparer)
PPORT_COMPARER_INSTANCE(PPortNameComparer)
PPORT_COMPARER_INSTANCE(PPortIndexComparer)
PPORT_COMPARER_INSTANCE(PDeviceOrderComparer)

int32_t PPortDirectionComparer::compare(const PPort* a, const PPort* b) const
{
    const bool aIn = viewOf(a).isInput();
    if (aIn == viewOf(b).isInput())
        return 0;
    return aIn ? -1 : 1;
}

int32_t PPortTypeComparer::compare(const PPort* a, const PPort* b) const
{
    if (viewOf(a).isMediaType(b->getMediaType()))
        return 0;
    return sign(std::strcmp(orEmpty(a->getMediaType()), orEmpty(b->getMediaType())));
}

int32_t PPortSubTypeComparer::compare(const PPort* a, const PPort* b) const
{
    if (viewOf(a).isSubType(b->getSubType()))
        return 0;
    const char* aType = orEmpty(a->getSubType());
    const char* bType = orEmpty(b->getSubType());
    const int32_t aRank = subtypeRank(aType);
    const int32_t bRank = subtypeRank(bType);
    if (aRank >= 0 && bRank >= 0)
        return compareNumbers(aRank, bRank);
    return sign(std::strcmp(aType, bType));
}

int32_t PPortDeviceComparer::compare(const PPort* a, const PPort* b) const
{
    FString aName;
    FString bName;
    if (!a->getDeviceName(aName))
        aName = "";
    if (!b->getDeviceName(bName))
        bName = "";
    return sign(aName.compareString(bName, kCompareByDefault));
}

int32_t PPortNameComparer::compare(const PPort* a, const PPort* b) const
{
    return sign(a->getDisplayName().compareString(b->getDisplayName(), kCompareByDefault));
}

int32_t PPortIndexComparer::compare(const PPort* a, const PPort* b) const
{
    PDevice* device = deviceOf(a);
    if (!device || device != deviceOf(b))
        return 0;
    int32_t aIndex = 0;
    int32_t bIndex = 0;
    if (a->getDriverIndex(aIndex) && b->getDriverIndex(bIndex))
        return compareNumbers(aIndex, bIndex);
    return compareNumbers(positionInDevice(*device, a), positionInDevice(*device, b));
}

int32_t PDeviceOrderComparer::compare(const PPort* a, const PPort* b) const
{
    const PDevice* aDevice = deviceOf(a);
    const PDevice* bDevice = deviceOf(b);
    if (!aDevice || !bDevice || aDevice == bDevice)
        return 0;
    return compareNumbers(aDevice->indexInParent(), bDevice->indexInParent());
}

// ---------------------------------------------------------------------------------------------------
// Chains

namespace {

template <size_t N> const PPortComparer* pick(const PPortComparer* const (&chain)[N], int32_t index)
{
    return index >= 0 && index < static_cast<int32_t>(N) ? chain[index] : nullptr;
}

} // namespace

const PPortComparer* PStdPortSorterComparer::at(int32_t index)
{
    static const PPortComparer* const chain[] = {&PPortDirectionComparer::instance(),
                                                 &PPortTypeComparer::instance(),
                                                 &PPortSubTypeComparer::instance()};
    return pick(chain, index);
}

const PPortComparer* PSetupPortSorterComparer::at(int32_t index)
{
    static const PPortComparer* const chain[] = {&PPortDeviceComparer::instance(),
                                                 &PPortDirectionComparer::instance(),
                                                 &PPortIndexComparer::instance()};
    return pick(chain, index);
}

const PPortComparer* PSetupPortSorterWithNameComparer::at(int32_t index)
{
    static const PPortComparer* const chain[] = {&PPortDeviceComparer::instance(),
                                                 &PPortDirectionComparer::instance(),
                                                 &PPortNameComparer::instance()};
    return pick(chain, index);
}

const PPortComparer* PPortValueSorterComparer::at(int32_t index)
{
    static const PPortComparer* const chain[] = {
        &PPortTypeComparer::instance(), &PPortSubTypeComparer::instance(), &PDeviceOrderComparer::instance(),
        &PPortIndexComparer::instance()};
    return pick(chain, index);
}

// ---------------------------------------------------------------------------------------------------
// Sorted array

PPortSortedArrayBase::PPortSortedArrayBase(PPortComparerChain chain, int32_t growStep)
    : m_chain(chain), m_growStep(growStep > 0 ? growStep : 0)
{
}

int32_t PPortSortedArrayBase::insertPosition(const PPort* port) const
{
    const int32_t n = count();
    if (n == 0 || compare(m_ports[0], port) > 0)
        return 0;
    if (compare(port, m_ports[static_cast<size_t>(n - 1)]) >= 0)
        return n;
    int32_t low = 0;
    int32_t high = n - 1;
    int32_t position = 0;
    bool found = false;
    while (low <= high) {
        const int32_t mid = low + (high - low) / 2;
        const int32_t result = compare(port, m_ports[static_cast<size_t>(mid)]);
        if (result < 0)
            high = mid - 1;
        else if (result > 0)
            low = mid + 1;
        else {
            position = mid;
            found = true;
            break;
        }
    }
    if (!found)
        position = low;
    while (position < n && compare(port, m_ports[static_cast<size_t>(position)]) >= 0)
        ++position;
    return position;
}

bool PPortSortedArrayBase::add(PPort* port)
{
    if (count() >= m_capacity) {
        if (m_growStep == 0)
            return false;
        m_capacity += m_growStep;
        m_ports.reserve(static_cast<size_t>(m_capacity));
    }
    m_ports.insert(m_ports.begin() + insertPosition(port), port);
    return true;
}

int32_t PPortSortedArrayBase::indexOfFirstEqual(const PPort* port) const
{
    int32_t low = 0;
    int32_t high = count() - 1;
    while (low <= high) {
        const int32_t mid = low + (high - low) / 2;
        const int32_t result = compare(port, m_ports[static_cast<size_t>(mid)]);
        if (result < 0)
            high = mid - 1;
        else if (result > 0)
            low = mid + 1;
        else {
            int32_t first = mid;
            while (first > 0 && compare(port, m_ports[static_cast<size_t>(first - 1)]) == 0)
                --first;
            return first;
        }
    }
    return -1;
}

int32_t PPortSortedArrayBase::countEqual(const PPort* port) const
{
    const int32_t first = indexOfFirstEqual(port);
    if (first < 0)
        return 0;
    int32_t end = first + 1;
    while (end < count() && compare(port, m_ports[static_cast<size_t>(end)]) == 0)
        ++end;
    return end - first;
}

bool PPortSortedArrayBase::removeFirstEqual(const PPort* port)
{
    return removeAt(indexOfFirstEqual(port));
}

bool PPortSortedArrayBase::removeAt(int32_t index)
{
    if (index < 0 || index >= count())
        return false;
    m_ports.erase(m_ports.begin() + index);
    return true;
}
