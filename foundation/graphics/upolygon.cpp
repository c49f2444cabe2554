#include "foundation/graphics/upolygon.h"

#include <algorithm>

#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/stream/fstream.h"

namespace {

// Bytes between the position and the end; -1 when the stream cannot tell.
int64_t bytesLeftIn(FStream& stream)
{
    const int64_t position = stream.tell();
    const int64_t end = stream.seek(0, FStream::kSeekEnd);
    if (stream.seek(position, FStream::kSeekSet) != position || position < 0 || end < 0)
        return -1;
    return std::max<int64_t>(0, end - position);
}

} // namespace

CM_REGISTER_CLASS(UPolygon, 0)
CM_REGISTER_PERSISTENT(UPolygon)

UPolygon::UPolygon(int16_t capacity) : m_capacity(std::max<int32_t>(capacity, 0))
{
    m_coords.reserve(size_t(m_capacity));
}

void UPolygon::extendBounds(const Orvantide::Point& point)
{
    m_bounds.left = std::min(m_bounds.left, point.x);
    m_bounds.top = std::min(m_bounds.top, point.y);
    m_bounds.right = std::max(m_bounds.right, point.x);
    m_bounds.bottom = std::max(m_bounds.bottom, point.y);
}

void UPolygon::moveTo(const Orvantide::Point& point)
{
    m_coords.clear();
    lineTo(point);
}

void UPolygon::lineTo(const Orvantide::Point& point)
{
    if (count() + 2 > m_capacity)
        m_capacity = std::max(count() + 2, m_capacity + kGrowth);
    m_coords.push_back(point.x);
    m_coords.push_back(point.y);
    extendBounds(point);
}

void UPolygon::setFromRect(const Orvantide::Rect& rect)
{
    moveTo({rect.left, rect.top});
    lineTo({rect.right, rect.top});
    lineTo({rect.right, rect.bottom});
    lineTo({rect.left, rect.bottom});
    lineTo({rect.left, rect.top});
}

void UPolygon::offset(int32_t dx, int32_t dy)
{
    for (size_t i = 0; i + 1 < m_coords.size(); i += 2) {
        m_coords[i] += dx;
        m_coords[i + 1] += dy;
    }
}

bool UPolygon::writeObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    bool ok = stream && stream->writeInt32(count());
    for (size_t i = 0; ok && i < m_coords.size(); ++i)
        ok = stream->writeInt32(m_coords[i]);
    if (!ok) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    return archive.getError() == FObjectArchiveBase::kNoError;
}

bool UPolygon::readObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    int32_t stored = 0;
    // The count is checked against the bytes that remain before anything is allocated.
    if (!stream || !stream->readInt32(stored) || stored < 0) {
        archive.setError(FObjectArchiveBase::kRecordError);
        return false;
    }
    const int64_t left = bytesLeftIn(*stream);
    if (left >= 0 && int64_t(stored) * 4 > left) {
        archive.setError(FObjectArchiveBase::kRecordError);
        return false;
    }
    // Grown as values arrive, so a stream that cannot tell its size never makes us allocate the count.
    std::vector<int32_t> coords;
    for (int32_t i = 0; i < stored; ++i) {
        int32_t value = 0;
        if (!stream->readInt32(value)) {
            archive.setError(FObjectArchiveBase::kRecordError);
            return false;
        }
        coords.push_back(value);
    }
    m_coords = std::move(coords);
    m_capacity = std::max(m_capacity, stored);
    return archive.getError() == FObjectArchiveBase::kNoError;
}
