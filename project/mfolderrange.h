#pragma once

#include <vector>

#include "foundation/object/cmobject.h"
#include "foundation/object/funknown.h"

class MContext;
class MEvent;

// One cluster of a folder's events: the stretch (seconds) they cover together and the events it
// covers. A folder shows one part per cluster. Copies share the events. One thread at a time.
class MFolderRange : public CmObject {
    CM_DECLARE_CLASS(MFolderRange, CmObject)
public:
    MFolderRange() = default;
    MFolderRange(double start, double end, MEvent* event);
    MFolderRange(const MFolderRange& other) = default;

    void extend(double start, double end, MEvent* event);
    void merge(const MFolderRange& other);
    // Whether an event over [start, end] belongs to this cluster: a positive overlap that either
    // contains or is contained, or is longer than the distance of the starts or of the ends. Ranges
    // that only touch or overlap slightly stay apart.
    bool joins(double start, double end) const;
    // The part is muted when more covered events are muted than not.
    bool isMutedByMajority() const;

    double getStart() const { return m_start; }
    double getEnd() const { return m_end; }
    const std::vector<Orvantide::IPtr<MEvent>>& getEvents() const { return m_events; }

    // Joins an event into the ranges: the first joining range takes it, further joining ranges merge
    // into that one.
    static void addEvent(std::vector<Orvantide::IPtr<MFolderRange>>& ranges, double start, double end,
                         MEvent* event);
    // The clusters of every event of the tracks below the context's node, at all depths. False (and
    // the ranges as far as gathered) when an event is being recorded: no parts until recording ends.
    static bool gather(MContext& context, std::vector<Orvantide::IPtr<MFolderRange>>& ranges);

private:
    double m_start = 0.0;
    double m_end = 0.0;
    std::vector<Orvantide::IPtr<MEvent>> m_events;
};
