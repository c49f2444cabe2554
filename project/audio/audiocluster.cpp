#include "project/audio/audiocluster.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <typeinfo>

#include "files/path/fnpath.h"
#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmclassinfo.h"
#include "project/audio/audiopool.h"
#include "foundation/object/cmcontainer.h"
#include "foundation/stream/fstream.h"
#include "project/audio/audioaccessor.h"
#include "studio/ports/aspeakerarrangement.h"

CM_REGISTER_CLASS(AudioCluster, 0)

void* AudioCluster::operator new(std::size_t size)
{
    return audiopool::allocate<AudioCluster, 256>(size);
}

void AudioCluster::operator delete(void* element, std::size_t size)
{
    audiopool::release<AudioCluster, 256>(element, size);
}
CM_REGISTER_PERSISTENT(AudioCluster)

namespace {

using Segments = AudioCluster::SegmentList;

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

AudioCluster::FileMaker s_fileMaker = nullptr;

// Clusters nest no deeper than this in a sound file; deeper ones are refused, not walked.
constexpr int32_t kMaxNesting = 64;

// The stream reads the cluster, directly or through clusters among its substreams.
bool reaches(AudioStream* stream, const AudioCluster* cluster, int32_t depth)
{
    if (stream == cluster || depth > kMaxNesting)
        return true;
    if (stream == nullptr || !stream->isA(AudioCluster::kClassName))
        return false;
    auto* nested = static_cast<AudioCluster*>(stream);
    for (int32_t i = 0; i < nested->countSubstreams(); ++i)
        if (reaches(nested->getSubstream(i), cluster, depth + 1))
            return true;
    return false;
}

// A name's base and the value of its trailing decimal digits; false without digits. Values beyond
// nine digits saturate, so the next number still fits.
bool splitNumbered(const Orvantide::String& name, Orvantide::String& base, int32_t& number)
{
    const char* text = name.getText();
    int32_t digits = 0;
    const int32_t length = name.length();
    while (digits < length && text[length - 1 - digits] >= '0' && text[length - 1 - digits] <= '9')
        ++digits;
    base = name;
    base.remove(length - digits);
    int64_t value = 0;
    for (int32_t i = length - digits; i < length; ++i)
        value = std::min<int64_t>(value * 10 + (text[i] - '0'), 999999999);
    number = static_cast<int32_t>(value);
    return digits > 0;
}

Orvantide::String baseNameOf(const FPath& path)
{
    Orvantide::String name;
    (void)path.getNameWithoutExtension(name, false);
    return name;
}

} // namespace

AudioCluster::FileMaker AudioCluster::setFileMaker(FileMaker maker)
{
    const FileMaker before = s_fileMaker;
    s_fileMaker = maker;
    return before;
}

AudioCluster::AudioCluster(const FPath& path, bool flag)
{
    if (s_fileMaker == nullptr)
        return;
    auto file = s_fileMaker(path, flag, 0, nullptr);
    if (!file)
        return;
    addSubstream(file.get());
    appendSegment(file.get(), 0, file->getFrameCount());
}

AudioCluster::AudioCluster(AudioStream* stream)
{
    if (stream == nullptr)
        return;
    // Room for fades and a crossfade put in without growing (one pooled block each).
    m_substreams.reserve(audiopool::smallCapacity<Orvantide::IPtr<AudioStream>>());
    m_segments.reserve(audiopool::smallCapacity<Orvantide::IPtr<AClusterSegment>>());
    addSubstream(stream);
    appendSegment(stream, 0, stream->getFrameCount());
}

