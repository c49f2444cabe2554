#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

// Hands the current immutable snapshot of a map (tempo, signature) to the threads that convert (the
// transport's thread, the players) while the user-interface thread edits. Each edit publishes a new
// snapshot; readers take the current one for the length of a conversion and never wait, allocate or
// free. A replaced snapshot is freed by a later publish (or the destructor) once no reader is inside.
//
// Why this is safe: a reader raises m_readers before it loads m_current, and the writer swaps
// m_current before it reads m_readers, all sequentially consistent. So when the writer sees no
// reader, any reader that comes later loads the new snapshot, and the retired ones can go.
// publish: user-interface thread. Reader: any thread.
template <class Map> class MSnapshotPublisher {
public:
    MSnapshotPublisher() : m_current(new Map) {}
    ~MSnapshotPublisher() { std::unique_ptr<const Map> last(m_current.load()); }
    MSnapshotPublisher(const MSnapshotPublisher&) = delete;
    MSnapshotPublisher& operator=(const MSnapshotPublisher&) = delete;

    // The current snapshot for the reader's life.
    class Reader {
    public:
        explicit Reader(const MSnapshotPublisher& publisher) : m_publisher(publisher)
        {
            m_publisher.m_readers.fetch_add(1, std::memory_order_seq_cst);
            m_map = m_publisher.m_current.load(std::memory_order_seq_cst);
        }
        // Release: the reader's use of the snapshot happens before a writer that sees the count drop
        // frees it.
        ~Reader() { m_publisher.m_readers.fetch_sub(1, std::memory_order_release); }
        Reader(const Reader&) = delete;
        Reader& operator=(const Reader&) = delete;
        const Map& operator*() const { return *m_map; }
        const Map* operator->() const { return m_map; }

    private:
        const MSnapshotPublisher& m_publisher;
        const Map* m_map;
    };

    void publish(std::unique_ptr<const Map> map)
    {
        if (!map)
            return;
        const Map* old = m_current.exchange(map.release(), std::memory_order_seq_cst);
        m_retired.emplace_back(old);
        freeRetiredIfUnread();
    }
    // The snapshot last published; for the publishing thread only (readers use Reader).
    const Map& current() const { return *m_current.load(std::memory_order_relaxed); }
    // Snapshots replaced but not yet freed (a reader may still be inside).
    int32_t countRetired() const { return static_cast<int32_t>(m_retired.size()); }

private:
    void freeRetiredIfUnread()
    {
        // The load acquires: it reads the count the last reader's release left.
        if (m_readers.load(std::memory_order_seq_cst) == 0)
            m_retired.clear();
    }

    std::atomic<const Map*> m_current;
    mutable std::atomic<int32_t> m_readers{0};
    std::vector<std::unique_ptr<const Map>> m_retired; // publishing thread only
};
