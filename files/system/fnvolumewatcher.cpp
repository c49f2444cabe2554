#include "files/system/fnvolumewatcher.h"

#include <algorithm>

#include "files/path/fnpath.h"
#include "foundation/message/fmessage.h"
#include "foundation/message/fmessenger.h"

namespace {

bool isMedium(const platform::MountEntry& entry)
{
    const uint32_t kind = platform::volumeKindOf(entry);
    return kind == platform::kVolumeRemovable || kind == platform::kVolumeCompactDisc;
}

bool contains(const std::vector<platform::MountEntry>& table, const platform::MountEntry& entry)
{
    return std::any_of(table.begin(), table.end(), [&](const platform::MountEntry& other) {
        return other.mountPoint == entry.mountPoint && other.source == entry.source &&
               other.fsType == entry.fsType;
    });
}

} // namespace

FNVolumeWatcher& FNVolumeWatcher::global()
{
    static FNVolumeWatcher watcher;
    return watcher;
}

void FNVolumeWatcher::addVolumeListener(CmObject* receiver)
{
    if (!receiver)
        return;
    if (m_listeners.empty()) {
        m_table.clear();
        // Without the system's table (no /proc) only given tables are compared.
        m_watchingGiven = !m_monitor.open(m_table);
    }
    m_listeners.push_back(receiver);
}

void FNVolumeWatcher::removeVolumeListener(CmObject* receiver)
{
    const auto found = std::find(m_listeners.begin(), m_listeners.end(), receiver);
    if (found == m_listeners.end())
        return;
    m_listeners.erase(found);
    if (m_listeners.empty()) {
        m_monitor.close();
        m_watchingGiven = false;
        m_table.clear();
    }
}

int32_t FNVolumeWatcher::checkForChanges()
{
    std::vector<platform::MountEntry> table;
    if (m_listeners.empty() || !m_monitor.readIfChanged(table))
        return 0;
    return applyMountTable(std::move(table));
}

int32_t FNVolumeWatcher::applyMountTable(std::vector<platform::MountEntry> table)
{
    if (m_listeners.empty())
        return 0;
    int32_t changes = 0;
    for (const auto& entry : m_table) {
        if (isMedium(entry) && !contains(table, entry)) {
            broadcast(kVolUnmount, entry);
            ++changes;
        }
    }
    for (const auto& entry : table) {
        if (isMedium(entry) && !contains(m_table, entry)) {
            broadcast(kVolMount, entry);
            ++changes;
        }
    }
    m_table = std::move(table);
    return changes;
}

void FNVolumeWatcher::broadcast(const char* name, const platform::MountEntry& entry)
{
    FMessenger* messenger = FMessenger::instance();
    if (!messenger)
        return;
    auto root = Orvantide::IPtr<FNPath>::adopt(new FNPath(FPath::kFolder));
    root->setSystemText(entry.mountPoint, FPath::kFolder);
    auto message = Orvantide::IPtr<FMessage>::adopt(new FMessage(name));
    message->setOwnedObjectArg(kRootPath, std::move(root));
    // Each listener gets a copy of its own, with its own copy of the path.
    for (CmObject* listener : m_listeners)
        messenger->post(listener, new FMessage(*message));
}
