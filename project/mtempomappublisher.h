#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "project/mtempomap.h"

// Hands the current tempo map to the threads that convert (the transport's thread, the players)
// while the user-interface thread edits. Each edit publishes a new immutable map; readers take the
// current one for the length of a conversion and never wait, allocate or free. A replaced map is
// freed by a later publish (or the destructor) once no reader is inside.
//
// Why this is safe: a reader raises m_readers before it loads m_current, and the writer swaps
// m_current before it reads m_readers, all sequentially consistent. So when the writer sees no
// reader, any reader that comes later loads the new map, and the retired ones can go.
// publish: user-interface thread. Reader: any thread.
class MTempoMapPublisher {
public:
    MTempoMapPublisher();
    ~MTempoMapPublisher();
    MTempoMapPublisher(const MTempoMapPublisher&) = delete;
    MTempoMapPublisher& operator=(const MTempoMapPublisher&) = delete;

    // The current map for the reader's life.
    class Reader {
    public:
        explicit Reader(const MTempoMapPublisher& publisher);
        ~Reader();
        Reader(const Reader&) = delete;
        Reader& operator=(const Reader&) = delete;
        const MTempoMap& operator*() const { return *m_map; }
        const MTempoMap* operator->() const { return m_map; }

    private:
        const MTempoMapPublisher& m_publisher;
        const MTempoMap* m_map;
    };

    void publish(std::unique_ptr<const MTempoMap> map);
    // The map last published; for the publishing thread only (readers use Reader).
    const MTempoMap& current() const { return *m_current.load(std::memory_order_relaxed); }
    // Maps replaced but not yet freed (a reader may still be inside).
    int32_t countRetired() const { return static_cast<int32_t>(m_retired.size()); }

private:
    void freeRetiredIfUnread();

    std::atomic<const MTempoMap*> m_current;
    mutable std::atomic<int32_t> m_readers{0};
    std::vector<std::unique_ptr<const MTempoMap>> m_retired; // publishing thread only
};
