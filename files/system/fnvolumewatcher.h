#pragma once

#include <cstdint>
#include <vector>

#include "platform/volumes.h"

class CmObject;

// Tells listeners when a medium is mounted or unmounted: a removable drive or a compact disc
// appearing in or leaving the mount table. Each listener is posted its own "VolMount" or
// "VolUnmount" message with the owned folder path "kRootPath" of the volume's mount point. Other
// mounts (disks, network, pseudo file systems) post nothing.
// The mount table is watched exactly while there are listeners; checkForChanges is called from the
// user-interface thread's idle time. Used on the user-interface thread.
class FNVolumeWatcher {
public:
    static constexpr const char* kVolMount = "VolMount";
    static constexpr const char* kVolUnmount = "VolUnmount";
    static constexpr const char* kRootPath = "kRootPath";

    FNVolumeWatcher() = default;
    FNVolumeWatcher(const FNVolumeWatcher&) = delete;
    FNVolumeWatcher& operator=(const FNVolumeWatcher&) = delete;

    static FNVolumeWatcher& global();

    // The first listener starts the watching. Listeners remove themselves before they go away.
    void addVolumeListener(CmObject* receiver);
    // The last one stops it.
    void removeVolumeListener(CmObject* receiver);
    const std::vector<CmObject*>& volumeListeners() const { return m_listeners; }
    bool isWatching() const { return m_monitor.isOpen() || m_watchingGiven; }

    // Posts the changes of the mount table since the last look; the number of volumes that changed.
    int32_t checkForChanges();
    // Compares a table with the last one and posts the differences; the number of volumes that
    // changed. Nothing while there are no listeners.
    int32_t applyMountTable(std::vector<platform::MountEntry> table);

private:
    void broadcast(const char* name, const platform::MountEntry& entry);

    std::vector<CmObject*> m_listeners;
    platform::MountMonitor m_monitor;
    std::vector<platform::MountEntry> m_table;
    bool m_watchingGiven = false; // watching a given table where the system's cannot be opened
};
