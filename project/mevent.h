#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/archive/fintidattributelist.h"
#include "foundation/object/cmidlink.h"
#include "foundation/object/funknown.h"
#include "project/meventprojectface.h"
#include "studio/devices/iprojectobject2.h"

class CmContainer;
class FMessage;
class MAccessor;
class MContext;
class MDataNode;
class MEditMethods;
class MEventFilter;
class MMacroCommand;
class MRoot;
class TTimeDomain;

enum class MLockMode : int32_t;

// A four-character code with the first character in the lowest byte.
constexpr uint32_t mFourCC(char a, char b, char c, char d)
{
    return static_cast<uint32_t>(static_cast<uint8_t>(a)) | static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24;
}

// The base of every object of a project: notes, controllers, audio events, parts, groups, markers,
// tempo and signature events, tracks and the root. The project is a tree whose levels alternate
// between events and data nodes: an event that has content owns a data node (its content node) that
// holds the events one level down; every event lies in one data node (its parent node).
//
// An event is a link of intrusive lists (CmIDLink), carries a 16-bit flag word with a fixed meaning
// per bit and an attribute list keyed by four-character codes (first character in the lowest byte),
// and offers Orvantide::IProjectObject2 to project filter plug-ins through a member face. Start, length and offset are kept
// by the subclasses; positions are 64-bit floats in the domain of the parent node.
//
// Reference counted; the node that holds an event and the containers that list it decide its life.
// Used on the thread that holds the project root's lock (the user-interface thread for edits).
class MEvent : public CmIDLink {
    CM_DECLARE_CLASS(MEvent, CmIDLink)
public:
    // The flag word.
    enum Flag : uint16_t {
        kSelected = 0x0001,
        kMuted = 0x0002,
        kRecord = 0x0004,          // a track's record enable; not free for edit while set
        kPositionLocked = 0x0008,  // lock "Position"
        kPermanent = 0x0010,       // may not be removed
        kNotEditable = 0x0020,
        kSizeLocked = 0x0040,      // lock "Size"
        kFixedSize = 0x0080,
        kNotMutable = 0x0100,
        kSubclassFlag = 0x0200,    // meaning given by subclasses (automation tracks)
        kVirtualGroupMember = 0x0400,
        kSavedMute = 0x0800,
        kHidden = 0x1000,
        kNoShuffle = 0x2000,
        kOtherLocked = 0x4000,     // lock "Other": no renaming, muting or removing
    };
    static constexpr uint16_t kNotCopiedFlags = kSelected | kRecord | kVirtualGroupMember;     // 0x0405
    static constexpr uint16_t kLockFlags = kPositionLocked | kSizeLocked | kOtherLocked;       // 0x4048
    static constexpr uint16_t kStoredFlags = 0x7BFA;

    // Four-character attribute keys, first character in the lowest byte.
    static constexpr uint32_t fourCC(char a, char b, char c, char d) { return mFourCC(a, b, c, d); }
    static constexpr uint32_t kLaneKey = mFourCC('L', 'a', 'n', 'e');        // 0x656E614C
    static constexpr uint32_t kControllerKey = mFourCC('C', 't', 'r', 'l');  // transient and local
    static constexpr uint32_t kColorKey = mFourCC('C', 'o', 'l', 'r');       // set by plug-ins
    static constexpr uint32_t kEditorColorKey = mFourCC('F', 'a', 'r', 'b'); // as the editors keep it
    static constexpr uint32_t kNotePadKey = mFourCC('N', 'P', 'a', 'd');
    // Attribute flags of FIntIDAttributeList setters.
    static constexpr int32_t kAttributeTransient = 1;   // never stored
    static constexpr int32_t kAttributeLocal = 2;       // not copied, not in binary archives

    // The positions answered by the default limits.
    static constexpr double kMaxResizeEnd = 8640000.0;
    static constexpr double kMinimumLength = 0.0001;

    // The identifiers of the project-object interface pair; both answer IProjectObject2.
    static const Orvantide::TUID kProjectObjectIid;   // 7A6F999F BDBC4BCC AC403DAB ACE8A171
    static const Orvantide::TUID kProjectObjectIid2;  // 744BD8D2 50424DB1 B182EE91 03928774

    MEvent() = default;
    // The attribute values that are not local, and the flags without 0x0405. Links and content node
    // are not copied here.
    MEvent(const MEvent& other);
    ~MEvent() override;

    // ---- CmObject
    // Orders by start: -1 when the other starts later, 1 when earlier, 0 at the same start.
    int32_t compare(const CmObject* other) const override;
    bool readObject(FObjectArchiveBase& archive) override;
    bool writeObject(FObjectArchiveBase& archive) override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;

    // What plug-ins see of the event; no reference added.
    Orvantide::IProjectObject2* projectObject() { return &m_projectFace; }