AudioCluster::AudioCluster(const AudioCluster& other) : AudioStream(other), m_substreams(other.m_substreams)
{
    m_segments.reserve(std::max(other.m_segments.size(), audiopool::smallCapacity<Orvantide::IPtr<AClusterSegment>>()));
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

AClusterSegment* AudioCluster::nextSegmentWithStream(const AClusterSegment* segment) const
{
    auto it =
        std::find_if(m_segments.begin(), m_segments.end(), [&](const auto& s) { return s.get() == segment; });
    if (it == m_segments.end())
        return nullptr;
    for (++it; it != m_segments.end(); ++it)
        if ((*it)->getStream() != nullptr)
            return it->get();
    return nullptr;
}

void AudioCluster::collectSegments(std::vector<AClusterSegment*>& found, int64_t from, int64_t to) const
{
    for (const auto& s : m_segments)
        if (s->getEnd() > from && s->getStart() <= to)
            found.push_back(s.get());
}

void AudioCluster::clear()
{
    m_segments.clear();
    m_substreams.clear();
}

void AudioCluster::assign(const AudioCluster& other)
{
    if (&other == this)
        return;
    clear();
    m_substreams = other.m_substreams;
    for (const auto& s : other.m_segments)
        m_segments.push_back(copyOf(*s));
}

void AudioCluster::makeMainStream(AudioStream* stream)
{
    auto it = std::find_if(m_substreams.begin(), m_substreams.end(),
                           [&](const auto& s) { return s.get() == stream; });
    if (it != m_substreams.end())
        std::rotate(m_substreams.begin(), it, std::next(it));
}

bool AudioCluster::usedBySegment(const AudioStream* stream) const
{
    return std::any_of(m_segments.begin(), m_segments.end(),
                       [&](const auto& s) { return s->getStream() == stream; });
}

void AudioCluster::dropIdleSubstreams()
{
    AudioStream* main = getMainStream();
    std::erase_if(m_substreams, [&](const auto& s) {
        return s.get() != main && s->isA(kAudioFileClass) && !usedBySegment(s.get());
    });
}

AudioStream* AudioCluster::fileStream() const
{
    AudioStream* main = getMainStream();
    return main != nullptr && main->isA(kAudioFileClass) ? main : nullptr;
}

AudioStream* AudioCluster::audioFileStreamAt(int32_t index) const
{
    if (index < 0)
        return nullptr;
    for (const auto& s : m_substreams)
        if (s->isA(kAudioFileClass) && index-- == 0)
            return s.get();
    return nullptr;
}

AudioFile* AudioCluster::audioFileAt(int32_t index) const
{
    AudioStream* file = audioFileStreamAt(index);
    return file ? file->getAudioFile() : nullptr;
}

int32_t AudioCluster::countAudioFiles() const
{
    return static_cast<int32_t>(std::count_if(m_substreams.begin(), m_substreams.end(), [](const auto& s) {
        return cmClassNameEquals(s->getClassName(), kAudioFileClass);
    }));
}

bool AudioCluster::isWholeFile()
{
    if (m_substreams.size() >= 2)
        return false;
    AudioStream* file = fileStream();
    if (m_segments.empty())
        return file == nullptr || file->getFrameCount() == 0;
    const AClusterSegment& first = *m_segments.front();
    if (first.getStream() != file)
        return false;
    return file == nullptr || (first.getOffset() == 0 && first.getLength() == file->getFrameCount());
}

bool AudioCluster::syncLength()
{
    AudioStream* file = fileStream();
    if (file == nullptr || m_segments.empty())
        return false;
    const int64_t frames = file->getFrameCount();
    if (m_segments.front()->getLength() == frames)
        return false;
    m_segments.front()->setLength(frames);
    return true;
}

bool AudioCluster::checkFileLength(int32_t index)
{
    AudioStream* file = audioFileStreamAt(index);
    if (file == nullptr || !file->isAvailable())
        return false;
    const int64_t frames = file->getFrameCount();
    for (auto& s : m_segments) {
        if (s->getStream() != file || s->getOffset() + s->getLength() <= frames)
            continue;
        // One segment follows a file that became shorter; more cannot.
        if (m_segments.size() != 1 || frames - s->getOffset() < 0)
            return false;
        s->setLength(frames - s->getOffset());
    }
    return true;
}

bool AudioCluster::equalRange(const AudioCluster& other, int64_t start, int64_t length,
                              bool sameObjects) const
{
    if (start < 0) {
        length += start;
        start = 0;
    }
    if (length <= 0)
        return true;
    const int64_t end = length > INT64_MAX - start ? INT64_MAX : start + length; // exclusive
    auto a = firstEndingAtOrAfter(m_segments, start);
    auto b = firstEndingAtOrAfter(other.m_segments, start);
    for (;; ++a, ++b) {
        const bool aDone = a == m_segments.end();
        const bool bDone = b == other.m_segments.end();
        if (aDone || bDone)
            return aDone && bDone;
        const AClusterSegment& x = **a;
        const AClusterSegment& y = **b;
        // Both pieces must cover the same frames of the range...
        const int64_t xFrom = std::max(start, x.getStart()), yFrom = std::max(start, y.getStart());
        const int64_t xTo = std::min(end, x.getStart() + x.getLength());
        const int64_t yTo = std::min(end, y.getStart() + y.getLength());
        if (xFrom != yFrom || xTo != yTo)
            return false;
        // ...from the same source, read at the same place.
        AudioStream* xs = x.getStream();
        AudioStream* ys = y.getStream();
        if ((xs == nullptr) != (ys == nullptr))
            return false;
        if (xs != nullptr) {
            if (xs != ys && (sameObjects || !xs->isEqual(ys)))
                return false;
            if (x.getStart() - x.getOffset() != y.getStart() - y.getOffset())
                return false;
        }
        if (xTo >= end)
            return true;
    }
}

bool AudioCluster::isEqual(const CmObject* other) const
{
    if (other == this)
        return true;
    if (other == nullptr || !other->isA(kClassName))
        return false;
    auto* cluster = static_cast<const AudioCluster*>(other);
    auto* self = const_cast<AudioCluster*>(this);
    const int64_t frames = self->getFrameCount();
    return frames == const_cast<AudioCluster*>(cluster)->getFrameCount() &&
           equalRange(*cluster, 0, frames, false);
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
    // Nothing lies beyond the end, so a longer range removes no more.
    length = std::min(length, std::max<int64_t>(0, getFrameCount() - start));
    const AClusterSegment range(nullptr, 0, start, length);
    Segments kept;
    for (const auto& s : m_segments) {
        if (!range.overlaps(*s)) {
            kept.push_back(s);
        } else if (range.enclosedBy(*s)) {
            kept.push_back(range.headOf(*s));
            kept.push_back(range.tailOf(*s));
        } else if (range.contains(*s)) {
            continue;
        } else if (range.containsStartOf(*s)) {
            range.trimHeadOf(*s);
            kept.push_back(s);
        } else {
            range.trimTailOf(*s);
            kept.push_back(s);
        }
    }
    for (auto& s : kept)
        if (s->getStart() > range.getEnd())
            s->setStart(s->getStart() - length);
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
            Orvantide::IPtr<AClusterSegment>::adopt(new AClusterSegment(nullptr, 0, start, length)));
    } else if (source->isA(kClassName)) {
        auto* cluster = static_cast<AudioCluster*>(source);
        int64_t placed = 0;
        for (const auto& s : cluster->m_segments) {
            if (placed >= length)
                break;
            const int64_t n = std::min(length - placed, s->getLength());
            material.push_back(Orvantide::IPtr<AClusterSegment>::adopt(
                new AClusterSegment(s->getStream(), s->getOffset(), start + placed, n)));
            addSubstream(s->getStream());
            placed += n;
        }
    } else {
        material.push_back(
            Orvantide::IPtr<AClusterSegment>::adopt(new AClusterSegment(source, 0, start, length)));
        addSubstream(source);
    }
    const int64_t total = getFrameCount();
    Segments result;
    if (start >= total) {
        result = m_segments;
        if (start > total)
            result.push_back(Orvantide::IPtr<AClusterSegment>::adopt(
                new AClusterSegment(nullptr, 0, total, start - total)));
        result.insert(result.end(), material.begin(), material.end());
    } else {
        // A point of no length at start: its head and tail of a segment are the two halves of the split.
        const AClusterSegment point(nullptr, 0, start, 0);
        bool placed = false;
        for (const auto& s : m_segments) {
            if (placed) {
                s->setStart(s->getStart() + length);
                result.push_back(s);
            } else if (start == 0) {
                result.insert(result.end(), material.begin(), material.end());
                s->setStart(s->getStart() + length);
                result.push_back(s);
                placed = true;
            } else if (s->getStart() < start && point.startsInside(*s)) {
                result.push_back(point.headOf(*s));
                result.insert(result.end(), material.begin(), material.end());
                auto tail = point.tailOf(*s);
                tail->setStart(tail->getStart() + length);
                result.push_back(tail);
                placed = true;
            } else {
                result.push_back(s);
                if (point.precededBy(*s)) {
                    result.insert(result.end(), material.begin(), material.end());
                    placed = true;
                }
            }
        }
        if (!placed)
            return false;
    }
    m_segments = std::move(result);
    normalize();
    return true;
}

