#pragma once

#include <cstdint>

#include "foundation/object/funknown.h"
#include "project/mtimespan.h"

class CmContainer;
class CmObject;
class GAction;
class MAccessor;
class MCommand;
class MCommandPreparer;
class MContext;
class MDataNode;
class MEvent;
class MMacroCommand;
class MProjectActionInterpreter;
class MRoot;
class MRangePair;
class MTrackEvent;
class MTransferMatrix;
class MTransferTrack;
class TTimeDomain;

// The edit behaviour a kind of project object offers for the content it holds. Editors, tools, the
// time-range actions and the plug-in interfaces never change content themselves: they ask the edit
// methods of the context's event to prepare commands into an MCommandPreparer, and nothing changes
// until its macro is performed. The table has no state; one instance per kind serves every object
// of the kind, and plain events answer the default one.
//
// Times named start, length, end and seconds are absolute seconds; positions handed to commands are
// local to the context. A test-only run prepares nothing and answers whether the real run would
// prepare something. An accessor handed to a range operation is the walk it uses.
// User-interface thread only.
class MEditMethods {
public:
    // Event flags the operations test.
    static constexpr uint16_t kRecordFlag = 0x0004;
    static constexpr uint16_t kPositionLockedFlag = 0x0008;
    static constexpr uint16_t kPermanentFlag = 0x0010;
    static constexpr uint16_t kSizeLockedFlag = 0x0040;
    static constexpr uint16_t kGroupedFlag = 0x0400;
    static constexpr uint16_t kLockedFlag = 0x4000;

    // moveOrSize flags.
    enum MoveFlag : int32_t { kAtEnd = 0x1, kSize = 0x2, kStretch = 0x4, kSnap = 0x8 };

    MEditMethods() = default;
    MEditMethods(const MEditMethods&) = delete;
    MEditMethods& operator=(const MEditMethods&) = delete;
    virtual ~MEditMethods();

    // The table of plain events.
    static MEditMethods& defaultMethods();

