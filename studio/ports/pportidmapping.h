#pragma once

#include "foundation/object/cmobject.h"
#include "studio/ports/pportid.h"

// A remembered replacement of one port ID by another ("Map Always" of the missing ports). Stored as
// "SourceID" and "DestID"; reading needs both. UI thread.
class PPortIDMapping : public CmObject {
    CM_DECLARE_CLASS(PPortIDMapping, CmObject)
public:
    PPortIDMapping() = default;
    PPortIDMapping(const char* sourceID, const char* destinationID)
        : m_source(sourceID), m_destination(destinationID)
    {
    }
    PPortIDMapping(const PPortIDMapping& other) = default;
    PPortIDMapping& operator=(const PPortIDMapping& other) = default;

    const PPortID& getSourceID() const { return m_source; }
    const PPortID& getDestinationID() const { return m_destination; }

    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

private:
    PPortID m_source;
    PPortID m_destination;
};