bool AudioCluster::replaceRange(int64_t start, int64_t length, AudioStream* source)
{
    // What the insertion would refuse is refused before anything is removed.
    if (start < 0 || length < 0 || (source != nullptr && source->getFrameCount() < length))
        return false;
    if (splitInPlace(start, length, source))
        return true;
    return removeRange(start, length) && insertAt(start, length, source);
}

bool AudioCluster::splitInPlace(int64_t start, int64_t length, AudioStream* source)
{
    // The common case of fades and crossfades: a stream that is not yet a substream replaces a range
    // lying inside one segment. Nothing can merge with its neighbours then, so the segment is split
    // where it lies; the general path would give the same segments through several copies.
    // The class is final: an exact type test, cheaper than a cast, finds the clusters.
    if (source == nullptr || start < 0 || length <= 0 || typeid(*source) == typeid(AudioCluster) ||
        source->getFrameCount() < length)
        return false;
    for (const auto& s : m_substreams)
        if (s.get() == source)
            return false;
    auto it = firstEndingAtOrAfter(m_segments, start);
    if (it == m_segments.end())
        return false;
    AClusterSegment& s = **it;
    const int64_t end = s.getStart() + s.getLength();
    if (s.getStart() > start || end < start + length || start > INT64_MAX - length)
        return false;
    const int64_t head = start - s.getStart();
    const int64_t tail = end - (start + length);
    auto middle = Orvantide::IPtr<AClusterSegment>::adopt(new AClusterSegment(source, 0, start, length));
    Orvantide::IPtr<AClusterSegment> rest;
    if (tail > 0)
        rest = Orvantide::IPtr<AClusterSegment>::adopt(new AClusterSegment(
            s.getStream(), s.getStream() ? s.getOffset() + head + length : 0, start + length, tail));
    addSubstream(source);
    if (head > 0) {
        s.setLength(head);
        ++it;
    } else {
        it = m_segments.erase(it);
    }
    it = m_segments.insert(it, std::move(middle));
    if (rest)
        (void)m_segments.insert(it + 1, std::move(rest));
    return true;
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
    AudioStream* file = fileStream();
    return file ? file->isReadOnly() : false;
}

