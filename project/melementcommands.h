#pragma once

#include <cstdint>
#include <string>

#include "project/mcommand.h"

class MDataNode;
class MEvent;
class MListNode;

// The small undoable edits larger project edits are made of. Each works on one object (event, part or
// track) in one container and holds a reference to both. Executing applies the stored value and keeps
// the one it replaced, so that undo and redo execute again (unless said otherwise). A command that
// finds no accessor, is refused by its container or would change nothing clears kUndoable: its macro
// drops it and the history records nothing. User-interface thread.
class MElementCommand : public MCommand {
    CM_DECLARE_CLASS(MElementCommand, MCommand)
public:
    MElementCommand() = default;
    MElementCommand(MEvent* object, MDataNode* container);
    MElementCommand(const MElementCommand& other);
    MElementCommand& operator=(const MElementCommand&) = delete;
    ~MElementCommand() override;

    void collectTargets(CmContainer* containers, CmContainer* objects) const override;
    void undo() override { execute(); }

    MEvent* getObject() const { return m_object; }
    MDataNode* getContainer() const { return m_container; }

protected:
    // The same object in the same container.
    bool sameTarget(MCommand* later) const;

    MEvent* m_object = nullptr;       // one reference
    MDataNode* m_container = nullptr; // one reference
};

// Takes the object out of its container; undo puts it back. Refused: kOwnsObject and kUndoable cleared.
class MRemoveCommand : public MElementCommand {
    CM_DECLARE_CLASS(MRemoveCommand, MElementCommand)
public:
    static constexpr uint16_t kNoUsage = 0x0008; // leaves the container's use of the object alone

    MRemoveCommand() = default;
    MRemoveCommand(MEvent* object, MDataNode* container) : MElementCommand(object, container) {}
    MRemoveCommand(const MRemoveCommand& other) = default;

    void execute() override;
    void undo() override;

private:
    bool m_removed = false;
};

// Re-sorts the object in its container with a new start, priority and (unless negative) vertical
// position. Taking out and putting back is a move, not a removal and insertion: containers that react to
// those (the signature track moves later signatures) are not told so. Unites with a later move of the
// same object in the same container.
class MMoveInsideCommand : public MElementCommand {
    CM_DECLARE_CLASS(MMoveInsideCommand, MElementCommand)
public:
    MMoveInsideCommand() = default;
    MMoveInsideCommand(MEvent* object, MDataNode* container, double start, int32_t priority, int32_t vertical);
    MMoveInsideCommand(const MMoveInsideCommand& other) = default;

    void execute() override;
    bool uniteWith(MCommand* later) override { return sameTarget(later); }

    double getStart() const { return m_start; }

private:
    double m_start = 0.0;
    int32_t m_priority = 0;
    int32_t m_vertical = -1;
};

// Priority and vertical position: set, announced to the container, the old value kept. Unite with a
// later command of the same object and container.
class MPriorityCommand : public MElementCommand {
    CM_DECLARE_CLASS(MPriorityCommand, MElementCommand)
public:
    MPriorityCommand() = default;
    MPriorityCommand(MEvent* object, MDataNode* container, int32_t priority)
        : MElementCommand(object, container), m_value(priority) {}
    MPriorityCommand(const MPriorityCommand& other) = default;

    void execute() override;
    bool uniteWith(MCommand* later) override { return sameTarget(later); }

private:
    int32_t m_value = 0;
};

class MVerticalCommand : public MElementCommand {
    CM_DECLARE_CLASS(MVerticalCommand, MElementCommand)
public:
    MVerticalCommand() = default;
    MVerticalCommand(MEvent* object, MDataNode* container, int32_t vertical)
        : MElementCommand(object, container), m_value(vertical) {}
    MVerticalCommand(const MVerticalCommand& other) = default;

    void execute() override;
    bool uniteWith(MCommand* later) override { return sameTarget(later); }

private:
    int32_t m_value = 0;
};

// Mutes or unmutes. The state the object had is remembered, so undo restores it (a mute of a muted
// object stays muted and its undo leaves it muted); a command that changes nothing is not recorded.
class MMuteCommand : public MElementCommand {
    CM_DECLARE_CLASS(MMuteCommand, MElementCommand)
public:
    MMuteCommand() = default;
    MMuteCommand(MEvent* object, MDataNode* container, bool mute)
        : MElementCommand(object, container), m_mute(mute) {}
    MMuteCommand(const MMuteCommand& other) = default;

    void execute() override;

private:
    bool m_mute = false;
};

// The lock value's bits 0, 1 and 2 stand for the object's flags 0x0008, 0x0040 and 0x4000.
class MEditLockCommand : public MElementCommand {
    CM_DECLARE_CLASS(MEditLockCommand, MElementCommand)
public:
    MEditLockCommand() = default;
    MEditLockCommand(MEvent* object, MDataNode* container, uint16_t lock)
        : MElementCommand(object, container), m_lock(lock) {}
    MEditLockCommand(const MEditLockCommand& other) = default;

    void execute() override;

    static uint16_t lockOf(const MEvent& object);

private:
    uint16_t m_lock = 0;
};

// Sets the name (empty when none is given); the old one is kept. An equal name is no change.
class MRenameCommand : public MElementCommand {
    CM_DECLARE_CLASS(MRenameCommand, MElementCommand)
public:
    MRenameCommand() = default;
    MRenameCommand(MEvent* object, MDataNode* container, const char* name)
        : MElementCommand(object, container), m_name(name ? name : "") {}
    MRenameCommand(const MRenameCommand& other) = default;

    void execute() override;

private:
    std::string m_name;
};

// Track list edits: insert at an index (appended past the end), remove remembering the index (undo
// puts the track back there), move to an index of a target list (executing again moves it back).
class MInsertTrackCommand : public MElementCommand {
    CM_DECLARE_CLASS(MInsertTrackCommand, MElementCommand)
public:
    // Once: the list's project root first gives the track a name no other track holds.
    static constexpr uint16_t kUniqueName = 0x0008;

    MInsertTrackCommand() = default;
    MInsertTrackCommand(MEvent* track, MDataNode* trackList, int32_t index)
        : MElementCommand(track, trackList), m_index(index) {}
    MInsertTrackCommand(const MInsertTrackCommand& other) = default;

    void execute() override;
    void undo() override;

private:
    int32_t m_index = -1;
    bool m_inserted = false;
};

class MRemoveTrackCommand : public MElementCommand {
    CM_DECLARE_CLASS(MRemoveTrackCommand, MElementCommand)
public:
    MRemoveTrackCommand() = default;
    MRemoveTrackCommand(MEvent* track, MDataNode* trackList) : MElementCommand(track, trackList) {}
    MRemoveTrackCommand(const MRemoveTrackCommand& other) = default;

    void execute() override;
    void undo() override;
    // -1 until executed.
    int32_t getIndex() const { return m_index; }

private:
    int32_t m_index = -1;
};

class MMoveTrackCommand : public MElementCommand {
    CM_DECLARE_CLASS(MMoveTrackCommand, MElementCommand)
public:
    MMoveTrackCommand() = default;
    MMoveTrackCommand(MEvent* track, MDataNode* targetList, int32_t index)
        : MElementCommand(track, targetList), m_index(index) {}
    MMoveTrackCommand(const MMoveTrackCommand& other) = default;

    void execute() override;

private:
    int32_t m_index = -1;
};
