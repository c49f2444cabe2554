#pragma once

#include <cstdint>
#include <vector>

#include "project/meventfilter.h"

class CmContainer;
class GAction;
class MCommand;
class MContext;
class MDataNode;
class MEvent;
class MMacroCommand;
class MRoot;
class MSplitCommand;
class MTrackEvent;

// Accepts every object that the list does not hold; the list is borrowed, not owned.
class MNegativeIdentityFilter : public MEventFilter {
    CM_DECLARE_CLASS(MNegativeIdentityFilter, MEventFilter)
public:
    explicit MNegativeIdentityFilter(const CmContainer* excluded = nullptr) : m_excluded(excluded) {}
    MNegativeIdentityFilter(const MNegativeIdentityFilter& other) = default;

    bool accept(MEvent* event) override;

private:
    const CmContainer* m_excluded;
};

// Gathers the commands of one user edit into one macro, performed as a single undo step. Every
// caller gets three policies with it: shuffle mode keeps a container's objects butted together,
// removing a virtual-group member handles its group, and (when the preference is on) a part takes
// the name of the track it is put on. Nothing executes before a perform; a second perform answers
// false. Lives on the stack of one edit; user-interface thread.
class MCommandPreparer {
public:
    // A macro passed in keeps its caller's reference and gets one of ours.
    explicit MCommandPreparer(MRoot* root, MMacroCommand* macro = nullptr, bool shuffle = false);
    MCommandPreparer(const MCommandPreparer&) = delete;
    MCommandPreparer& operator=(const MCommandPreparer&) = delete;
    virtual ~MCommandPreparer();

    MMacroCommand* getMacro();
    // Null when there is none and create is false.
    MMacroCommand* getSubMacro(bool create);
    // Adopt the caller's reference; null is passed on (and refused by the macro).
    void addCommand(MCommand* command);
    void addToSubMacro(MCommand* command);
    bool isEmpty() const;
    bool touchesContainer(MDataNode* node) const;
    bool isShuffle() const { return m_shuffle; }
    MRoot* getRoot() const { return m_root; }

    // Contexts of a range edit kept for later; one reference each.
    void addContext(MContext* context);
    MContext* getContext(int32_t index) const;
    int32_t countContexts() const { return static_cast<int32_t>(m_contexts.size()); }

    // True when an undo step was made (attached, for attachTo).
    bool perform(const char* description);
    bool performWith(GAction* action, const char* description);
    bool attachTo(GAction* action, const char* description);
    bool performAsSubAction(GAction* action, const char* description);

    virtual void insertTrack(MEvent* track, MDataNode* trackList, int32_t index, bool uniqueName);
    virtual void removeTrack(MTrackEvent* track);
    virtual void insertEvent(MEvent* event, MContext* context, bool assignPriority);
    virtual bool removeEvent(MEvent* event, MContext* context, bool direct, bool force);
    virtual void insertEventDirect(MEvent* event, MDataNode* node);
    virtual void removeEventDirect(MEvent* event, MDataNode* node);
    virtual void moveEvent(MEvent* event, MContext* from, MContext* to, double start, int32_t priorityOffset);
    virtual void moveEventInside(MEvent* event, MContext* context, double start, bool newPriority,
                                 int32_t vertical);
    // Resizes go to the macro; their shuffles (in shuffle mode) to the sub-macro, so that every
    // resize of an edit runs before every shuffle. start and end: positions of the context;
    // startOrNull: absolute seconds the length is measured from.
    virtual void sizeStart(MEvent* event, MContext* context, double start);
    virtual void sizeEnd(MEvent* event, MContext* context, double end, const double* startOrNull);
    virtual void moveStart(MEvent* event, MContext* context, double start);
    virtual void moveEnd(MEvent* event, MContext* context, double end);
    // position: absolute seconds. Null for an object whose "Other" lock is set.
    virtual MSplitCommand* split(MEvent* event, MContext* context, double position);
    virtual bool addSplitPosition(MSplitCommand* command, double position);

    // Several objects moved with shuffle: false, nothing added, when one is locked or kept out of
    // shuffling. The objects end up butted together from the start on, in list order.
    bool moveGroupInside(const CmContainer& objects, MContext* context, double start, bool snap, int32_t verticalOffset);
    bool moveGroupTo(const CmContainer& objects, MContext* from, MContext* to, double start, bool snap);

    // Where a set of moving objects lands when dropped at position in shuffle mode.
    static double shufflePosition(double position, MContext* context, const CmContainer& moving, bool keepOrigin,
                                  bool skipMoving);

    // The "Part Name to Track" preference of the event editors (off until the preferences set it).
    static void setPartNameToTrack(bool on);
    static bool partNameToTrack();

protected:
    // The macro's object targets: what the edit touches already.
    void collectTouched(std::vector<MEvent*>& objects) const;
    // Takes the event out of its virtual group; adds the group's dissolution when one member would
    // be left outside the edit.
    void leaveVirtualGroup(MEvent* event);
    // Adds the dissolution of the event's virtual group.
    void dissolveGroupOf(MEvent* event);
    // The part takes the name of the track it is put on, when the preference asks for it.
    void addPartRename(MEvent* event, MContext* context, MDataNode* container);
    void closeSubMacro();
    // Closes the sub-macro and hands the macro over; null when there is nothing to perform.
    MMacroCommand* takeMacro();

private:
    MRoot* m_root;
    MMacroCommand* m_macro = nullptr;    // one reference
    MMacroCommand* m_subMacro = nullptr; // one reference
    std::vector<MContext*> m_contexts;   // one reference each
    bool m_shuffle;
};
