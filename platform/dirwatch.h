#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// Change notices for folders, over inotify. Each watched folder (a root) is opened once; a root
// watched with its subtree gets one inotify watch per sub-folder, and folders created or moved into
// it are watched as they appear. A move inside the watched folders is one Renamed event (old and
// new names paired by their cookie); a move out is Removed, a move in Added. When the kernel's
// queue overflows, every root gets an Overflow event: its listeners must rescan, and watching goes
// on.
//
// Paths are native UTF-8 paths. addRoot and removeRoot may be called from any thread while one
// other thread waits in readEvents; a lock guards the watch tables.
namespace platform {

struct DirEvent {
    enum Kind { Added, Removed, Renamed, Overflow };
    Kind kind = Added;
    int32_t root = 0;     // the root the event belongs to
    std::string path;     // full path of the entry (the new one for a rename); the root for Overflow
    std::string oldPath;  // a rename's old full path
};

class DirWatch {
public:
    DirWatch();
    ~DirWatch();
    DirWatch(const DirWatch&) = delete;
    DirWatch& operator=(const DirWatch&) = delete;

    bool isValid() const { return m_wakeFd >= 0; }

    // Watches the folder (its sub-folders too with subtree); answers the root's id, or -1 when the
    // folder cannot be watched.
    int32_t addRoot(const std::string& folder, bool subtree);
    // Stops watching; events of the root still unread are dropped.
    void removeRoot(int32_t root);

    // Waits until events come, wake is called, or the time (milliseconds; negative: no limit) runs
    // out; appends what came. False when the watch is broken.
    bool readEvents(std::vector<DirEvent>& events, int32_t timeoutMs);
    // Makes a waiting readEvents return.
    void wake();

private:
    // Each root has an inotify instance of its own, so that roots watching overlapping folders
    // each get every event, and an overflow concerns one root only.
    struct Root {
        int fd = -1;
        std::string folder;              // full path, no trailing '/' (except the root "/")
        bool subtree = false;
        std::map<int, std::string> dirs; // watch descriptor -> folder
    };

    static void addFolder(Root& root, const std::string& folder, bool recursive);
    static void forgetBelow(Root& root, const std::string& folder);
    static void renameBelow(Root& root, const std::string& from, const std::string& to);
    static void translate(int32_t id, Root& root, const uint8_t* buffer, int64_t size,
                          std::vector<DirEvent>& events);

    int m_wakeFd = -1;
    std::mutex m_lock;
    int32_t m_nextRoot = 1;
    std::map<int32_t, Root> m_roots;
};

} // namespace platform
