#include "project/audiofiles/paudioimage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "foundation/message/fdependencies.h"
#include "foundation/message/fmessage.h"
#include "foundation/message/fmessenger.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cminterfaces.h"
#include "project/audio/audioaccessor.h"
#include "project/audiofiles/paudioimageworker.h"
#include "project/audiofiles/audioimage.h"
#include "studio/devices/audiostream.h"
#include "transport/time/ttimedomain.h"
#include "transport/time/twarpcontext.h"

CM_REGISTER_CLASS(PAudioImage, 0)

const Orvantide::TUID Orvantide::IAudioImage::iid = {0x80, 0x8A, 0x23, 0x5C, 0xE6, 0xF9, 0xF1, 0x47,
                                                     0xAA, 0xB9, 0x91, 0xE7, 0xAA, 0xB4, 0x3C, 0xF4};

namespace {

constexpr const char* kThreadWorkMessage = "ThreadWork";
constexpr int32_t kDirectFirstBlockMax = 32768;
// Far inside int64 and exact in a double, so frame arithmetic never overflows.
constexpr double kFrameLimit = 4.0e15;

bool framesPerColumnValid(double p)
{
    return std::isfinite(p) && p > 0.0;
}

// The entry nearest to x, kept inside a range that needs no overflow care.
int64_t nearestEntry(double x)
{
    return static_cast<int64_t>(std::floor(std::clamp(x, -kFrameLimit, kFrameLimit) + 0.5));
}

int64_t floorFrame(double x)
{
    return static_cast<int64_t>(std::floor(std::clamp(x, -kFrameLimit, kFrameLimit)));
}

// The levels of interleaved frames into pairs that start at 0. Mono and stereo keep their maxima in
// locals, which the compiler keeps in registers.
void scanColumnLevels(const float* frames, int64_t count, size_t channels, float* pairs)
{
    const float* end = frames + static_cast<size_t>(std::max<int64_t>(count, 0)) * channels;
    if (channels == 2) {
        float p0 = 0.0f, n0 = 0.0f, p1 = 0.0f, n1 = 0.0f;
        for (const float* f = frames; f < end; f += 2) {
            p0 = std::max(p0, f[0]);
            n0 = std::max(n0, -f[0]);
            p1 = std::max(p1, f[1]);
            n1 = std::max(n1, -f[1]);
        }
        pairs[0] = p0;
        pairs[1] = n0;
        pairs[2] = p1;
        pairs[3] = n1;
        return;
    }
    if (channels == 1) {
        float p = 0.0f, n = 0.0f;
        for (const float* f = frames; f < end; ++f) {
            p = std::max(p, *f);
            n = std::max(n, -*f);
        }
        pairs[0] = p;
        pairs[1] = n;
        return;
    }
    for (const float* f = frames; f < end; f += channels)
        for (size_t ch = 0; ch < channels; ++ch) {
            pairs[ch * 2] = std::max(pairs[ch * 2], f[ch]);
            pairs[ch * 2 + 1] = std::max(pairs[ch * 2 + 1], -f[ch]);
        }
}

} // namespace

PAudioImage::PAudioImage(AudioStream* source)
{
    if (source)
        m_data = Orvantide::IPtr<AudioImage>::adopt(new AudioImage(source, nullptr, false));
}

PAudioImage::PAudioImage(AudioImage* data) : m_data(Orvantide::IPtr<AudioImage>::share(data)) {}

PAudioImage::PAudioImage(AudioStream* source, const PAudioImage& other, int64_t startFrame, int64_t frames)
{
    if (source && other.m_data && !(other.m_flags.load(std::memory_order_acquire) & kBuilding))
        m_data = Orvantide::IPtr<AudioImage>::adopt(new AudioImage(source, *other.m_data, startFrame, frames));
}

PAudioImage::PAudioImage(const PAudioImage& other) : CmObject(other), Orvantide::IAudioImage(other), m_data(other.m_data)
{
}

PAudioImage::~PAudioImage()
{
    if (FMessenger* messenger = FMessenger::instance())
        messenger->removeObject(this);
    if (FDependencies* dependencies = FDependencies::instance()) {
        (void)dependencies->removeDependent(this, nullptr);
        dependencies->dropDeferredChanges(this);
    }
}

