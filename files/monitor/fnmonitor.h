#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/object/cmobject.h"
#include "foundation/object/funknown.h"
#include "foundation/thread/flock.h"

class CmRegularExpression;
class FPath;
class IFileSystemListener;
namespace platform {
class DirWatch;
}

// Watches folders of the disk and tells listeners, on the user-interface thread, when entries
// inside them are added, removed or renamed (FileSystemChange). One monitor for the program.
//
// Each folder is watched once however many listeners registered it (a use count); its first
// registration's flags hold. The background thread "File system monitor" reads the system's
// notices and posts each change as the message "PathChanged" to the monitor; the message queue
// delivers it on the thread that dispatches posted messages, where exclusions filter it and the
// listeners of its folder are called. When the system loses notices, the listeners get a kRescan
// change for the folder and watching goes on.
//
// addWatch, removeWatch, addExclusion and notify: the user-interface thread.
class FNMonitor : public CmObject {
    CM_DECLARE_CLASS(FNMonitor, CmObject)
public:
    static constexpr uint32_t kSubtree = 1;
    static constexpr uint32_t kLastWrite = 2; // accepted; content changes are not reported

    // Made on the first call; null once the program has shut the monitor down.
    static FNMonitor* instance();
    // Releases the program's monitor; instance answers null afterwards. Run at shutdown.
    static void shutDown();

    FNMonitor();
    FNMonitor(const FNMonitor&) = delete;
    FNMonitor& operator=(const FNMonitor&) = delete;
    ~FNMonitor() override;

    // False when the folder cannot be watched; nothing is registered then.
    [[nodiscard]] bool addWatch(IFileSystemListener* listener, const FPath& path, uint32_t flags);
    // From the folder, or from all the listener's folders for null; false when the listener has none.
    bool removeWatch(IFileSystemListener* listener, const FPath* path);
    // A case-insensitive wildcard pattern on full paths; the same text twice (in any case) is kept once.
    void addExclusion(const char* pattern);

    int32_t notify(FMessage& message) override;

    // For tests and diagnostics.
    bool isThreadRunning() const;
    int32_t getWatchedCount() const;
    int32_t getUseCount(const FPath& path) const;

private:
    struct PathEntry;
    struct ListenerEntry;
    class Thread;
    friend class Thread;

    PathEntry* findWatched(const FPath& path) const;
    bool unwatch(const FPath& path);
    void startThread();
    void stopThread();
    // On the monitor thread.
    void processEvents();

    std::unique_ptr<platform::DirWatch> m_watch;
    std::vector<std::unique_ptr<ListenerEntry>> m_listeners;
    std::vector<std::unique_ptr<PathEntry>> m_watched;
    std::vector<Orvantide::IPtr<CmRegularExpression>> m_exclusions;
    std::unique_ptr<Thread> m_thread;
    mutable FLock m_lock; // guards m_watched against the monitor thread
};
