#include "files/monitor/fnmonitor.h"

#include <algorithm>
#include <atomic>

#include "files/monitor/filesystemchange.h"
#include "files/monitor/ifilesystemlistener.h"
#include "files/path/fnpath.h"
#include "files/ui/cmregularexpression.h"
#include "foundation/message/fmessage.h"
#include "foundation/message/fmessenger.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/settings/fdefaultpool.h"
#include "foundation/thread/fthread.h"
#include "platform/dirwatch.h"
#include "platform/file.h"

CM_REGISTER_ABSTRACT_CLASS(FNMonitor, 0)

namespace {

FNMonitor* s_instance = nullptr;
bool s_shutDown = false;

// The lowest of the thread levels: notices are never urgent.
constexpr int32_t kIdlePriority = 0;

} // namespace

struct FNMonitor::PathEntry {
    Orvantide::IPtr<FPath> path;
    uint32_t flags = 0;
    int32_t root = -1;
    std::atomic<int32_t> useCount{1};
};

struct FNMonitor::ListenerEntry {
    IFileSystemListener* listener = nullptr;
    std::vector<Orvantide::IPtr<FPath>> paths;
};

class FNMonitor::Thread : public Orvantide::FThread {
public:
    explicit Thread(FNMonitor& monitor) : m_monitor(monitor) {}
    ~Thread() override
    {
        requestStop();
        m_monitor.m_watch->wake();
        (void)waitForEnd(-1);
    }

    int32_t run() override
    {
        while (!isStopRequested())
            m_monitor.processEvents();
        return 0;
    }

private:
    FNMonitor& m_monitor;
};

FNMonitor* FNMonitor::instance()
{
    if (!s_instance && !s_shutDown) {
        s_instance = new FNMonitor;
        static bool s_saverRegistered = false;
        if (!s_saverRegistered) {
            s_saverRegistered = true;
            registerDefaultsSaver(&FNMonitor::shutDown);
        }
    }
    return s_instance;
}

void FNMonitor::shutDown()
{
    s_shutDown = true;
    if (s_instance) {
        FNMonitor* monitor = s_instance;
        s_instance = nullptr;
        monitor->release();
    }
}

FNMonitor::FNMonitor() : m_watch(std::make_unique<platform::DirWatch>()) {}

FNMonitor::~FNMonitor()
{
    stopThread();
    {
        FScopedLock guard(&m_lock);
        for (const auto& entry : m_watched)
            m_watch->removeRoot(entry->root);
        m_watched.clear();
    }
    if (FMessenger* messenger = FMessenger::instance())
        messenger->cancelPosted(this);
}

FNMonitor::PathEntry* FNMonitor::findWatched(const FPath& path) const
{
    for (const auto& entry : m_watched)
        if (entry->path->isEqual(&path))
            return entry.get();
    return nullptr;
}

bool FNMonitor::addWatch(IFileSystemListener* listener, const FPath& path, uint32_t flags)
{
    const FNPath* native = castTo<FNPath>(const_cast<FPath*>(&path));
    if (!native)
        return false;
    bool watched = false;
    {
        FScopedLock guard(&m_lock);
        if (PathEntry* entry = findWatched(path)) {
            entry->useCount.fetch_add(1);
            watched = true;
        } else {
            std::string folder = native->getSystemText();
            const int32_t root = m_watch->addRoot(folder, (flags & kSubtree) != 0);
            if (root >= 0) {
                auto entry = std::make_unique<PathEntry>();
                entry->path = Orvantide::IPtr<FPath>::adopt(static_cast<FPath*>(path.clone()));
                entry->flags = flags;
                entry->root = root;
                m_watched.push_back(std::move(entry));
                watched = true;
            }
        }
    }
    if (!watched)
        return false;
    startThread();
    ListenerEntry* found = nullptr;
    for (const auto& entry : m_listeners)
        if (entry->listener == listener)
            found = entry.get();
    if (!found) {
        m_listeners.push_back(std::make_unique<ListenerEntry>());
        found = m_listeners.back().get();
        found->listener = listener;
    }
    found->paths.push_back(Orvantide::IPtr<FPath>::adopt(static_cast<FPath*>(path.clone())));
    return true;
}

bool FNMonitor::removeWatch(IFileSystemListener* listener, const FPath* path)
{
    auto it = m_listeners.begin();
    while (it != m_listeners.end() && (*it)->listener != listener)
        ++it;
    if (it == m_listeners.end())
        return false;
    auto& paths = (*it)->paths;
    for (size_t i = paths.size(); i-- > 0;) {
        if (path && !path->isEqual(paths[i].get()))
            continue;
        (void)unwatch(*paths[i]);
        paths.erase(paths.begin() + long(i));
    }
    if (paths.empty())
        m_listeners.erase(it);
    bool anyWatched;
    {
        FScopedLock guard(&m_lock);
        anyWatched = !m_watched.empty();
    }
    if (!anyWatched)
        stopThread();
    return true;
}