Orvantide::tresult PAudioImage::queryInterface(const Orvantide::TUID iid, void** obj)
{
    if (Orvantide::offerInterface(iid, obj, static_cast<CmObject*>(this),
                                  {{Orvantide::IAudioImage::iid, static_cast<Orvantide::IAudioImage*>(this)}}))
        return Orvantide::kResultOk;
    return CmObject::queryInterface(iid, obj);
}

AudioStream* PAudioImage::getSource() const
{
    return m_data ? m_data->getStream() : nullptr;
}

Orvantide::IAudioStream* PAudioImage::getStream()
{
    AudioStream* source = getSource();
    return source ? static_cast<Orvantide::IAudioStream*>(source) : nullptr;
}

int32_t PAudioImage::getChannelCount() const
{
    AudioStream* source = getSource();
    return source ? std::max<int32_t>(0, source->getChannelCount()) : 0;
}

void PAudioImage::setFlag(uint16_t flag, bool on)
{
    if (on)
        m_flags.fetch_or(flag, std::memory_order_acq_rel);
    else
        m_flags.fetch_and(static_cast<uint16_t>(~flag), std::memory_order_acq_rel);
}

bool PAudioImage::needsBuild() const
{
    return m_data && m_data->isIncomplete();
}

bool PAudioImage::isUnavailable() const
{
    AudioStream* source = getSource();
    return !source || !source->isAvailable() || getChannelCount() <= 0;
}

bool PAudioImage::isReady()
{
    return m_data && !isBuilding() && !needsBuild() && !isUnavailable();
}

bool PAudioImage::requestBuild()
{
    if (!m_data || isBuilding() || isUnavailable())
        return false;
    if (!needsBuild())
        return true;
    if (hasBuildFailed())
        return false;
    if (m_data->getPeakPath() && m_data->loadPeakFile() && !needsBuild())
        return true;
    setFlag(kBuilding, true);
    postWork(Work::kEnsure);
    return false;
}

bool PAudioImage::getLevels(int32_t firstColumn, int32_t columns, double framesPerColumn, bool exact, float* out)
{
    return getLevels(out, firstColumn, columns, framesPerColumn, nullptr, !exact);
}

void PAudioImage::prepareWarp(TWarpContext* warp) const
{
    AudioStream* source = getSource();
    if (!warp || !source || warp->getDomain().getFormat() == TTimeDomain::kSamples)
        return;
    double rate = source->getSampleRate();
    if (!(rate > 0.0) || !std::isfinite(rate))
        rate = 44100.0;
    warp->setDomain(TTimeDomain(TTimeDomain::kSamples, rate));
}

bool PAudioImage::getLevels(float* out, int32_t firstColumn, int32_t columns, double framesPerColumn,
                            TWarpContext* warp, bool fast)
{
    if (!out || columns <= 0 || !framesPerColumnValid(framesPerColumn) || !m_data)
        return false;
    if (framesPerColumn < 1.0 && !fast)
        return false;
    prepareWarp(warp);
    AudioStream* source = getSource();
    if (source && source->isLocked()) {
        if (!m_levelCache)
            return false;
        const PAudioLevelCache& cache = *m_levelCache;
        return readLevels(cache.peaks.data(), cache.entries, cache.channels, cache.framesPerPeak, out, firstColumn,
                          columns, framesPerColumn, warp, fast);
    }
    if (m_levelCache) {
        const PAudioLevelCache& cache = *m_levelCache;
        return readLevels(cache.peaks.data(), cache.entries, cache.channels, cache.framesPerPeak, out, firstColumn,
                          columns, framesPerColumn, warp, fast);
    }
    if (!requestBuild())
        return false;
    const int32_t perPeak = m_data->getFramesPerPeak();
    if (!fast && framesPerColumn < perPeak)
        return computeLevelsFromAudio(out, firstColumn, columns, framesPerColumn, warp);
    return readLevels(m_data->getPeaks().data(), m_data->getEntryCount(), getChannelCount(), perPeak, out,
                      firstColumn, columns, framesPerColumn, warp, fast);
}

