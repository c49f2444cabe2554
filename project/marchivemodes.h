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