    // ---- virtual operations, in the order the project model defines them
    // Mode 0 a plain copy; 1 null for an event with content, else a plain copy; 2 the copy of mode 1
    // and, with content, attached to the same node. Null for other modes. (A subclass's own clone()
    // hides this name: call it through an MEvent.)
    [[nodiscard]] virtual Orvantide::IPtr<MEvent> clone(int32_t mode) const;
    virtual void setStart(double position) = 0;
    virtual double getStart() const = 0;
    virtual void setLength(double length) = 0;
    virtual double getLength() const = 0;
    virtual void setOffset(double offset) { (void)offset; }
    virtual double getOffset() const { return 0.0; }
    virtual double getPlayableLength() const { return 0.0; }
    virtual void setSourceEnd(double position) { (void)position; }
    // The range in the parent node's domain that a change of this event (with its content) covers.
    virtual bool getTimeRange(double& start, double& end, bool withContent);
    // Called by a node after it widened its changed range by the event.
    virtual bool rangeIncluded(double start, double end, bool mark);
    // Passes a change of the node below (this event's content) to the parent node, which joins pending.
    virtual bool propagateChange(MDataNode* changed, std::vector<MDataNode*>& pending);
    virtual bool activate();
    virtual bool deactivate();
    virtual void setSelected(bool selected);
    virtual void setRecordEnabled(bool enabled);
    virtual void setMuted(bool muted);
    virtual bool isAudible() const { return (m_flags & kMuted) == 0; }
    virtual bool isFreeForEdit() const;
    virtual void setHidden(bool hidden);
    virtual void setVerticalPosition(int32_t value) { (void)value; }
    virtual void setPriority(int32_t value) { (void)value; }
    virtual int32_t getLane() const;
    virtual void setLane(int32_t lane);
    // Renames the content node; nothing without one.
    virtual void setName(const char* name);
    // The content node's name ("" when empty); null without a content node.
    virtual const char* getName() const;
    virtual bool isEditable() const { return isFreeForEdit() && (m_flags & kNotEditable) == 0; }
    virtual bool isArrangeObject() const { return false; }
    virtual bool isLocked() const { return (m_flags & kLockFlags) != 0; }
    // Passes the message down the tree (into every event of the content when that content's first
    // event itself has content).
    virtual void handleMessage(FMessage& message, MContext& context);
    virtual void setRoot(MRoot* root);
    virtual void addUsage(MDataNode* via);
    virtual void removeUsage(MDataNode* via);
    virtual bool isInProject() const;
    // Containers store the node, reference it and register as its owner; the base does nothing.
    virtual bool attach(MDataNode* node) { (void)node; return true; }
    // The content node, or null.
    virtual MDataNode* getNode() const { return nullptr; }
    [[nodiscard]] virtual Orvantide::IPtr<MAccessor> newChildAccessor(MLockMode mode) const;
    // The content node's domain, or seconds without content.
    virtual const TTimeDomain& getContentDomain() const;
    virtual void setContentDomain(const TTimeDomain& domain);
    virtual MDataNode* getParentNode() const { return nullptr; }
    virtual void setParentNode(MDataNode* node) { (void)node; }
    // Splits at an absolute position in seconds of the context; false (and nothing made) at or
    // outside the ends. The pieces are new references for the caller.
    virtual bool split(MContext& context, double position, Orvantide::IPtr<MEvent>& left,
                       Orvantide::IPtr<MEvent>& right);
    [[nodiscard]] virtual Orvantide::IPtr<MEvent> glue(MContext& context, MEvent* other)
    {
        (void)context;
        (void)other;
        return {};
    }
    // Adds to the macro the commands that re-express the content in the domain; nothing changes until
    // the macro runs. False when shared content lies in another parent node.
    virtual bool changeContentDomain(MContext& context, MMacroCommand& macro, const TTimeDomain& domain,
                                     std::vector<MDataNode*>& visited);
    // Where the event snaps, relative to its start in its content's units; 0 for most kinds.
    virtual double getSnapOffset() const { return 0.0; }
    virtual bool getSnapPoint(MContext& context, double& position)
    {
        (void)context;
        (void)position;
        return false;
    }
    virtual bool getResizeLimits(MContext& context, int32_t mode, double& minStart, double& maxStart,
                                 double& minEnd, double& maxEnd);
    virtual bool getMoveLimits(MContext& context, double& minimum, double& maximum);
    virtual void resizeStart(MContext& context, double seconds);
    virtual void resizeEnd(MContext& context, double seconds);
    // The edit methods of the kind; plain events answer the default table.
    virtual MEditMethods* editMethods() const;
    // Kinds the type query answers beside "track", "part" and "audio" (any case).
    virtual bool answersType(const char* name) const { (void)name; return false; }
    virtual bool isTrack() const { return false; }
    virtual bool isPart() const { return false; }
    virtual bool isReservedKind() const { return false; }
    virtual bool isPointEvent() const { return false; }
    virtual bool isFolderData() const { return false; }
    virtual bool isMidiEvent() const { return false; }
    virtual bool isPlayable(MContext& context) const { (void)context; return true; }
    virtual bool writeNodeLink(FAttributes& attributes);
    // False, and nothing attached, when "Node" holds something that is not a data node.
    virtual bool readNodeLink(FAttributes& attributes);
    virtual uint16_t typeFlags() const { return kStoredFlags; }
    virtual double getEndTime() const { return 0.0; }
    virtual void setEndTime(double position) { (void)position; }
    virtual int32_t getPartQuantize() const { return 0; }
    virtual int16_t getTranspose() const { return 0; }
    virtual int16_t getRootKey() const { return -1; }
    virtual bool isTransposeLocked() const { return false; }
    virtual bool getMusicalTempo(double& tempo) const { (void)tempo; return false; }
    // The object under "Ctrl", made by the installed controller factory when absent (then kept
    // transient and local); null without either.
    virtual CmObject* getEventController();
    virtual int32_t countChildren() const;
    // The stacking order and vertical value that plug-ins read; 0 in the base.
    virtual int32_t getPriority() const { return 0; }
    virtual int32_t getVerticalPosition() const { return 0; }

