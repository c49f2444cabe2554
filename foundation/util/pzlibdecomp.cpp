#include "foundation/util/pzlibdecomp.h"

#include "foundation/stream/fstream.h"
#include "foundation/util/zlibmemory.h"

PZLibDecomp::PZLibDecomp() : m_block(std::make_unique<uint8_t[]>(kBlockSize))
{
    m_zlib.zalloc = &zlibAllocate;
    m_zlib.zfree = &zlibFree;
    m_zlib.opaque = this;
}

PZLibDecomp::~PZLibDecomp()
{
    end();
}

void PZLibDecomp::end()
{
    if (m_open)
        (void)inflateEnd(&m_zlib);
    m_open = false;
}

bool PZLibDecomp::refill()
{
    const int64_t got = m_source->read(m_block.get(), kBlockSize);
    if (got <= 0)
        return false;
    m_zlib.next_in = m_block.get();
    m_zlib.avail_in = static_cast<uInt>(got);
    return true;
}

bool PZLibDecomp::open(FStream& source)
{
    end();
    m_source = &source;
    m_finished = false;
    m_failed = false;
    m_zlib.next_in = Z_NULL;
    m_zlib.avail_in = 0;
    if (!refill())
        return false;
    m_open = inflateInit(&m_zlib) == Z_OK;
    return m_open;
}

int32_t PZLibDecomp::read(void* buffer, int32_t count)
{
    if (m_failed)
        return -1;
    if (!m_open || m_finished || count <= 0 || !buffer)
        return 0;
    m_zlib.next_out = static_cast<Bytef*>(buffer);
    m_zlib.avail_out = static_cast<uInt>(count);
    while (m_zlib.avail_out > 0) {
        const int result = inflate(&m_zlib, Z_NO_FLUSH);
        if (result == Z_STREAM_END) {
            m_finished = true;
            break;
        }
        // Z_BUF_ERROR only says that the input ran out; anything else (a data error, a preset
        // dictionary we cannot give, no memory) ends decompression.
        if (result != Z_OK && !(result == Z_BUF_ERROR && m_zlib.avail_in == 0)) {
            m_failed = true;
            return -1;
        }
        if (m_zlib.avail_in == 0 && m_zlib.avail_out > 0 && !refill()) {
            // The source ended inside the compressed stream.
            m_failed = true;
            return -1;
        }
    }
    return count - static_cast<int32_t>(m_zlib.avail_out);
}

bool PZLibDecomp::close()
{
    const bool ended = m_open && inflateEnd(&m_zlib) == Z_OK;
    m_open = false;
    return ended && !m_failed;
}