bool PAudioImage::getLevelsForRange(float* out, int32_t firstFrame, int32_t frames, int32_t columns)
{
    if (columns <= 0 || frames <= 0)
        return false;
    const double p = static_cast<double>(frames) / columns;
    return getLevels(out, static_cast<int32_t>(firstFrame / p), columns, p, nullptr, false);
}

bool PAudioImage::readLevels(const float* peaks, int64_t entries, int32_t channels, int32_t framesPerPeak, float* out,
                             int32_t firstColumn, int32_t columns, double p, const TWarpContext* warp,
                             bool fast) const
{
    if (channels <= 0 || framesPerPeak <= 0)
        return false;
    const size_t c = static_cast<size_t>(channels);
    const double perPeak = framesPerPeak;
    const int64_t blocks = std::max<int64_t>(0, entries / channels);
    std::fill(out, out + static_cast<size_t>(columns) * c * 2, 0.0f);
    auto frameOf = [&](double column) { return warp ? warp->warpPosition(column * p) : column * p; };
    const double e = p / perPeak;
    // Finer than one entry per column the entries are interpolated, for fast views too.
    if (e >= 1.0) {
        for (int32_t k = 0; k < columns; ++k) {
            const double column = static_cast<double>(firstColumn) + k;
            const int64_t from = nearestEntry(frameOf(column) / perPeak);
            const int64_t to = std::max(from + 1, nearestEntry(frameOf(column + 1.0) / perPeak));
            float* dst = out + static_cast<size_t>(k) * c * 2;
            if (fast) {
                const int64_t middle = from + (to - from) / 2;
                if (middle < 0 || middle >= blocks)
                    continue;
                std::memcpy(dst, peaks + static_cast<size_t>(middle) * c * 2, c * 2 * sizeof(float));
                continue;
            }
            const int64_t first = std::max<int64_t>(from, 0);
            const int64_t last = std::min(to, blocks);
            for (int64_t b = first; b < last; ++b) {
                const float* src = peaks + static_cast<size_t>(b) * c * 2;
                for (size_t i = 0; i < c * 2; ++i)
                    dst[i] = std::max(dst[i], src[i]);
            }
        }
        return true;
    }
    for (int32_t k = 0; k < columns; ++k) {
        const double column = static_cast<double>(firstColumn) + k;
        const double f = std::clamp(frameOf(column) / perPeak, -kFrameLimit, kFrameLimit);
        const double base = std::floor(f);
        const auto b = static_cast<int64_t>(base);
        if (b + 1 < 0 || b + 1 >= blocks)
            continue; // the next entry does not exist: the pair is 0
        const auto w = static_cast<float>(f - base);
        float* dst = out + static_cast<size_t>(k) * c * 2;
        const float* next = peaks + static_cast<size_t>(b + 1) * c * 2;
        for (size_t i = 0; i < c * 2; ++i) {
            const float here = b >= 0 ? peaks[static_cast<size_t>(b) * c * 2 + i] : 0.0f;
            dst[i] = here + (next[i] - here) * w;
        }
    }
    return true;
}