AudioFile* AudioCluster::getAudioFile()
{
    AudioStream* file = fileStream();
    return file ? file->getAudioFile() : nullptr;
}

bool AudioCluster::refreshAvailability()
{
    bool all = true;
    for (const auto& s : m_substreams)
        if (s->isA(kAudioFileClass) && !s->refreshAvailability())
            all = false;
    return all;
}

bool AudioCluster::relocate(CmObject* source)
{
    AudioStream* file = fileStream();
    if (file == nullptr)
        return true;
    const bool whole = isWholeFile();
    const bool wasMissing = !file->isAvailable();
    (void)file->relocate(source);
    if (whole && wasMissing && file->isAvailable() && !m_segments.empty())
        m_segments.front()->setLength(file->getFrameCount());
    return true;
}

void AudioCluster::setLocked(bool locked)
{
    if (AudioStream* file = fileStream())
        file->setLocked(locked);
}

bool AudioCluster::isLocked()
{
    AudioStream* file = fileStream();
    return file ? file->isLocked() : false;
}

namespace {

// The binary form of a list: the ownership mode a list of the kind records, the count, then each
// element through the archive.
constexpr uint16_t kSubstreamListMode = CmContainer::kCounted;
constexpr uint16_t kSegmentListMode = CmContainer::kOwned;

template <class T, class A>
bool writeList(FObjectArchiveBase& archive, uint16_t mode, const std::vector<Orvantide::IPtr<T>, A>& items)
{
    FStream* out = archive.getStream();
    if (out == nullptr || !out->writeUInt16(mode) || !out->writeInt32(static_cast<int32_t>(items.size())))
        return false;
    for (const auto& item : items)
        if (!archive.writeObject(item.get()))
            return false;
    return true;
}

template <class T, class A>
bool readList(FObjectArchiveBase& archive, const char* className, std::vector<Orvantide::IPtr<T>, A>& items)
{
    FStream* in = archive.getStream();
    uint16_t mode = 0;
    int32_t count = 0;
    if (in == nullptr || !in->readUInt16(mode) || !in->readInt32(count))
        return false;
    // Every element takes at least one byte of input.
    if (mode > CmContainer::kCounted || count < 0 || count > archive.getBytesLeft())
        return false;
    for (int32_t i = 0; i < count; ++i) {
        auto object = archive.readObject(className);
        if (!object || archive.getError() != FObjectArchiveBase::kNoError)
            return false;
        items.push_back(Orvantide::IPtr<T>::share(static_cast<T*>(object.get())));
    }
    return true;
}

} // namespace

