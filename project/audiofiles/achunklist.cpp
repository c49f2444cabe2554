#include "project/audiofiles/achunklist.h"

#include <algorithm>

#include "foundation/object/cmclassinfo.h"
#include "foundation/stream/fstream.h"

CM_REGISTER_CLASS(WaveChunkID, 0)
CM_REGISTER_CLASS(AiffChunkID, 0)

bool IChunkHeader::writeSize(FStream& stream, uint32_t size) const
{
    return stream.writeUInt32(size);
}

bool WaveChunkID::writeID(FStream& stream) const
{
    return stream.writeUInt32(m_id);
}

bool AiffChunkID::writeID(FStream& stream) const
{
    return stream.writeUInt32(m_id);
}

AChunkList::AChunkList(bool bigEndian, uint32_t fillerID, int32_t alignment)
    : m_bigEndian(bigEndian), m_filler(fillerID), m_alignment(alignment < 1 ? 1 : alignment)
{
}

const IChunkHeader* AChunkList::idFor(uint32_t value)
{
    for (const auto& id : m_ids)
        if (id->isID(value))
            return id.get();
    if (m_bigEndian)
        m_ids.push_back(std::make_unique<AiffChunkID>(value));
    else
        m_ids.push_back(std::make_unique<WaveChunkID>(value));
    return m_ids.back().get();
}

AChunkInfo& AChunkList::addChunk(uint32_t id, int64_t offset, int64_t size)
{
    m_entries.push_back(AChunkInfo{idFor(id == 0 ? m_filler : id), offset, size, false});
    return m_entries.back();
}

AChunkInfo* AChunkList::findChunk(uint32_t id)
{
    for (auto& e : m_entries)
        if (e.id->isID(id))
            return &e;
    return nullptr;
}

int64_t AChunkList::lastChunkEnd() const
{
    return m_entries.empty() ? 0 : chunkEnd(m_entries.back());
}

bool AChunkList::writeHeader(const AChunkInfo& entry, FStream& stream) const
{
    if (entry.size < 0 || entry.size > 0xFFFFFFFFll)
        return false;
    return entry.id->writeID(stream) && entry.id->writeSize(stream, static_cast<uint32_t>(entry.size));
}

bool AChunkList::fill(FStream& stream, int64_t from, int64_t count, uint8_t byte) const
{
    if (count <= 0)
        return true;
    if (stream.seek(from, FEndianStream::kSeekSet) != from)
        return false;
    uint8_t block[1024];
    std::fill(std::begin(block), std::end(block), byte);
    while (count > 0) {
        const int64_t n = std::min<int64_t>(count, sizeof block);
        if (stream.write(block, n) != n)
            return false;
        count -= n;
    }
    return true;
}

void AChunkList::truncateAt(int64_t position)
{
    auto it = std::find_if(m_entries.begin(), m_entries.end(),
                           [&](const AChunkInfo& e) { return chunkEnd(e) > position; });
    if (it == m_entries.end())
        return;
    if (it->offset + headerSize(*it) <= position) {
        it->size = position - it->offset - headerSize(*it);
        if (it->id->sizeIncludesHeader())
            it->size += headerSize(*it);
        ++it;
    }
    m_entries.erase(it, m_entries.end());
}

bool AChunkList::blankChunks(FStream& stream, uint32_t id)
{
    for (auto& e : m_entries) {
        if (!e.id->isID(id) || e.fixed)
            continue;
        e.id = idFor(m_filler);
        if (stream.seek(e.offset, FEndianStream::kSeekSet) != e.offset || !writeHeader(e, stream))
            return false;
        if (!fill(stream, dataStart(e), dataSize(e), 0x20))
            return false;
    }
    return true;
}

int32_t AChunkList::mergeFreeChunks(FStream& stream)
{
    int32_t merged = 0;
    for (auto a = m_entries.begin(); a != m_entries.end();) {
        auto b = std::next(a);
        if (b == m_entries.end())
            break;
        if (!isFree(*a) || !isFree(*b) || alignedEnd(*a) != b->offset || a->fixed || b->fixed) {
            a = b;
            continue;
        }
        if (!fill(stream, b->offset, headerSize(*b), 0x20))
            return -1;
        b->size += b->offset - a->offset;
        b->offset = a->offset;
        if (stream.seek(b->offset, FEndianStream::kSeekSet) != b->offset || !writeHeader(*b, stream))
            return -1;
        a = m_entries.erase(a);
        merged = 1;
    }
    return merged;
}

