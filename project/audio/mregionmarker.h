#pragma once

#include <string>

#include "project/mevent.h"

// A named range of one audio clip (a take of a cycle recording, a region found by silence detection
// or made by an edit function), kept in the clip's region list. Start, length and snap are clip
// positions (clip frames for recorded takes); origin is the time-code origin plus the recorded
// position, -1 when unknown.
class MRegionMarker : public MEvent {
    CM_DECLARE_CLASS(MRegionMarker, MEvent)
public:
    explicit MRegionMarker(const char* name = nullptr);
    MRegionMarker(const MRegionMarker& other);

    void setStart(double position) override { m_start = position; }
    double getStart() const override { return m_start; }
    void setLength(double length) override { m_length = length; }
    double getLength() const override { return m_length; }
    void setName(const char* name) override { m_name = name ? name : ""; }
    const char* getName() const override { return m_name.c_str(); }

    double getOrigin() const { return m_origin; }
    void setOrigin(double origin) { m_origin = origin; }
    double getSnap() const { return m_snap; }
    void setSnap(double snap) { m_snap = snap; }
    // The snap position kept within the region.
    double getClampedSnap() const;

    // Name, start, length, origin, snap, the event's attribute list. Older records lack the origin
    // (version 0) or snap and attributes (version 1). Positions that are not finite are refused.
    bool writeObject(FObjectArchiveBase& archive) override;
    bool readObject(FObjectArchiveBase& archive) override;
    // "Name", "Start", "Length", "Origin", "Snap"; a missing key leaves its field unchanged.
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

private:
    double m_origin = -1.0;
    std::string m_name;
    double m_start = 0.0;
    double m_length = 0.0;
    double m_snap = 0.0;
};