bool AudioCluster::adoptRead(StreamList& substreams, Segments& segments)
{
    for (const auto& stream : substreams)
        if (reaches(stream.get(), this, 0))
            return false;
    Segments copies;
    int64_t lastStart = 0, lastEnd = -1;
    for (const auto& s : segments) {
        // The reads find segments by their ends, which must come in order.
        if (!s->isPlausible() || s->getStart() < lastStart || s->getEnd() < lastEnd)
            return false;
        AudioStream* stream = s->getStream();
        if (stream != nullptr && std::none_of(substreams.begin(), substreams.end(),
                                              [&](const auto& x) { return x.get() == stream; }))
            return false;
        lastStart = s->getStart();
        lastEnd = s->getEnd();
        // Copies: a file may name one segment object twice.
        copies.push_back(copyOf(*s));
    }
    m_substreams = std::move(substreams);
    m_segments = std::move(copies);
    return true;
}

bool AudioCluster::writeObject(FObjectArchiveBase& archive)
{
    AudioStream* file = fileStream();
    const bool ok = archive.writeObject(file ? file->getSourceObject() : nullptr) &&
                    writeList(archive, kSubstreamListMode, m_substreams) &&
                    writeList(archive, kSegmentListMode, m_segments);
    if (!ok)
        archive.setError(FObjectArchiveBase::kStreamError);
    return archive.getError() == FObjectArchiveBase::kNoError;
}

bool AudioCluster::readObject(FObjectArchiveBase& archive)
{
    // The path of the file as it was; the archive holds it until it ends, the file keeps its own.
    auto path = archive.readObject("FPath");
    if (path && archive.retainObject(path.get()))
        (void)path.take();
    if (archive.getError() != FObjectArchiveBase::kNoError)
        return false;
    StreamList substreams;
    Segments segments;
    if (!readList(archive, AudioStream::kClassName, substreams) ||
        !readList(archive, AClusterSegment::kClassName, segments) || !adoptRead(substreams, segments)) {
        archive.setError(FObjectArchiveBase::kRecordError);
        return false;
    }
    return archive.getError() == FObjectArchiveBase::kNoError;
}

