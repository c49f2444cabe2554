#pragma once

#include <cstdint>
#include <vector>

#include "project/mmarkertrack.h"
#include "project/mtrackevent.h"

class FComponentRegistry;
class MCommand;
class MMarkerEvent;
class MRangeMarkerEvent;

// The marker track of a project: numbered position markers and range (cycle) markers in start
// order, in the track's time domain; the interface takes seconds. Placing and moving markers goes
// through the project's history when the track belongs to a project, else happens at once.
// User-interface thread.
class MMarkerTrackEvent : public MTrackEvent, public Orvantide::IMarkerTrack {
    CM_DECLARE_CLASS(MMarkerTrackEvent, MTrackEvent)
public:
    static constexpr uint32_t kGlobalTrack = 0x1;
    // Boundaries closer than this (track units) to the start of a search are passed over.
    static constexpr double kSameBoundary = 0.0001;

    MMarkerTrackEvent();
    MMarkerTrackEvent(const MMarkerTrackEvent&) = delete;
    MMarkerTrackEvent& operator=(const MMarkerTrackEvent&) = delete;
    ~MMarkerTrackEvent() override;

    // Observers of the track hear every change of its markers: the node's notices are passed on as
    // the track's own; notices of any other sender are ignored.
    bool attach(MDataNode* node) override;
    void update(CmObject* sender, int32_t message) override;

    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    uint32_t addRef() override { return CmObject::addRef(); }
    uint32_t release() override { return CmObject::release(); }

    // ---- Orvantide::IMarkerTrack
    // Position markers (locator markers included).
    int32_t getMarkerCount() override;
    // Moves position marker id to the time ("Move Events") or, when there is none or id is negative,
    // inserts one with that id or the next free one ("Insert Marker").
    void setMarker(double seconds, int32_t id) override;
    bool getMarkerPosition(int32_t id, double& seconds) override;
    bool getNeighbourMarker(int32_t direction, double& seconds) override;
    int32_t getCycleMarkerCount() override;
    void insertCycleMarker(double start, double end) override { setRangeMarker(start, end, -1); }
    bool getCycleMarkerRange(int32_t id, double& start, double& end) override;
    // Through the hook the window system installs; nothing without one.
    void openMarkerWindow() override;

    // A new range marker ("Insert Marker") or range marker id moved and sized ("Move Events"); an
    // equal range changes nothing. Seconds.
    void setRangeMarker(double start, double end, int32_t id);
    // The nearest marker start or range end after (before, when backward) the time, in seconds.
    bool findNearestMarker(bool backward, double& seconds);
    // The first range marker of that start and end (seconds) to within 0.00001 track units.
    MRangeMarkerEvent* findRangeMarkerAt(double start, double end);

    int32_t nextFreeMarkerId();
    int32_t nextFreeRangeMarkerId();
    bool isMarkerIdFree(int32_t id) { return findMarker(id) == nullptr; }
    bool isRangeMarkerIdFree(int32_t id) { return findRangeMarker(id) == nullptr; }
    MMarkerEvent* findMarker(int32_t id);
    MRangeMarkerEvent* findRangeMarker(int32_t id);
    // A position marker starting within 0.0001 track units of the position.
    bool hasMarkerAt(double position);
    // A new number for the marker when another of exactly its class on the track holds its number.
    void ensureUniqueMarkerId(MMarkerEvent* marker);

    // A project's track binds its locator markers to the transport's locators; without one they
    // are unbound.
    void setRoot(MRoot* root) override;
    bool activate() override { return true; }
    bool deactivate() override { return true; }
    // Every marker keeps its instant: sized into the domain, then the node takes the domain.
    bool changeContentDomain(MContext& context, MMacroCommand& macro, const TTimeDomain& domain,
                             std::vector<MDataNode*>& visited) override;
    // The marker track's edit methods: markers only, numbered as they arrive.
    MEditMethods* editMethods() const override;
    // The track's record; locator markers read with it (at most two) are dropped.
    bool readObject(FObjectArchiveBase& archive) override;

    // The component registry's kind "Marker" (category "Track Class"), ordered after every other
    // kind; made only for a project root.
    static constexpr const char* kTrackClassName = "Marker";
    static constexpr int32_t kTrackClassOrder = 0x7fffffff;
    static void registerTrackClass(FComponentRegistry& registry);

    using WindowHook = void (*)(MMarkerTrackEvent& track);
    // Installed by the window system; null removes it.
    static void setMarkerWindowHook(WindowHook hook);

private:
    double toTrack(double seconds) const;
    double toSeconds(double position) const;
    int32_t nextFreeId(bool ranges);
    // Through the history with a root, else at once.
    void performCommand(MCommand* command, const char* description);
};
