#pragma once

#include <cstdint>
#include <vector>

#include "foundation/object/cmobject.h"
#include "foundation/object/funknown.h"
#include "project/mrangelist.h"

class MContext;
class MEvent;
class MTransferTrack;
class MVGroupCreateCommand;
class MVirtualGroupEvent;

// One time range held twice: in ticks and in seconds. Conversions go through the tempo map of the
// context's project; without a context the ticks are left alone (or set to 0 by setRangePair).
class MRangePair {
public:
    void setRangePair(double start, double end, MContext* context);
    void moveToSeconds(double seconds, MContext* context);
    void moveToTicks(double ticks, MContext* context);

    MRange ticks;
    MRange seconds;
};

// Copied material on its way between tracks or projects: one row per source track, in source
// order, the copied range, the virtual groups the copied events belong to and carried objects (pool
// media and the like, each under a key). Made empty by its user, filled, pasted one or more times,
// released. User-interface thread.
class MTransferMatrix : public CmObject {
    CM_DECLARE_CLASS(MTransferMatrix, CmObject)
public:
    // Flag: the range was copied from a whole project.
    static constexpr uint32_t kWholeProject = 0x1;

    // A carried object with its key; the matrix holds a reference.
    struct Carried {
        int64_t key = 0;
        Orvantide::IPtr<CmObject> object;
    };

    MTransferMatrix();
    // Rows and virtual groups copied by their own copies, carried entries with further references to
    // the same objects, the value, the range and the flags.
    MTransferMatrix(const MTransferMatrix& other);
    MTransferMatrix& operator=(const MTransferMatrix&) = delete;
    ~MTransferMatrix() override;

    void setRange(double start, double end, MContext* context) { m_range.setRangePair(start, end, context); }
    MRangePair& getRange() { return m_range; }
    const MRangePair& getRange() const { return m_range; }

    // Takes a reference.
    void addTrack(MTransferTrack* row);
    // The row leaves this matrix and is appended to other; false when it is not here.
    bool moveTrackTo(MTransferTrack* row, MTransferMatrix* other);
    // Null: the first row; otherwise the first row of that class.
    MTransferTrack* findTrackByClass(const char* className) const;
    int32_t firstSourceIndex() const;
    int32_t countTracks() const { return static_cast<int32_t>(m_rows.size()); }
    MTransferTrack* getTrack(int32_t index) const;
    // Appends every row that is no folder, descending into folders; true when the list holds any.
    bool collectTracks(std::vector<MTransferTrack*>& list) const;

    void addCarried(int64_t key, CmObject* object);
    // After the entry of existingKey, or at the end when there is none.
    void insertCarriedAfter(int64_t key, CmObject* object, int64_t existingKey);
    bool removeCarried(int64_t key);
    const std::vector<Carried>& getCarried() const { return m_carried; }

    MVirtualGroupEvent* addVirtualGroup(const char* name);
    MVirtualGroupEvent* findVirtualGroupOf(MEvent* event) const;
    // The first group of that name, or null.
    MVirtualGroupEvent* findVirtualGroupNamed(const char* name) const;
    // The command that makes the project's group for the pasted members of a copied group, shared by
    // every row one paste (one preparer) pastes; null when it is the caller's to make and hand over
    // through setPastedGroup. A paste through another preparer, or after the command ran, starts
    // afresh; clearPasteState forgets every command.
    MVGroupCreateCommand* findPastedGroup(const MVirtualGroupEvent* copied, const void* paste);
    void setPastedGroup(const MVirtualGroupEvent* copied, const void* paste, MVGroupCreateCommand* command);
    void clearPasteState();
    // Copies of the virtual groups among the events.
    void collectVirtualGroups(const std::vector<MEvent*>& events);
    int32_t countVirtualGroups() const { return static_cast<int32_t>(m_groups.size()); }

    // Every row goes to linear or musical by its domain; folders split into a linear and a musical
    // half made as needed. Both receive the range and copies of the virtual groups; this matrix is
    // left without rows.
    bool splitByDomainKind(MTransferMatrix* linear, MTransferMatrix* musical);

    // Moves the pair so that pasting there puts the snap point of the copied material on the pair's
    // start: the first row whose first event has a snap offset decides; without one nothing moves.
    void alignToSnapPoint(MRangePair& pair, MContext* context) const;

    int32_t getValue() const { return m_value; }
    void setValue(int32_t value) { m_value = value; }
    uint32_t getFlags() const { return m_flags; }
    void setFlags(uint32_t flags) { m_flags = flags; }

private:
    std::vector<Carried> m_carried;
    std::vector<Orvantide::IPtr<MTransferTrack>> m_rows;
    std::vector<Orvantide::IPtr<MVirtualGroupEvent>> m_groups;
    int32_t m_value = 0;
    MRangePair m_range;
    uint32_t m_flags = 0;
    struct PastedGroup {
        const MVirtualGroupEvent* copied;
        Orvantide::IPtr<MVGroupCreateCommand> command;
    };
    const void* m_paste = nullptr; // the preparer of the paste the commands belong to; never dereferenced
    std::vector<PastedGroup> m_pastedGroups;
};
