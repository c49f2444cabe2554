#pragma once

// The two program-wide switches that change what project objects write and read:
// - settings only: while stored track settings are applied, an event restores its attributes and
//   content link only, never its position, length or flags;
// - in-process copy: while a track copies itself through a memory archive, nodes write their domain's
//   tracks as in-process handles and events leave out their local attributes.
// Set by the track code around one operation on the user-interface thread; read anywhere.
#include <cstdint>

class CmObject;

class MArchiveModes {
public:
    static bool isSettingsOnly();
    static void setSettingsOnly(bool on);
    static bool isInProcessCopy();
    // Switching it off forgets the handles handed out meanwhile.
    static void setInProcessCopy(bool on);

    // In-process handles of objects written while the copy mode is on: a small number that a read
    // in the same copy turns back into the same object, and that nothing else can forge into a
    // pointer. The table holds a reference to each object until the mode ends.
    static int32_t handleOf(CmObject* object);
    // No reference added; null for an unknown handle.
    static CmObject* objectOfHandle(int32_t handle);

    // The archive-mode word: bits that tell objects what to leave out while they are stored or
    // restored. The stored bit values are fixed.
    enum Flag : uint32_t {
        kWithoutMedia = 0x10,     // the root leaves out its working directory and pool; track lists store nothing
        kWithoutChildren = 0x20,  // list nodes leave out their children
        kWithoutEventIds = 0x80,  // the root leaves out its identifier table
        kAsPreset = 0x400,        // a preset or track template: tracks keep their height
        kTrackCopy = 0x2000,      // a track copies itself through a memory archive
    };
    static uint32_t getFlags();
    static bool hasFlag(uint32_t flag) { return (getFlags() & flag) != 0; }
    static void setFlags(uint32_t flags);
};

// Adds archive-mode bits for a scope and restores the earlier word.
class MArchiveFlagsScope {
public:
    explicit MArchiveFlagsScope(uint32_t flags) : m_was(MArchiveModes::getFlags())
    {
        MArchiveModes::setFlags(m_was | flags);
    }
    ~MArchiveFlagsScope() { MArchiveModes::setFlags(m_was); }
    MArchiveFlagsScope(const MArchiveFlagsScope&) = delete;
    MArchiveFlagsScope& operator=(const MArchiveFlagsScope&) = delete;

private:
    uint32_t m_was;
};

// Holds one switch on for a scope and restores its earlier state.
class MSettingsOnlyScope {
public:
    MSettingsOnlyScope() : m_was(MArchiveModes::isSettingsOnly()) { MArchiveModes::setSettingsOnly(true); }
    ~MSettingsOnlyScope() { MArchiveModes::setSettingsOnly(m_was); }
    MSettingsOnlyScope(const MSettingsOnlyScope&) = delete;
    MSettingsOnlyScope& operator=(const MSettingsOnlyScope&) = delete;

private:
    bool m_was;
};

class MInProcessCopyScope {
public:
    MInProcessCopyScope() : m_was(MArchiveModes::isInProcessCopy()) { MArchiveModes::setInProcessCopy(true); }
    ~MInProcessCopyScope() { MArchiveModes::setInProcessCopy(m_was); }
    MInProcessCopyScope(const MInProcessCopyScope&) = delete;
    MInProcessCopyScope& operator=(const MInProcessCopyScope&) = delete;

private:
    bool m_was;
};
