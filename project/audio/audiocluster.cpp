#include "project/audio/audiocluster.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "foundation/object/cmclassinfo.h"
#include "project/audio/audioaccessor.h"
#include "studio/ports/aspeakerarrangement.h"

CM_REGISTER_CLASS(AudioCluster, 0)

namespace {

using Segments = std::vector<Orvantide::IPtr<AClusterSegment>>;

Orvantide::IPtr<AClusterSegment> copyOf(const AClusterSegment& segment)
{
    return Orvantide::IPtr<AClusterSegment>::adopt(new AClusterSegment(segment));
}

// The first segment that ends at or after the position: segments lie in timeline order.
Segments::const_iterator firstEndingAtOrAfter(const Segments& segments, int64_t position)
{
    return std::lower_bound(segments.begin(), segments.end(), position,
                            [](const auto& s, int64_t p) { return s->getEnd() < p; });
}

} // namespace

AudioCluster::AudioCluster(AudioStream* stream)
{
    if (stream == nullptr)
        return;
    addSubstream(stream);
    appendSegment(stream, 0, stream->getFrameCount());
}

AudioCluster::AudioCluster(const AudioCluster& other) : AudioStream(other), m_substreams(other.m_substreams)
{
    for (const auto& s : other.m_segments)
        m_segments.push_back(copyOf(*s));
}

AudioStream* AudioCluster::getSubstream(int32_t index) const
{
    return index >= 0 && index < countSubstreams() ? m_substreams[size_t(index)].get() : nullptr;
}

void AudioCluster::addSubstream(AudioStream* stream)
{
    if (stream == nullptr)
        return;
    for (const auto& s : m_substreams)
        if (s.get() == stream)
            return;
    m_substreams.push_back(Orvantide::IPtr<AudioStream>::share(stream));
}

void AudioCluster::appendSegment(AudioStream* stream, int64_t offset, int64_t length)
{
    const int64_t start =
        m_segments.empty() ? 0 : m_segments.back()->getStart() + m_segments.back()->getLength();
    addSubstream(stream);
    m_segments.push_back(
        Orvantide::IPtr<AClusterSegment>::adopt(new AClusterSegment(stream, offset, start, length)));
}

AClusterSegment* AudioCluster::getSegment(int32_t index) const
{
    return index >= 0 && index < countSegments() ? m_segments[size_t(index)].get() : nullptr;
}

AClusterSegment* AudioCluster::segmentAt(int64_t position) const
{
    for (const auto& s : m_segments)
        if (s->getStream() != nullptr && (position <= 0 || s->getEnd() >= position))
            return s.get();
    return nullptr;
}

void AudioCluster::clear()
{
    m_segments.clear();
    m_substreams.clear();
}

void AudioCluster::renumber()
{
    int64_t start = 0;
    for (auto& s : m_segments) {
        s->setStart(start);
        start += s->getLength();
    }
}

void AudioCluster::normalize()
{
    Segments kept;
    for (auto& s : m_segments) {
        if (s->getLength() <= 0)
            continue;
        if (!kept.empty()) {
            AClusterSegment& before = *kept.back();
            const bool continues =
                before.getStream() == s->getStream() &&
                (s->getStream() == nullptr || before.getOffset() + before.getLength() == s->getOffset());
            if (continues) {
                before.setLength(before.getLength() + s->getLength());
                continue;
            }
        }
        kept.push_back(s);
    }
    // A cluster whose content is gone keeps one empty silence segment.
    if (kept.empty())
        kept.push_back(Orvantide::IPtr<AClusterSegment>::adopt(new AClusterSegment(nullptr, 0, 0, 0)));
    m_segments = std::move(kept);
    renumber();
}

Orvantide::IPtr<AudioCluster> AudioCluster::extractRange(int64_t start, int64_t length) const
{
    if (length <= 0)
        return {};
    auto result = Orvantide::IPtr<AudioCluster>::adopt(new AudioCluster);
    result->addSubstream(getMainStream());
    int64_t from = start;
    int64_t wanted = length;
    if (from < 0) {
        const int64_t lead = std::min(-from, wanted);
        result->appendSegment(nullptr, 0, lead);
        wanted -= lead;
        from = 0;
    }
    for (auto it = firstEndingAtOrAfter(m_segments, from); it != m_segments.end() && wanted > 0; ++it) {
        const AClusterSegment& s = **it;
        const int64_t into = std::max<int64_t>(0, from - s.getStart());
        const int64_t n = std::min(wanted, s.getLength() - into);
        if (n <= 0)
            continue;
        result->appendSegment(s.getStream(), s.getStream() ? s.getOffset() + into : 0, n);
        wanted -= n;
        from += n;
    }
    if (result->countSegments() == 0)
        return {};
    return result;
}

