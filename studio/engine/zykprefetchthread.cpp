#include "studio/engine/zykprefetchthread.h"

#include "studio/engine/zykflushtozero.h"
#include "studio/engine/zykprocessroot.h"
#include "studio/engine/zykprocessunit.h"

ZykPrefetchThread::ZykPrefetchThread(ZykProcessRoot& root, int32_t processor, int32_t lookAheadBlocks,
                                     int32_t blockSize)
    : m_root(root), m_processor(processor), m_lookAheadBlocks(lookAheadBlocks), m_blockSize(blockSize)
{
}

ZykPrefetchThread::~ZykPrefetchThread()
{
    quit();
    m_wakeEvent.set();
    (void)waitForEnd(2000);
}

void ZykPrefetchThread::wake()
{
    m_woken.store(true, std::memory_order_release);
    m_wakeEvent.set();
}

bool ZykPrefetchThread::isIdle() const
{
    return !m_woken.load(std::memory_order_acquire) && m_idle.load(std::memory_order_acquire);
}

int32_t ZykPrefetchThread::run()
{
    (void)setProcessor(m_processor);
    ZykFlushToZero flushToZero;
    (void)setPriority(3);
    m_prefetchPosition.store(m_root.getSampleCounter(), std::memory_order_release);
    m_running.store(true, std::memory_order_release);
    for (;;) {
        m_wakeEvent.wait();
        m_idle.store(false, std::memory_order_release);
        m_woken.store(false, std::memory_order_release);
        if (!m_running.load(std::memory_order_acquire))
            break;
        renderAhead();
        m_idle.store(true, std::memory_order_release);
    }
    m_idle.store(true, std::memory_order_release);
    // Our threads report success as 0; anything else goes to the thread fault handler.
    return 0;
}

void ZykPrefetchThread::renderAhead()
{
    const std::vector<ZykProcessUnit*>& units = m_root.getUnitList();
    const int64_t target = m_root.getSampleCounter() + int64_t(m_lookAheadBlocks) * m_blockSize;
    int64_t position = m_prefetchPosition.load(std::memory_order_acquire);
    while (position < target && m_running.load(std::memory_order_acquire)) {
        if (m_root.hasActivationRequest()) {
            for (ZykProcessUnit* unit : units)
                if (unit->isPrefetchable() && !unit->isPrefetchActive() && !unit->runsInBlock()) {
                    unit->activate();
                    unit->setRenderPosition(position);
                    unit->setPrefetchActive(true);
                } else if (unit->isPrefetchActive() && !unit->isPrefetchable()) {
                    unit->setPrefetchActive(false);
                }
            m_root.clearActivationRequest();
        }
        m_root.publishPrefetch(position, m_blockSize + position - m_root.getSampleCounter());
        for (ZykProcessUnit* unit : units) {
            if (!unit->isPrefetchActive())
                continue;
            while (unit->getRenderPosition() < target &&
                   unit->getRenderPosition() < position + m_blockSize) {
                unit->setRunningThread(m_processor);
                m_root.setPrefetchBlockPosition(unit->getRenderPosition());
                unit->process();
                m_rendered.fetch_add(1, std::memory_order_acq_rel);
            }
        }
        position += m_blockSize;
        m_prefetchPosition.store(position, std::memory_order_release);
    }
}