int32_t AChunkList::moveFreeChunksBack(FStream& stream)
{
    int32_t moved = 0;
    for (auto f = m_entries.begin(); f != m_entries.end(); ++f) {
        if (!isFree(*f) || f->fixed)
            continue;
        auto first = std::next(f);
        if (first == m_entries.end() || isFree(*first) || first->fixed || alignedEnd(*f) != first->offset)
            continue;
        auto last = first;
        for (auto n = std::next(first);
             n != m_entries.end() && !isFree(*n) && !n->fixed && alignedEnd(*last) == n->offset; ++n)
            last = n;
        const int64_t from = first->offset;
        const int64_t length = alignedEnd(*last) - from;
        const int64_t distance = from - f->offset;
        uint8_t block[1024];
        for (int64_t done = 0; done < length;) {
            const int64_t n = std::min<int64_t>(length - done, sizeof block);
            if (stream.seek(from + done, FEndianStream::kSeekSet) != from + done ||
                stream.read(block, n) != n)
                return -1;
            if (stream.seek(f->offset + done, FEndianStream::kSeekSet) != f->offset + done ||
                stream.write(block, n) != n)
                return -1;
            done += n;
        }
        const auto end = std::next(last);
        for (auto m = first; m != end; ++m)
            m->offset -= distance;
        f->offset += length;
        if (stream.seek(f->offset, FEndianStream::kSeekSet) != f->offset || !writeHeader(*f, stream) ||
            !fill(stream, dataStart(*f), alignedEnd(*f) - dataStart(*f), 0x20))
            return -1;
        m_entries.splice(f, m_entries, first, end);
        moved = 1;
    }
    return moved;
}

bool AChunkList::compact(FStream& stream)
{
    for (;;) {
        const int32_t merged = mergeFreeChunks(stream);
        if (merged < 0)
            return false;
        const int32_t moved = moveFreeChunksBack(stream);
        if (moved < 0)
            return false;
        if (merged == 0 && moved == 0)
            return true;
    }
}

AChunkInfo* AChunkList::placeChunk(FStream& stream, uint32_t id, const std::vector<uint8_t>& body)
{
    const auto bodySize = static_cast<int64_t>(body.size());
    const int64_t alignedBody = alignUp(bodySize);
    Entries::iterator best = m_entries.end();
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (!isFree(*it) || it->fixed)
            continue;
        const int64_t room = alignedEnd(*it) - dataStart(*it);
        if (room >= alignedBody && (best == m_entries.end() || room < alignedEnd(*best) - dataStart(*best)))
            best = it;
    }
    AChunkInfo placed{idFor(id), 0, bodySize, false};
    int64_t spare = 0;
    Entries::iterator at = m_entries.end();
    if (best != m_entries.end()) {
        placed.offset = best->offset;
        spare = alignedEnd(*best) - best->offset - headerSize(placed) - alignedBody;
        at = m_entries.erase(best);
    } else if (!m_entries.empty() && isFree(m_entries.back()) && !m_entries.back().fixed) {
        placed.offset = m_entries.back().offset;
        m_entries.pop_back();
    } else {
        placed.offset = alignUp(lastChunkEnd());
    }
    // Room too small for a free chunk's header joins the body as blanks, so walkers stay in step.
    if (spare > 0 && spare < headerSize(placed)) {
        placed.size = alignedBody + spare;
        spare = 0;
    }
    if (stream.seek(placed.offset, FEndianStream::kSeekSet) != placed.offset || !writeHeader(placed, stream))
        return nullptr;
    if (bodySize > 0 && stream.write(body.data(), bodySize) != bodySize)
        return nullptr;
    if (!fill(stream, dataStart(placed) + bodySize, alignedEnd(placed) - dataStart(placed) - bodySize,
              placed.size > bodySize ? 0x20 : 0))
        return nullptr;
    auto inserted = m_entries.insert(at, placed);
    if (spare > 0) {
        AChunkInfo rest{idFor(m_filler), alignedEnd(placed), spare - headerSize(placed), false};
        if (stream.seek(rest.offset, FEndianStream::kSeekSet) != rest.offset || !writeHeader(rest, stream) ||
            !fill(stream, dataStart(rest), rest.size, 0x20))
            return nullptr;
        m_entries.insert(at, rest);
    }
    return &*inserted;
}