bool AudioCluster::removeRange(int64_t start, int64_t length)
{
    if (start < 0 || length < 0)
        return false;
    const int64_t end = start + length;
    Segments kept;
    for (const auto& s : m_segments) {
        const int64_t first = s->getStart();
        const int64_t last = first + s->getLength();
        if (first < start) // the head before the range
            kept.push_back(Orvantide::IPtr<AClusterSegment>::adopt(new AClusterSegment(
                s->getStream(), s->getOffset(), 0, std::min(s->getLength(), start - first))));
        if (last > end) { // the tail after it
            const int64_t skip = std::max<int64_t>(0, end - first);
            kept.push_back(Orvantide::IPtr<AClusterSegment>::adopt(new AClusterSegment(
                s->getStream(), s->getStream() ? s->getOffset() + skip : 0, 0, s->getLength() - skip)));
        }
    }
    m_segments = std::move(kept);
    normalize();
    return true;
}

bool AudioCluster::insertAt(int64_t start, int64_t length, AudioStream* source)
{
    if (start < 0 || length < 0 || (source != nullptr && source->getFrameCount() < length))
        return false;
    Segments material;
    if (source == nullptr) {
        material.push_back(
            Orvantide::IPtr<AClusterSegment>::adopt(new AClusterSegment(nullptr, 0, 0, length)));
    } else if (source->isA(kClassName)) {
        auto* cluster = static_cast<AudioCluster*>(source);
        int64_t wanted = length;
        for (const auto& s : cluster->m_segments) {
            if (wanted <= 0)
                break;
            const int64_t n = std::min(wanted, s->getLength());
            material.push_back(Orvantide::IPtr<AClusterSegment>::adopt(
                new AClusterSegment(s->getStream(), s->getOffset(), 0, n)));
            addSubstream(s->getStream());
            wanted -= n;
        }
    } else {
        material.push_back(
            Orvantide::IPtr<AClusterSegment>::adopt(new AClusterSegment(source, 0, 0, length)));
        addSubstream(source);
    }
    const int64_t total = getFrameCount();
    Segments result;
    if (start > total) {
        result = m_segments;
        result.push_back(
            Orvantide::IPtr<AClusterSegment>::adopt(new AClusterSegment(nullptr, 0, 0, start - total)));
        result.insert(result.end(), material.begin(), material.end());
    } else {
        bool placed = false;
        for (const auto& s : m_segments) {
            const int64_t first = s->getStart();
            if (!placed && start <= first) {
                result.insert(result.end(), material.begin(), material.end());
                placed = true;
            }
            if (!placed && start < first + s->getLength()) {
                // Split where the new material goes in: head, material, tail.
                const int64_t head = start - first;
                result.push_back(Orvantide::IPtr<AClusterSegment>::adopt(
                    new AClusterSegment(s->getStream(), s->getOffset(), 0, head)));
                result.insert(result.end(), material.begin(), material.end());
                result.push_back(Orvantide::IPtr<AClusterSegment>::adopt(new AClusterSegment(
                    s->getStream(), s->getStream() ? s->getOffset() + head : 0, 0, s->getLength() - head)));
                placed = true;
                continue;
            }
            result.push_back(s);
        }
        if (!placed)
            result.insert(result.end(), material.begin(), material.end());
    }
    m_segments = std::move(result);
    normalize();
    return true;
}

bool AudioCluster::replaceRange(int64_t start, int64_t length, AudioStream* source)
{
    return removeRange(start, length) && insertAt(start, length, source);
}

Orvantide::IPtr<AudioCluster> AudioCluster::cutToSilence(int64_t start, int64_t length)
{
    auto cut = extractRange(start, length);
    if (!cut || !replaceRange(start, length, nullptr))
        return {};
    return cut;
}

