#include "project/mtempomappublisher.h"

MTempoMapPublisher::MTempoMapPublisher() : m_current(new MTempoMap) {}

MTempoMapPublisher::~MTempoMapPublisher()
{
    delete m_current.load();
}

MTempoMapPublisher::Reader::Reader(const MTempoMapPublisher& publisher) : m_publisher(publisher)
{
    m_publisher.m_readers.fetch_add(1, std::memory_order_seq_cst);
    m_map = m_publisher.m_current.load(std::memory_order_seq_cst);
}

MTempoMapPublisher::Reader::~Reader()
{
    // Release: the reader's use of the map happens before a writer that sees the count drop frees it.
    m_publisher.m_readers.fetch_sub(1, std::memory_order_release);
}

void MTempoMapPublisher::publish(std::unique_ptr<const MTempoMap> map)
{
    if (!map)
        return;
    const MTempoMap* old = m_current.exchange(map.release(), std::memory_order_seq_cst);
    m_retired.emplace_back(old);
    freeRetiredIfUnread();
}

void MTempoMapPublisher::freeRetiredIfUnread()
{
    if (m_readers.load(std::memory_order_seq_cst) == 0) {
        std::atomic_thread_fence(std::memory_order_acquire);
        m_retired.clear();
    }
}