bool AudioCluster::storeAttributes(FAttributes& attributes)
{
    for (const auto& s : m_substreams)
        (void)attributes.addPlainListObject("Substreams", s.get());
    for (const auto& s : m_segments)
        (void)attributes.addPlainListObject("Segments", s.get());
    return true;
}

bool AudioCluster::restoreAttributes(FAttributes& attributes)
{
    StreamList substreams;
    Segments segments;
    for (int32_t i = 0, n = attributes.getListCount("Substreams"); i < n; ++i) {
        auto object = attributes.getNextListObject("Substreams", AudioStream::kClassName);
        if (!object)
            return false;
        substreams.push_back(Orvantide::IPtr<AudioStream>::share(static_cast<AudioStream*>(object.get())));
    }
    for (int32_t i = 0, n = attributes.getListCount("Segments"); i < n; ++i) {
        auto object = attributes.getNextListObject("Segments", AClusterSegment::kClassName);
        if (!object)
            return false;
        segments.push_back(
            Orvantide::IPtr<AClusterSegment>::share(static_cast<AClusterSegment*>(object.get())));
    }
    return adoptRead(substreams, segments);
}

Orvantide::IPtr<FPath> AudioCluster::siblingPath(const FPath* folder) const
{
    AudioStream* main = getMainStream();
    auto* mainPath = main ? castTo<FPath>(main->getSourceObject()) : nullptr;
    if (mainPath == nullptr || (folder != nullptr && !folder->isFolder()))
        return {};
    Orvantide::IPtr<FPath> path;
    if (folder != nullptr)
        path =
            Orvantide::IPtr<FPath>::adopt(new FNPath(mainPath->getName().getText(), *folder, FPath::kFile));
    else
        path = Orvantide::IPtr<FPath>::adopt(static_cast<FPath*>(mainPath->clone()));

    Orvantide::String base;
    int32_t number = 0;
    number = splitNumbered(baseNameOf(*mainPath), base, number) ? number + 1 : 1;
    for (const auto& s : m_substreams) {
        auto* filePath = s->isA(kAudioFileClass) ? castTo<FPath>(s->getSourceObject()) : nullptr;
        if (filePath == nullptr || (folder != nullptr && filePath->folderText() != path->folderText()))
            continue;
        Orvantide::String otherBase;
        int32_t digits = 0;
        if (splitNumbered(baseNameOf(*filePath), otherBase, digits) && otherBase == base)
            number = std::max(number, digits + 1);
    }
    Orvantide::String name = base;
    Orvantide::String digits;
    digits.printf("%d", number);
    name.appendString(digits);
    // The main file's own extension, unless its type names one (which replaces it).
    Orvantide::String extension;
    if (mainPath->getExtension(extension)) {
        name.appendChars('.');
        name.appendString(extension);
    }
    path->setName(name.getText());
    path->setFileType(mainPath->fileTypeRecord());
    path->appendTypeExtension(true);
    if (path->isA(FNPath::kClassName) && !path->makeUniqueName())
        return {};
    return path;
}

Orvantide::IPtr<AudioCluster> AudioCluster::createSiblingCluster(const FPath* folder, bool flag) const
{
    if (s_fileMaker == nullptr)
        return {};
    auto path = siblingPath(folder);
    if (!path)
        return {};
    auto file = s_fileMaker(*path, false, flag ? kSiblingReaderFlag : 0, getMainStream());
    if (!file)
        return {};
    auto sibling = Orvantide::IPtr<AudioCluster>::adopt(new AudioCluster(file.get()));
    sibling->getSegment(0)->setLength(0);
    return sibling;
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

AudioCluster::SegmentList& AudioClusterAccessStream::walked()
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
        int64_t rel = m_position + done - s.getStart();
        if (rel < 0) {
            // A gap, which only a stored cluster can bring, reads as silence.
            const int64_t gap = std::min<int64_t>(frames - done, -rel);
            std::memset(out + done * frameSize, silence, size_t(gap * frameSize));
            done += gap;
            rel = 0;
            if (done >= frames)
                break;
        }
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
