#include "foundation/text/cmbufferpool.h"

#include <algorithm>

CmBufferPool& CmBufferPool::shared()
{
    static CmBufferPool pool;
    return pool;
}

CmBufferPool& CmBufferPool::images()
{
    static CmBufferPool pool;
    return pool;
}

CmBufferPool::~CmBufferPool() = default;

bool CmBufferPool::take(CmBuffer& buffer, uint32_t size)
{
    if (size == 0)
        return true;
    FByteBuffer& block = buffer.getBuffer();
    if (block.getCapacity() == 0) {
        Orvantide::IPtr<CmBuffer> found;
        {
            FScopedLock guard(&m_lock);
            const auto fits = std::find_if(m_pooled.begin(), m_pooled.end(), [size](const Orvantide::IPtr<CmBuffer>& pooled) {
                return pooled->getBuffer().getCapacity() >= size;
            });
            if (fits != m_pooled.end()) {
                found = std::move(*fits);
                m_pooled.erase(fits);
            }
        }
        if (found) {
            block.takeOver(found->getBuffer());
            return true;
        }
    }
    return block.getCapacity() >= size || block.reserve(size);
}

void CmBufferPool::give(CmBuffer& buffer)
{
    if (buffer.getBuffer().getCapacity() == 0)
        return;
    auto kept = Orvantide::IPtr<CmBuffer>::adopt(new CmBuffer);
    kept->getBuffer().takeOver(buffer.getBuffer());
    FScopedLock guard(&m_lock);
    m_pooled.push_back(std::move(kept));
}

void CmBufferPool::trim(int32_t count)
{
    std::vector<Orvantide::IPtr<CmBuffer>> released;
    {
        FScopedLock guard(&m_lock);
        const size_t keep = size_t(std::max(count, 0));
        while (m_pooled.size() > keep) {
            released.push_back(std::move(m_pooled.back()));
            m_pooled.pop_back();
        }
    }
    // Released outside the lock: freeing large blocks need not hold the other threads up.
}

int32_t CmBufferPool::count() const
{
    FScopedLock guard(&m_lock);
    return static_cast<int32_t>(m_pooled.size());
}