    // ---- flags
    uint16_t getFlags() const { return m_flags; }
    bool hasFlag(uint16_t flags) const { return (m_flags & flags) != 0; }
    void setFlags(uint16_t flags) { m_flags = flags; }
    void addFlags(uint16_t flags) { m_flags |= flags; }
    void clearFlags(uint16_t flags) { m_flags &= static_cast<uint16_t>(~flags); }
    void changeFlags(uint16_t flags, bool set) { set ? addFlags(flags) : clearFlags(flags); }

    bool canRemove() const { return isFreeForEdit() && (m_flags & (kOtherLocked | kPermanent)) == 0; }
    bool canResize() const { return isFreeForEdit() && (m_flags & (kSizeLocked | kFixedSize)) == 0; }
    bool canMute() const { return (m_flags & kOtherLocked) ? false : (m_flags & kNotMutable) == 0; }
    bool isHiddenFlag() const { return (m_flags & kHidden) != 0; }
    // The argument says whether the event may be removed (resized, muted, edited).
    void setPermanent(bool removable) { changeFlags(kPermanent, !removable); }
    void setEditable(bool editable) { changeFlags(kNotEditable, !editable); }
    void setResizable(bool resizable) { if (!resizable) addFlags(kFixedSize); }
    void setMutable(bool canBeMuted) { if (!canBeMuted) addFlags(kNotMutable); }
    void saveMuteState() { changeFlags(kSavedMute, (m_flags & kMuted) != 0); }
    void restoreMuteState() { setMuted((m_flags & kSavedMute) != 0); }

    // ---- attributes (the list is made on the first write)
    const FIntIDAttributeList* getAttributes() const { return m_attributes.get(); }
    FIntIDAttributeList& attributes();

    // ---- tree
    // The root recorded in the content node; null without content.
    MRoot* getProjectRoot() const;
    bool hasContent() const { return getNode() != nullptr && !isPointEvent(); }
    // Performs an insert of the event into the content node through the root's undo history.
    [[nodiscard]] bool performInsert(MEvent* event, const char* description);
    // Adds this event when the filter accepts it, then searches the content (breadth or depth first).
    // The list takes the events as its mode says.
    void collectMatching(MEventFilter& filter, CmContainer& list, bool depthFirst);
    // This event when accepted, else the first match below; null when none. No reference added.
    MEvent* findFirstMatching(MEventFilter& filter, bool depthFirst);

    // The factory getEventController asks ("EventController"); installed by the event controllers.
    using ControllerFactory = CmObject* (*)(MEvent* event);
    static void setControllerFactory(ControllerFactory factory);

protected:
    // Reads the content link of the binary form: an object of class "MDataNode" or null.
    [[nodiscard]] bool readContentNode(FObjectArchiveBase& archive);
    // The split of events that own a content node (parts): the with-content algorithm.
    bool splitWithContent(MContext& context, double position, bool splitChildren, MEventFilter* childFilter,
                          Orvantide::IPtr<MEvent>& left, Orvantide::IPtr<MEvent>& right);
    // Breadth-first or depth-first search below this event; answers whether to stop.
    bool searchContent(MEventFilter& filter, CmContainer& list, bool depthFirst, bool firstOnly);

private:
    std::unique_ptr<FIntIDAttributeList> m_attributes;
    MEventProjectFace m_projectFace{*this}; // a copy gets a face of its own
    uint16_t m_flags = 0;
};
