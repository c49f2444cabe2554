#pragma once

#include <cstdint>

#include "foundation/object/cmarray.h"
#include "foundation/object/fstring.h"

class PDeviceNode;
class PPort;

// Selects ports: every port choice (track routings, port setup, port menus) hands one to the
// registry. A plain record, often a static object; callers build it and may chain the adders:
//   PortFilter(PortFilter::kCarriesOut, "midi").addSubtype("system").addSubtype("extern")
// Direction speaks from the program's side (IPort::isInput). One thread at a time.
struct PortFilter {
    enum Direction : int16_t { kBringsIn = 0, kCarriesOut = 1, kEitherDirection = 2 };
    enum Visibility : int16_t { kShownOnly = 0, kHiddenOnly = 1, kEitherVisibility = 2 };
    enum ConnectionState : int16_t {
        kConnectedOnly = 0,
        kUnconnectedOnly = 1,
        kFirstPartnerNotExclusive = 2,
        kAnyConnectionState = 3,
    };

    // Shown ports in any connection state, no subtype lists, no device.
    explicit PortFilter(int16_t direction = kEitherDirection, const char* mediaType = nullptr);
    // Every field; the excluded ports in an array of its own.
    PortFilter(const PortFilter& other) = default;
    PortFilter& operator=(const PortFilter& other) = default;

    // Appended to the "|"-separated lists.
    PortFilter& addSubtype(const char* subtype);
    PortFilter& addExcludedSubtype(const char* subtype);
    void setDevice(PDeviceNode* owner) { device = owner; }
    void excludePort(PPort* port);

    // Tests in order: visibility, connection state, direction, media type, excluded subtypes,
    // subtypes, device, excluded ports.
    bool accepts(PPort* port) const;

    int16_t direction = kEitherDirection;
    int16_t visibility = kShownOnly;
    int16_t connectionState = kAnyConnectionState;
    FString mediaType;             // empty: any
    FString subtypes;              // "|"-separated; empty: any
    FString excludedSubtypes;      // "|"-separated
    PDeviceNode* device = nullptr; // the owner a port must have; null: any
    CmArray excludedPorts{0, 10};  // plain pointers
};