// The format is the main stream's; a cluster without one answers the base's empty defaults.
int32_t AudioCluster::getFrameFormat()
{
    return getMainStream() ? getMainStream()->getFrameFormat() : AudioStream::getFrameFormat();
}
int32_t AudioCluster::getFrameSize()
{
    return getMainStream() ? getMainStream()->getFrameSize() : AudioStream::getFrameSize();
}
int32_t AudioCluster::getByteOrder()
{
    return getMainStream() ? getMainStream()->getByteOrder() : AudioStream::getByteOrder();
}
int32_t AudioCluster::getChannelCount()
{
    return getMainStream() ? getMainStream()->getChannelCount() : AudioStream::getChannelCount();
}
double AudioCluster::getSampleRate()
{
    return getMainStream() ? getMainStream()->getSampleRate() : AudioStream::getSampleRate();
}
int32_t AudioCluster::getSampleFormat()
{
    return getMainStream() ? getMainStream()->getSampleFormat() : AudioStream::getSampleFormat();
}
int32_t AudioCluster::getSampleSize()
{
    return getMainStream() ? getMainStream()->getSampleSize() : AudioStream::getSampleSize();
}

bool AudioCluster::getSpeakerArrangement(ASpeakerArrangement& arrangement)
{
    return getMainStream() ? getMainStream()->getSpeakerArrangement(arrangement)
                           : AudioStream::getSpeakerArrangement(arrangement);
}

int64_t AudioCluster::getFrameCount()
{
    int64_t total = 0;
    for (const auto& s : m_segments)
        total += s->getLength();
    return total;
}

CmObject* AudioCluster::getSourceObject()
{
    return getMainStream() ? getMainStream()->getSourceObject() : nullptr;
}

bool AudioCluster::isAvailable()
{
    for (const auto& stream : m_substreams) {
        if (stream->isAvailable())
            continue;
        const bool used = std::any_of(m_segments.begin(), m_segments.end(),
                                      [&](const auto& s) { return s->getStream() == stream.get(); });
        if (m_substreams.size() == 1 || used)
            return false;
    }
    for (const auto& s : m_segments) {
        AudioStream* stream = s->getStream();
        if (stream == nullptr)
            continue;
        const int64_t frames = stream->getFrameCount();
        if (s->getOffset() + s->getLength() <= frames)
            continue;
        // A single segment follows a file that became shorter; more segments cannot.
        if (m_segments.size() != 1 || frames - s->getOffset() < 0)
            return false;
        s->setLength(frames - s->getOffset());
    }
    return true;
}

bool AudioCluster::isReadOnly()
{
    if (m_segments.size() > 1)
        return true;
    return getMainStream() ? getMainStream()->isReadOnly() : false;
}

AudioAccessStream* AudioCluster::openAccess(int32_t mode)
{
    auto handle = std::make_unique<AudioClusterAccessStream>(this, (mode & kWrite) != 0);
    if (!handle->open(mode))
        return nullptr;
    return handle.release();
}

AudioAccessStream* AudioCluster::createAccess(int32_t mode)
{
    if (m_substreams.size() >= 2 || getMainStream() == nullptr)
        return nullptr;
    AudioAccessStream* main = getMainStream()->createAccess(mode);
    if (main == nullptr)
        return nullptr;
    auto handle = std::make_unique<AudioClusterAccessStream>(this, true);
    handle->adoptMainHandle(main);
    return handle.release();
}

AudioClusterAccessStream::AudioClusterAccessStream(AudioCluster* cluster, bool live)
    : AudioAccessStream(cluster), m_cluster(cluster), m_live(live)
{
    if (!live)
        for (const auto& s : cluster->segments())
            m_copy.push_back(copyOf(*s));
}

AudioClusterAccessStream::~AudioClusterAccessStream()
{
    (void)close();
}

bool AudioClusterAccessStream::open(int32_t mode)
{
    for (int32_t i = 0; i < m_cluster->countSubstreams(); ++i) {
        AudioStream* stream = m_cluster->getSubstream(i);
        auto accessor = Orvantide::IPtr<AudioAccessor>::adopt(new AudioAccessor(stream, mode, true));
        if (!accessor->isOpen()) {
            const bool used = std::any_of(walked().begin(), walked().end(),
                                          [&](const auto& s) { return s->getStream() == stream; });
            if (used) {
                m_accessors.clear();
                return false;
            }
            continue;
        }
        accessor->setFormatFromStream(static_cast<Orvantide::IAudioStream*>(m_cluster), true);
        m_accessors.push_back(accessor);
    }
    return !m_accessors.empty();
}