bool FNMonitor::unwatch(const FPath& path)
{
    FScopedLock guard(&m_lock);
    PathEntry* entry = findWatched(path);
    if (!entry || entry->useCount.fetch_sub(1) != 1)
        return false;
    m_watch->removeRoot(entry->root);
    for (auto it = m_watched.begin(); it != m_watched.end(); ++it) {
        if (it->get() == entry) {
            m_watched.erase(it);
            break;
        }
    }
    return true;
}

void FNMonitor::addExclusion(const char* pattern)
{
    if (!pattern)
        return;
    for (const auto& exclusion : m_exclusions)
        if (exclusion->getPattern().compare(pattern, Orvantide::kCompareIgnoreCase) == 0)
            return;
    m_exclusions.push_back(Orvantide::IPtr<CmRegularExpression>::adopt(new CmRegularExpression(pattern, false)));
}

void FNMonitor::startThread()
{
    if (m_thread)
        return;
    m_thread = std::make_unique<Thread>(*this);
    (void)m_thread->setPriority(kIdlePriority);
    if (!m_thread->start("File system monitor"))
        m_thread.reset();
}

void FNMonitor::stopThread()
{
    m_thread.reset(); // the thread object stops and joins its thread
}

bool FNMonitor::isThreadRunning() const
{
    return m_thread != nullptr;
}

int32_t FNMonitor::getWatchedCount() const
{
    FScopedLock guard(&m_lock);
    return static_cast<int32_t>(m_watched.size());
}

int32_t FNMonitor::getUseCount(const FPath& path) const
{
    FScopedLock guard(&m_lock);
    const PathEntry* entry = findWatched(path);
    return entry ? entry->useCount.load() : 0;
}

void FNMonitor::processEvents()
{
    std::vector<platform::DirEvent> events;
    if (!m_watch->readEvents(events, -1))
        return;
    for (const platform::DirEvent& event : events) {
        Orvantide::IPtr<FPath> folder;
        {
            FScopedLock guard(&m_lock);
            for (const auto& entry : m_watched)
                if (entry->root == event.root)
                    folder = entry->path;
        }
        if (!folder)
            continue; // the folder was unwatched meanwhile
        auto makePath = [](const std::string& text) {
            // Entries that are gone (removed, old names) come out as files.
            const int16_t kind = platform::folderExists(text) ? FPath::kFolder : FPath::kFile;
            auto path = Orvantide::IPtr<FNPath>::adopt(new FNPath(kind));
            path->setSystemText(text, kind);
            return path;
        };
        int32_t kind = FileSystemChange::kAdded;
        Orvantide::IPtr<FNPath> oldPath;
        switch (event.kind) {
        case platform::DirEvent::Added: kind = FileSystemChange::kAdded; break;
        case platform::DirEvent::Removed: kind = FileSystemChange::kRemoved; break;
        case platform::DirEvent::Renamed:
            kind = FileSystemChange::kRenamed;
            oldPath = makePath(event.oldPath);
            break;
        case platform::DirEvent::Overflow: kind = FileSystemChange::kRescan; break;
        }
        Orvantide::IPtr<FNPath> path = makePath(event.path);
        auto change = Orvantide::IPtr<FileSystemChange>::adopt(
            new FileSystemChange(kind, folder.get(), path.get(), oldPath.get()));
        auto* message = new FMessage("PathChanged");
        message->setOwnedObjectArg("change", std::move(change));
        FMessenger::instance()->post(this, message);
    }
}

int32_t FNMonitor::notify(FMessage& message)
{
    if (!message.hasName("PathChanged"))
        return 0;
    auto* change = castTo<FileSystemChange>(message.getObjectArg("change"));
    if (!change)
        return 1;
    if (!m_exclusions.empty() && change->getPath()) {
        Orvantide::String full;
        (void)change->getPath()->getFullPath(full);
        for (const auto& exclusion : m_exclusions)
            if (exclusion->matches(full.getText()))
                return 1;
    }
    // A listener may remove watches while it is called: walk a snapshot of the listeners.
    std::vector<IFileSystemListener*> targets;
    for (const auto& entry : m_listeners)
        for (const auto& path : entry->paths)
            if (path->isEqual(change->getFolder())) {
                targets.push_back(entry->listener);
                break;
            }
    for (IFileSystemListener* listener : targets) {
        const bool stillThere = std::any_of(m_listeners.begin(), m_listeners.end(),
                                            [&](const auto& entry) { return entry->listener == listener; });
        if (listener && stillThere)
            listener->fileSystemChanged(*change);
    }
    return 1;
}
