#include "foundation/util/pzlibcomp.h"

#include <cmath>

#include "foundation/stream/fstream.h"
#include "foundation/util/zlibmemory.h"

PZLibComp::PZLibComp() : m_block(std::make_unique<uint8_t[]>(kBlockSize))
{
    m_zlib.zalloc = &zlibAllocate;
    m_zlib.zfree = &zlibFree;
    m_zlib.opaque = this;
}

PZLibComp::~PZLibComp()
{
    end();
}

void PZLibComp::end()
{
    if (m_open)
        (void)deflateEnd(&m_zlib);
    m_open = false;
}

bool PZLibComp::open(FStream& target, float level)
{
    end();
    m_failed = false;
    m_target = &target;
    // NaN fails both comparisons; a level outside 0..1 would not map onto zlib's levels.
    if (!(level >= 0.0f && level <= 1.0f))
        return false;
    m_zlib.next_in = Z_NULL;
    m_zlib.avail_in = 0;
    m_zlib.next_out = m_block.get();
    m_zlib.avail_out = kBlockSize;
    m_open = deflateInit(&m_zlib, static_cast<int>(level * 9.0f)) == Z_OK;
    return m_open;
}

bool PZLibComp::writeBlock(int32_t count)
{
    if (count > 0 && m_target->write(m_block.get(), count) != count)
        m_failed = true;
    m_zlib.next_out = m_block.get();
    m_zlib.avail_out = kBlockSize;
    return !m_failed;
}

bool PZLibComp::write(const void* data, int32_t count)
{
    if (!m_open || m_failed || count < 0 || (count > 0 && !data))
        return false;
    // zlib's input pointer is not const, but deflate only reads through it.
    m_zlib.next_in = static_cast<Bytef*>(const_cast<void*>(data));
    m_zlib.avail_in = static_cast<uInt>(count);
    while (m_zlib.avail_in > 0) {
        if (deflate(&m_zlib, Z_NO_FLUSH) != Z_OK) {
            m_failed = true;
            break;
        }
        if (m_zlib.avail_out == 0 && !writeBlock(kBlockSize))
            break;
    }
    m_zlib.next_in = Z_NULL;
    m_zlib.avail_in = 0;
    return !m_failed;
}

bool PZLibComp::finish()
{
    if (!m_open)
        return false;
    bool ended = false;
    while (!m_failed) {
        const int result = deflate(&m_zlib, Z_FINISH);
        if (result != Z_OK && result != Z_STREAM_END) {
            m_failed = true;
            break;
        }
        if (!writeBlock(kBlockSize - static_cast<int32_t>(m_zlib.avail_out)))
            break;
        if (result == Z_STREAM_END) {
            ended = true;
            break;
        }
    }
    end();
    return ended && !m_failed;
}
