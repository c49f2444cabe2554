#include "studio/ports/pportfilter.h"

#include "studio/ports/pport.h"

namespace {

void appendToList(FString& list, const char* text)
{
    if (!list.isEmpty())
        list.append("|");
    list.append(text);
}

// Whether the port is of one of the "|"-separated subtypes; empty entries name nothing.
bool isOneOf(Orvantide::IPort& port, const FString& list)
{
    const char* text = list.getText();
    while (*text) {
        const char* end = text;
        while (*end && *end != '|')
            ++end;
        if (end > text && port.isSubType(FString(text, static_cast<int32_t>(end - text)).getText()))
            return true;
        text = *end ? end + 1 : end;
    }
    return false;
}

} // namespace

PortFilter::PortFilter(int16_t directionChoice, const char* mediaTypeText)
    : direction(directionChoice), mediaType(mediaTypeText)
{
}

PortFilter& PortFilter::addSubtype(const char* subtype)
{
    appendToList(subtypes, subtype);
    return *this;
}

PortFilter& PortFilter::addExcludedSubtype(const char* subtype)
{
    appendToList(excludedSubtypes, subtype);
    return *this;
}

void PortFilter::excludePort(PPort* port)
{
    if (port)
        (void)excludedPorts.add(port);
}

bool PortFilter::accepts(PPort* port) const
{
    if (!port)
        return false;
    Orvantide::IPort& view = *port->getIPort();
    switch (visibility) {
    case kShownOnly:
        if (!view.isShown())
            return false;
        break;
    case kHiddenOnly:
        if (view.isShown())
            return false;
        break;
    default:
        break;
    }
    switch (connectionState) {
    case kConnectedOnly:
        if (port->getConnectionCount() == 0)
            return false;
        break;
    case kUnconnectedOnly:
        if (port->getConnectionCount() != 0)
            return false;
        break;
    case kFirstPartnerNotExclusive:
        if (port->firstConnectionIsExclusive())
            return false;
        break;
    default:
        break;
    }
    if ((direction == kBringsIn && !view.isInput()) || (direction == kCarriesOut && view.isInput()))
        return false;
    if (!mediaType.isEmpty() && !view.isMediaType(mediaType.getText()))
        return false;
    if (!excludedSubtypes.isEmpty() && isOneOf(view, excludedSubtypes))
        return false;
    if (!subtypes.isEmpty() && !isOneOf(view, subtypes))
        return false;
    if (device && port->getOwner() != device)
        return false;
    return !excludedPorts.contains(port);
}
