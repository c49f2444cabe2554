#pragma once

#include <cstdint>

#include "project/mcommand.h"
#include "project/meditmethods.h"
#include "project/mevent.h"
#include "project/mlistnode.h"
#include "project/mtrackevent.h"
#include "project/mtraversaltask.h"

class MCommandPreparer;

// Folds a transposition by whole octaves into -6..+7; values inside are kept.
int16_t foldTransposition(int16_t transposition);

// One transposition of the transpose track, in force from its start until the next event's start.
// The start lies in the track node's domain. User-interface thread.
class MTransposeEvent : public MEvent {
    CM_DECLARE_CLASS(MTransposeEvent, MEvent)
public:
    // What the last event of a track reports as its length.
    static constexpr double kOpenLength = 16777215.0;

    // Start 0, transposition 0, a point event.
    MTransposeEvent();
    MTransposeEvent(double start, int16_t transposition);
    MTransposeEvent(const MTransposeEvent& other);

    void setStart(double position) override { m_start = position; }
    double getStart() const override { return m_start; }
    void setLength(double length) override { (void)length; }
    // Up to the start of the next event of its list.
    double getLength() const override;
    MDataNode* getParentNode() const override { return m_parentNode; }
    void setParentNode(MDataNode* node) override { m_parentNode = node; }
    bool answersType(const char* name) const override;

    int16_t getTransposition() const { return m_transposition; }
    // Keeps the low 16 bits.
    void setTransposition(int32_t semitones) { m_transposition = static_cast<int16_t>(semitones); }

    // Binary: start (double), transposition (int16), then the event's own record. A start that is
    // not finite is refused and the event stays as it was.
    bool writeObject(FObjectArchiveBase& archive) override;
    bool readObject(FObjectArchiveBase& archive) override;
    // "Transpose" (low 16 bits kept) and "Start", then the event's own; missing keys keep the fields.
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

private:
    double m_start = 0.0;
    int16_t m_transposition = 0;
    MDataNode* m_parentNode = nullptr; // not referenced: the node holds the event
};

// The events of a transpose track, in start order.
class MTransposeTrackNode : public MListNode {
    CM_DECLARE_CLASS(MTransposeTrackNode, MListNode)
public:
    explicit MTransposeTrackNode(const char* name = nullptr) : MListNode(name) {}
    MTransposeTrackNode(const MTransposeTrackNode& other) = default;

    [[nodiscard]] Orvantide::IPtr<MAccessor> newAccessor(MLockMode mode) override;
};

class MTransposeTrackAccessor : public MListAccessor {
    CM_DECLARE_CLASS(MTransposeTrackAccessor, MListAccessor)
public:
    MTransposeTrackAccessor() = default;
    MTransposeTrackAccessor(MListNode* node, MLockMode mode) : MListAccessor(node, mode) {}
    MTransposeTrackAccessor(const MTransposeTrackAccessor& other) = default;
};

// Transpose events only; new events are plain transpose events.
class MTransposeTrackEditMethods : public MEditMethods {
public:
    static MTransposeTrackEditMethods& instance();

    bool acceptsEvent(MEvent* event, MContext& context) override;
    [[nodiscard]] Orvantide::IPtr<MEvent> createPart(MContext& context, int32_t argument) override;
};

// Sets one event's transposition; the command keeps the previous value, so one swap undoes and
// redoes. Successive changes of the same event unite into one step.
class MSetTransposeCommand : public MCommand {
    CM_DECLARE_CLASS(MSetTransposeCommand, MCommand)
public:
    MSetTransposeCommand() = default;
    MSetTransposeCommand(MTransposeEvent* event, MDataNode* node, int16_t value)
        : m_event(event), m_node(node), m_value(value)
    {
    }
    MSetTransposeCommand(const MSetTransposeCommand& other)
        : MCommand(other), m_event(other.m_event), m_node(other.m_node), m_value(other.m_value)
    {
    }

    void collectTargets(CmContainer* containers, CmContainer* objects) const override;
    void execute() override { swap(); }
    void undo() override { swap(); }
    bool uniteWith(MCommand* later) override;

    int16_t getValue() const { return m_value; }

private:
    void swap();

    MTransposeEvent* m_event = nullptr; // not referenced
    MDataNode* m_node = nullptr;        // not referenced
    int16_t m_value = 0;
};

// The transpose track: transpose events and the bound option, which folds every transposition
// that reaches playback. Changes of its events, outside an interactive drag, make the transposed
// tracks prepare their data again. User-interface thread.
class MTransposeTrackEvent : public MTrackEvent {
    CM_DECLARE_CLASS(MTransposeTrackEvent, MTrackEvent)
public:
    // Track flag: the bound option.
    static constexpr uint32_t kBound = 0x20;
    // Carries the bound option inside the track's binary record.
    static constexpr uint32_t kBoundKey = mFourCC('b', 'n', 'd', 'e');
    static constexpr const char* kSettingsName = "Transpose Track";
    static constexpr const char* kUseBoundingKey = "Use Bounding";
    // The root's state bit raised while a manipulator drag runs.
    static constexpr int32_t kInteractiveEdit = 0x04;

    // The bound option from "Use Bounding" of the global defaults.
    MTransposeTrackEvent();
    MTransposeTrackEvent(const MTransposeTrackEvent& other);
    MTransposeTrackEvent& operator=(const MTransposeTrackEvent&) = delete;
    // Leaves its bound option to the next new track.
    ~MTransposeTrackEvent() override;

    bool isBound() const { return (getTrackFlags() & kBound) != 0; }
    // A change (unless quiet) makes the transposed tracks prepare again.
    void setBound(bool bound, bool quiet);

    bool attach(MDataNode* node) override;
    void update(CmObject* sender, int32_t message) override;
    int32_t notify(FMessage& message) override;
    bool activate() override;
    bool deactivate() override;
    MEditMethods* editMethods() const override { return &MTransposeTrackEditMethods::instance(); }
    bool answersType(const char* name) const override;

    bool writeObject(FObjectArchiveBase& archive) override;
    // A failed record leaves the bound option as it was.
    bool readObject(FObjectArchiveBase& archive) override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
};

// Gives every part and audio event without a root key the key, as one undoable step ("Set root key
// for unassigned events"); nothing is recorded when nothing needed it.
void assignRootKeyToUnassigned(MRoot* root, int16_t key);

// The walk of assignRootKeyToUnassigned.
class MAssignRootKeyAction : public MTraversalTask {
public:
    MAssignRootKeyAction(MCommandPreparer& preparer, int16_t key) : m_preparer(preparer), m_key(key) {}
    int32_t visit(MEvent* event, MContext& context) override;

private:
    MCommandPreparer& m_preparer;
    int16_t m_key;
};