void AudioClusterAccessStream::adoptMainHandle(AudioAccessStream* handle)
{
    m_accessors.push_back(Orvantide::IPtr<AudioAccessor>::adopt(new AudioAccessor(handle, true, true)));
}

std::vector<Orvantide::IPtr<AClusterSegment>>& AudioClusterAccessStream::walked()
{
    return m_live ? m_cluster->segments() : m_copy;
}

AudioAccessor* AudioClusterAccessStream::accessorFor(const AudioStream* stream) const
{
    for (const auto& a : m_accessors)
        if (a->getStream() == stream)
            return a.get();
    return nullptr;
}

int32_t AudioClusterAccessStream::read(int32_t frames, void* buffer)
{
    if (frames < 0 || (frames > 0 && buffer == nullptr))
        return kError;
    const int32_t frameSize = m_cluster->getFrameSize();
    if (frameSize < 1)
        return kError;
    const uint8_t silence =
        (m_cluster->getSampleFormat() == 0 && m_cluster->getSampleSize() == 8) ? 0x80 : 0x00;
    auto* out = static_cast<uint8_t*>(buffer);
    int64_t done = 0;
    if (m_position < 0) {
        const int64_t lead = std::min<int64_t>(frames, -m_position);
        std::memset(out, silence, size_t(lead * frameSize));
        done = lead;
        if (m_position + lead < 0) {
            m_position += lead;
            return int32_t(lead);
        }
    }
    auto& segments = walked();
    bool shortened = false;
    for (auto it = firstEndingAtOrAfter(segments, m_position + done); it != segments.end() && done < frames;
         ++it) {
        AClusterSegment& s = **it;
        const int64_t rel = m_position + done - s.getStart();
        const int64_t n = std::min<int64_t>(frames - done, s.getLength() - rel);
        if (n <= 0)
            continue;
        uint8_t* at = out + done * frameSize;
        if (s.getStream() == nullptr) {
            std::memset(at, silence, size_t(n * frameSize));
            done += n;
            continue;
        }
        AudioAccessor* accessor = accessorFor(s.getStream());
        if (accessor == nullptr)
            return -1;
        accessor->setPosition(s.getOffset() + rel);
        const int32_t got = accessor->read(int32_t(n), at);
        if (got == kSourceLate)
            return got;
        const bool last = std::next(it) == segments.end();
        if (got < 0 || (got < n && !last))
            return -1;
        if (got < n) {
            // The source became shorter: this handle's last segment ends where the data do.
            s.setLength(accessor->getPosition() - s.getOffset());
            done += got;
            shortened = true;
            break;
        }
        done += n;
    }
    if (done < frames && !shortened) {
        std::memset(out + done * frameSize, silence, size_t((frames - done) * frameSize));
        done = frames;
    }
    m_position += done;
    return int32_t(done);
}

int32_t AudioClusterAccessStream::write(int32_t frames, const void* buffer)
{
    auto& segments = m_cluster->segments();
    if (segments.empty() || frames < 0)
        return -1;
    AudioAccessor* first = m_accessors.empty() ? nullptr : m_accessors.front().get();
    const bool data = buffer != nullptr;
    if (data && first == nullptr)
        return -1;
    if ((segments.back()->getStream() != nullptr) != data) {
        if (segments.back()->getLength() == 0)
            segments.pop_back();
        AudioStream* stream = data ? first->getStream() : nullptr;
        const int64_t offset = data ? first->getPosition() : 0;
        segments.push_back(
            Orvantide::IPtr<AClusterSegment>::adopt(new AClusterSegment(stream, offset, m_position, 0)));
    }
    AClusterSegment& last = *segments.back();
    int32_t result = frames;
    if (data) {
        const int64_t target = m_position + last.getOffset() - last.getStart();
        if (first->setPosition(target) != target)
            return -1;
        result = first->write(frames, buffer, false);
    }
    if (result <= 0)
        return result;
    m_position += result;
    last.setLength(std::max(last.getLength(), m_position - last.getStart()));
    return result;
}

int64_t AudioClusterAccessStream::seek(int64_t frame)
{
    // A live handle of a cluster in pieces stays where the recording is.
    if (m_live && m_cluster->countSegments() > 1)
        return m_position;
    m_position = frame;
    return frame;
}

bool AudioClusterAccessStream::close()
{
    m_accessors.clear();
    return true;
}
