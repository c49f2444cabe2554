#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/object/cmobject.h"
#include "foundation/object/funknown.h"
#include "transport/time/ttimedomain.h"

class MContext;
class MEvent;
class MTrackEvent;
class MTransferAutoTrack;

// One row of a transfer matrix: the events copied from one source track (starts relative to the
// copied range, in the row's time domain), the automation copied with them, and who the source
// was: its class, name, a copy of the track when asked for, and its place among the copied tracks.
// A copy (clone) keeps the identity and drops the contents. User-interface thread.
class MTransferTrack : public CmObject {
    CM_DECLARE_CLASS(MTransferTrack, CmObject)
public:
    // Flag word bit: the row keeps a copy of its source track.
    static constexpr uint32_t kWithTrackCopy = 0x1;

    MTransferTrack() = default;
    // Class, name, source and domain from the context's track and event; with copyTrack a track as the
    // context's event is copied too.
    MTransferTrack(MContext& context, int32_t sourceIndex, bool copyTrack);
    MTransferTrack(const MTransferTrack& other);
    MTransferTrack& operator=(const MTransferTrack&) = delete;
    ~MTransferTrack() override;

    // Moves the other row's events here (its list is emptied) and merges the automation rows pair by
    // pair. False, nothing moved, when the domains differ or the two rows' spans interleave.
    virtual bool merge(MTransferTrack* other);
    // Linear rows move by seconds (through their domain), musical ones by ticks; automation follows.
    virtual bool shift(double seconds, double ticks);
    virtual bool isFolder() const { return false; }

    // A copy of the track with an empty content node of its own (of the source's kind and domain).
    [[nodiscard]] static Orvantide::IPtr<MTrackEvent> copyOfTrack(const MTrackEvent* source);

    // Takes a reference.
    void addEvent(MEvent* event);
    void addAutomation(MTransferAutoTrack* row);

    const std::vector<Orvantide::IPtr<MEvent>>& getEvents() const { return m_events; }
    const std::vector<Orvantide::IPtr<MTransferAutoTrack>>& getAutomation() const { return m_automation; }
    MTrackEvent* getTrackCopy() const { return m_trackCopy.get(); }
    // The class name of the source track (names of registered classes are unique texts).
    const char* getTrackClassName() const { return m_className; }
    const std::string& getName() const { return m_name; }
    void setName(const char* name) { m_name = name ? name : ""; }
    MEvent* getSource() const { return m_source; }
    int32_t getSourceIndex() const { return m_sourceIndex; }
    void setSourceIndex(int32_t index) { m_sourceIndex = index; }
    int32_t getDestinationIndex() const { return m_destinationIndex; }
    void setDestinationIndex(int32_t index) { m_destinationIndex = index; }
    const TTimeDomain& getDomain() const { return m_domain; }
    void setDomain(const TTimeDomain& domain) { m_domain = domain; }
    uint32_t getFlags() const { return m_flags; }
    void setFlags(uint32_t flags) { m_flags = flags; }

protected:
    bool mergeEvents(MTransferTrack& other);

private:
    std::vector<Orvantide::IPtr<MEvent>> m_events;
    std::vector<Orvantide::IPtr<MTransferAutoTrack>> m_automation;
    Orvantide::IPtr<MTrackEvent> m_trackCopy;
    const char* m_className = nullptr;
    std::string m_name;
    MEvent* m_source = nullptr; // not referenced; null in copies
    int32_t m_sourceIndex = 0;
    int32_t m_destinationIndex = 0;
    TTimeDomain m_domain;
    uint32_t m_flags = 0;
};

// The row of a folder track: the rows of the tracks inside it.
class MTransferFolder : public MTransferTrack {
    CM_DECLARE_CLASS(MTransferFolder, MTransferTrack)
public:
    MTransferFolder() = default;
    MTransferFolder(MContext& context, int32_t sourceIndex) : MTransferTrack(context, sourceIndex, true) {}
    // Without sub-rows, as every row copy.
    MTransferFolder(const MTransferFolder& other) : MTransferTrack(other) {}

    // Sub-rows paired in order; false unless other is a folder row.
    bool merge(MTransferTrack* other) override;
    bool shift(double seconds, double ticks) override;
    bool isFolder() const override { return true; }

    // Takes a reference.
    void addSubTrack(MTransferTrack* row);
    const std::vector<Orvantide::IPtr<MTransferTrack>>& getSubTracks() const { return m_subTracks; }
    // Hands the sub-rows over, leaving none.
    std::vector<Orvantide::IPtr<MTransferTrack>> takeSubTracks();

private:
    std::vector<Orvantide::IPtr<MTransferTrack>> m_subTracks;
};

// Automation copied with a row: the automation track's events as a row of their own, with the
// parameter they belong to.
class MTransferAutoTrack : public CmObject {
    CM_DECLARE_CLASS(MTransferAutoTrack, CmObject)
public:
    MTransferAutoTrack() = default;
    // The row is referenced.
    MTransferAutoTrack(MTransferTrack* row, int32_t parameter, const char* name);
    MTransferAutoTrack(const MTransferAutoTrack& other) = default;

    MTransferTrack* getRow() const { return m_row.get(); }
    int32_t getParameter() const { return m_parameter; }
    const std::string& getName() const { return m_name; }
    double first = 0.0;
    double second = -1.0;

private:
    Orvantide::IPtr<MTransferTrack> m_row;
    int32_t m_parameter = 0;
    std::string m_name;
};