bool PAudioImage::computeLevelsFromAudio(float* out, int32_t firstColumn, int32_t columns, double p,
                                         const TWarpContext* warp)
{
    AudioStream* source = getSource();
    const int32_t channels = getChannelCount();
    if (!source || channels <= 0)
        return false;
    const size_t c = static_cast<size_t>(channels);
    std::fill(out, out + static_cast<size_t>(columns) * c * 2, 0.0f);
    AudioAccessor accessor(source, AudioStream::kRead | AudioStream::kOthersRead | 32, true);
    if (!accessor.isOpen())
        return false;
    (void)accessor.setSampleFormat(2);
    (void)accessor.setSampleSize(32);
    (void)accessor.setFrameFormat(0);
    (void)accessor.setChannelCount(static_cast<int16_t>(channels));
    const int64_t total = source->getFrameCount();
    auto frameOf = [&](double column) { return warp ? warp->warpPosition(column * p) : column * p; };

    double firstBlock = static_cast<double>(columns) * p + 50.0;
    if (warp)
        firstBlock *= 4.0;
    int64_t block = static_cast<int64_t>(std::min<double>(firstBlock, kDirectFirstBlockMax));
    std::vector<float> buffer;
    int64_t bufferStart = 0, bufferCount = 0, position = -1;
    for (int32_t k = 0; k < columns; ++k) {
        const double column = static_cast<double>(firstColumn) + k;
        // Frames left of the audio or past its end hold nothing: their levels stay 0.
        const int64_t start = floorFrame(frameOf(column));
        const int64_t stop = std::max(floorFrame(frameOf(column + 1.0)), start + 1);
        const int64_t from = std::clamp<int64_t>(start, 0, total);
        const int64_t to = std::clamp<int64_t>(stop, 0, total);
        if (to <= from)
            continue;
        while (block < to - from)
            block *= 2;
        if (from < bufferStart || to > bufferStart + bufferCount) {
            if (position != from && accessor.setPosition(from) != from)
                return false;
            buffer.resize(static_cast<size_t>(block) * c);
            const auto want = static_cast<int32_t>(std::min<int64_t>(block, total - from));
            const int32_t got = accessor.read(want, buffer.data());
            if (got <= 0)
                return false;
            bufferStart = from;
            bufferCount = got;
            position = from + got;
        }
        const int64_t end = std::min(to, bufferStart + bufferCount);
        scanColumnLevels(buffer.data() + static_cast<size_t>(from - bufferStart) * c, end - from, c,
                         out + static_cast<size_t>(k) * c * 2);
    }
    return true;
}

PAudioLevelCache* PAudioImage::getLevelCache()
{
    if (!m_levelCache && m_data && !isBuilding()) {
        auto cache = std::make_unique<PAudioLevelCache>();
        cache->channels = getChannelCount();
        cache->framesPerPeak = m_data->getFramesPerPeak();
        cache->entries = m_data->getEntryCount();
        const auto& peaks = m_data->getPeaks();
        const size_t used = std::min(peaks.size(), static_cast<size_t>(std::max<int64_t>(cache->entries, 0)) * 2);
        cache->peaks.assign(peaks.begin(), peaks.begin() + static_cast<std::ptrdiff_t>(used));
        m_levelCache = std::move(cache);
    }
    return m_levelCache.get();
}

bool PAudioImage::releaseLevelCache()
{
    if (!m_levelCache)
        return false;
    m_levelCache.reset();
    const uint32_t flags = m_data ? m_data->getImageFlags() : 0;
    const bool unsaved = (flags & AudioImage::kModified) && !(flags & AudioImage::kPeakFileValid) &&
                         m_data->getPeakPath();
    if (unsaved)
        postWork(Work::kSave);
    return unsaved;
}

void PAudioImage::postWork(Work kind)
{
    auto* message = new FMessage(kThreadWorkMessage);
    message->setInt64Arg("Work", static_cast<int32_t>(kind));
    if (FMessenger* messenger = FMessenger::instance())
        messenger->post(this, message);
    else
        message->release();
}

int32_t PAudioImage::notify(FMessage& message)
{
    if (!(message.getName() == kThreadWorkMessage))
        return CmObject::notify(message);
    const int64_t kind = message.getInt64Arg("Work");
    if (kind < 0 || kind > static_cast<int64_t>(Work::kSave))
        return -1;
    PImageWorkerThread* worker = PImageWorkerThread::instance(true);
    auto* job = new PAudioImageWorker(this, static_cast<Work>(kind));
    if (!worker || !worker->queueWork(job)) {
        job->releaseWork();
        return -1;
    }
    return 1;
}

bool PAudioImage::retryBuild()
{
    if (!m_buildFailed.exchange(false))
        return false;
    setFlag(kBuilding, true);
    postWork(Work::kEnsure);
    return true;
}

void PAudioImage::cancelWork()
{
    if (PImageWorkerThread* worker = PImageWorkerThread::instance(false))
        worker->cancelWork(this);
}

void PAudioImage::detach()
{
    setFlag(kDetached, true);
    cancelWork();
}