    virtual bool acceptsEvent(MEvent* event, MContext& context);
    virtual bool prepareNewEvent(MContext& context, MEvent* event);
    virtual const TTimeDomain& getDomain(MContext& context, MEvent* event);
    // An event starts at the time and is answered; anything else answers null.
    virtual MEvent* moveTo(MContext& context, CmObject* object, double seconds);
    // Mode 0 plain clones, 1 clones sharing content, 2 sharing only content already shared. A target
    // that neither owns nor counts its elements is refused. On failure the clones made are released.
    virtual bool cloneEvents(MRoot* root, const CmContainer& source, CmContainer& target, int32_t mode);
    // The argument is the kind's own (the marker track reads it as "a range").
    [[nodiscard]] virtual Orvantide::IPtr<MEvent> createPart(MContext& context, int32_t argument);
    virtual int32_t interpretAction(CmObject* target, GAction* action, int32_t argument);
    virtual bool deleteEvent(MCommandPreparer& preparer, MContext& context, MEvent* event);
    virtual bool setMuted(MCommandPreparer& preparer, MContext& context, MEvent* event, bool muted);
    virtual bool dropOnEvent(MContext& context, MEvent* event, CmObject* object);
    virtual bool stretchTo(MEvent* event, MContext& context, MMacroCommand* macro, double seconds, bool atStart);
    virtual bool moveOrSize(int32_t flags, MEvent* event, MContext& context, MCommandPreparer& preparer,
                            double seconds);
    // False, and the operation ends, at a locked event spanning the gap's start or a position-locked
    // one after it; commands added for earlier events stay in the preparer.
    virtual bool insertTime(MCommandPreparer& preparer, MContext& context, const MTimeSpan& span, bool testOnly,
                            bool shiftInContext, Orvantide::IPtr<MAccessor> accessor, CmObject* extra);
    virtual bool deleteTime(MCommandPreparer& preparer, MContext& context, double start, double length,
                            bool testOnly, bool shiftInContext, Orvantide::IPtr<MAccessor> accessor,
                            CmObject* extra);
    // Clears the range without closing it; in shuffle mode one shuffle closes the gap afterwards.
    virtual bool deleteRange(MCommandPreparer& preparer, MContext& context, double start, double length,
                             bool testOnly, Orvantide::IPtr<MAccessor> accessor, bool editableByFlag);
    virtual bool noOpRangeEdit(intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t) { return false; }
    virtual bool overwriteRange(MCommandPreparer& preparer, MContext& context, double start, double end,
                                CmObject* source);
    virtual bool cropToRange(MCommandPreparer& preparer, MContext& context, double start, double length,
                             bool testOnly, Orvantide::IPtr<MAccessor> accessor);
    // False for a time that would lengthen the event.
    virtual bool shortenTo(MCommandPreparer& preparer, bool atStart, MEvent* event, MContext& context,
                           double seconds, bool testOnly);
    // Length 0 splits at one point.
    virtual bool splitRange(MCommandPreparer& preparer, MContext& context, double start, double length,
                            bool testOnly, bool selectedOnly, Orvantide::IPtr<MAccessor> accessor);
    virtual bool glueEvents(MCommandPreparer& preparer, const CmContainer& events, MContext* context);
    // Copy flags: 0x1 take events without a position lock (else the editable ones) and keep that
    // lock, 0x2 only events wholly inside, 0x4 cut the edges by splitting, 0x8 no copy of the track;
    // bits from 0x800 on pass into the row's flags from bit 8 on. The clones start relative to the
    // range; the clone mode is cloneEvents'. With groups given, the clones of virtual-group members
    // join that matrix's group named after theirs. Null when nothing was copied.
    [[nodiscard]] virtual Orvantide::IPtr<MTransferTrack> copyRange(MContext& context, double start, double length,
                                                                    int32_t flags, int32_t cloneMode,
                                                                    MTransferMatrix* groups = nullptr);
    // Paste flags: 0x1 insert the span's time first, 0x4 keep priorities, 0x10 select the pasted
    // events, 0x800 skip the events. The row's events that start inside the span are cloned and
    // inserted at the span's start, cut back to its end; rows of another time domain are carried
    // over through seconds. With groups given, the pasted members of one of its groups form a new
    // virtual group of the project. False for a locked track, a failed clone or nothing pasted.
    virtual bool pasteTransfer(MCommandPreparer& preparer, MContext& context, MTransferTrack* transfer,
                               const MRangePair& span, int32_t flags, int32_t cloneMode,
                               MTransferMatrix* groups = nullptr);
    [[nodiscard]] virtual Orvantide::IPtr<MCommand> createTransposeCommand(MEvent* event, MDataNode* node,
                                                                           int32_t semitones, bool& refused);
    virtual bool setRootKey(MCommandPreparer& preparer, MEvent* event, int32_t key);
    virtual void adoptClipSettings(MTrackEvent* track, CmObject* clip);
    virtual bool canSplit(MEvent* event);
    virtual bool makeUnique(MCommandPreparer& preparer, MContext& context, MEvent* event);
    virtual bool canMakeUnique(MEvent* event);
    virtual bool deleteOverlaps();
    virtual double getLengthInContext(MContext& context, MEvent* event);
    virtual bool isSelectedInFolder(MTrackEvent* track, MEvent* event, MContext& context);

    // A part whose shared content lies in another domain than its track's content.
    static bool isSharedPartOfOtherDomain(MEvent* event, MContext& context);
    // Whether a folder above the context's track selects the event.
    static bool selectedThroughFolder(MEvent* event, MContext& context);

    // Editing preferences: one stored byte each, installed at start-up; false until installed.
    static void installPreferences(uint8_t* deleteOverlaps, uint8_t* partNameToTrack,
                                   uint8_t* automationFollowsEvents);
    static bool partNameToTrack();
    static bool automationFollowsEvents();
    static void setAutomationFollowsEvents(bool on);

    // The program-wide project action interpreters (the registry owns them).
    static bool registerActionInterpreter(MProjectActionInterpreter* interpreter);
    static int32_t runActionInterpreters(CmObject* target, GAction* action, int32_t argument);

protected:
    // Commands the preparer has no call for: size an event's start or end to a local position, or
    // move it so that its start or end lies there.
    static void prepareSizeStart(MCommandPreparer& preparer, MEvent* event, MContext& context, double local);
    static void prepareSizeEnd(MCommandPreparer& preparer, MEvent* event, MContext& context, double local);
    static void prepareMoveStart(MCommandPreparer& preparer, MEvent* event, MContext& context, double local);
    static void prepareMoveEnd(MCommandPreparer& preparer, MEvent* event, MContext& context, double local);
    // The clone joins the matrix's group named after the source's virtual group (made when missing).
    static void copyGroupMembership(MRoot* root, MEvent* source, MEvent* clone, MTransferMatrix& groups);
    // The walk to use: the given accessor, else a read accessor of the context's node.
    static Orvantide::IPtr<MAccessor> walkOf(MContext& context, Orvantide::IPtr<MAccessor> given);
};
