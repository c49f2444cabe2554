#include "studio/engine/zykopfreezeplayer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "files/path/fnpath.h"
#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/object/cmclassinfo.h"
#include "platform/file.h"
#include "project/audiofiles/audiofile.h"
#include "studio/engine/zykprocessroot.h"
#include "studio/engine/zykprocesstimer.h"
#include "studio/engine/zykrecorder.h"
#include "transport/time/teternaltoprojecttransformer.h"
#include "transport/time/ttimedomain.h"

CM_REGISTER_CLASS(ZykOpFreezePlayer, 1)
// Its older names; the last one is the name it is stored under.
static CmClassInfo s_zykFreezePlayerFirstAlias(s_ZykOpFreezePlayerClassInfo, "AOpFreezePlayer");
static CmClassInfo s_zykFreezePlayerSecondAlias(s_ZykOpFreezePlayerClassInfo, "AOpChannelFreezePlayer");

ZykOpFreezePlayer::ZykOpFreezePlayer() : ZykOpBus(nullptr, kDefault), ZYKTimeBuffer(nullptr)
{
    setLoader(this);
}

ZykOpFreezePlayer::ZykOpFreezePlayer(const char* name, AudioStream* stream)
    : ZykOpBus(name, kDefault), ZYKTimeBuffer(nullptr)
{
    setLoader(this);
    setStream(stream);
}

ZykOpFreezePlayer::ZykOpFreezePlayer(const ZykOpFreezePlayer& other)
    : ZykOpBus(other), ZYKTimeBuffer(other, nullptr), IAudioLoader(), m_stream(other.m_stream),
      m_mappingStamp(other.m_mappingStamp), m_recorder(other.m_recorder)
{
    // The accessor keeps a position of its own: the copy makes its own on first load.
    setLoader(this);
}

ZykOpFreezePlayer::~ZykOpFreezePlayer()
{
    unregisterPreload();
}

void ZykOpFreezePlayer::setStream(AudioStream* stream)
{
    if (stream == m_stream.get())
        return;
    releaseAccessor();
    m_stream = Orvantide::IPtr<AudioStream>::share(stream);
    invalidate();
}

void ZykOpFreezePlayer::releaseAccessor()
{
    m_accessor = nullptr;
}

void ZykOpFreezePlayer::sizeTimeBuffer()
{
    if (!m_stream || !m_stream->isAvailable() || !m_recorder || m_sampleRate <= 0.0)
        return;
    (void)setSize(m_stream->getChannelCount(), int32_t(m_recorder->getBufferSeconds() * m_sampleRate));
}

bool ZykOpFreezePlayer::prepare(ABufferPool* pool)
{
    (void)ZykOperator::prepare(pool);
    return true;
}

void ZykOpFreezePlayer::setSampleRate(double rate)
{
    ZykOperator::setSampleRate(rate);
    sizeTimeBuffer();
}

bool ZykOpFreezePlayer::configureArrangements(const ASpeakerArrangement& input, const ASpeakerArrangement& output)
{
    ASpeakerArrangement both;
    both.setUnion(input, output);
    const ASpeakerArrangement* current = getOutputArrangement(0);
    if (!current || !current->isEqual(&both)) {
        setInputArrangement(0, both);
        setOutputArrangement(0, both);
    }
    return true;
}

bool ZykOpFreezePlayer::process()
{
    const int32_t channels = m_mainOutputChannels;
    if (m_root && m_root->isPlaying() && channels > 0) {
        int64_t p = m_root->getPosition() + int64_t(m_timeOffset * m_sampleRate);
        if (m_useRootOffset)
            p += m_root->getOffset();
        if (read(p, p + m_blockSize, outputTable(0))) {
            const ZykProcessTimer& timer = ZykProcessTimer::getInstance();
            if (timer.isRunning()) {
                int32_t silent = 0;
                if (timer.clockWantsSilence())
                    silent = m_blockSize;
                else if (timer.getStartPosition() > p)
                    silent = int32_t(std::min<int64_t>(timer.getStartPosition() - p, m_blockSize));
                for (int32_t c = 0; c < channels && silent > 0; ++c)
                    std::memset(outputBuffer(0, c), 0, size_t(silent) * sizeof(float));
            }
            return true;
        }
    }
    for (int32_t c = 0; c < channels; ++c)
        if (outputWanted(0, c))
            std::memset(outputBuffer(0, c), 0, size_t(m_blockSize) * sizeof(float));
    return false;
}

void ZykOpFreezePlayer::applyTimeOffsets(int64_t offset)
{
    // Like a track: the frozen audio plays ahead by what lies behind it; it has no sources.
    m_ownTimeOffset = offset;
    setTimeOffset(double(offset));
}

int32_t ZykOpFreezePlayer::loadAudio(int64_t position, int32_t frames, int32_t channels, float** buffers)
{
    if (frames <= 0 || channels <= 0)
        return 0;
    const double rate = m_sampleRate > 0.0 ? m_sampleRate
                                           : (m_stream ? m_stream->getSampleRate() : 0.0);
    TProjectSliceArray slices;
    const bool sliced = rate > 0.0 && TEternalToProjectTransformer::instance().computeSlices(
                                          double(position) / rate, double(position + frames) / rate,
                                          gSecondsDomain, slices) &&
                        slices.count() > 0;
    if (!sliced)
        return readStream(position, position + frames, channels, buffers);

    auto roundSample = [](double seconds, double r) {
        const double s = seconds * r;
        return int64_t(s < 0.0 ? s - 0.001 : s + 0.001);
    };
    std::vector<float*> at(size_t(channels), nullptr);
    int64_t h = 0;
    for (int32_t i = 0; i < slices.count() && h < frames; ++i) {
        const TProjectSlice& slice = slices.at(i);
        const int64_t s = roundSample(slice.projectStart, rate);
        int64_t e = roundSample(slice.projectEnd, rate);
        if (h + (e - s) > frames)
            e = s + (frames - h);
        if (e <= s)
            continue;
        for (int32_t c = 0; c < channels; ++c)
            at[size_t(c)] = buffers[c] + h;
        const int32_t result = readStream(s, e, channels, at.data());
        if (result < 0)
            return result;
        h += e - s;
    }
    // Whatever the slices left uncovered stays silent rather than stale.
    for (int32_t c = 0; c < channels && h < frames; ++c)
        std::memset(buffers[c] + h, 0, size_t(frames - h) * sizeof(float));
    return 0;
}

int32_t ZykOpFreezePlayer::readStream(int64_t start, int64_t end, int32_t channels, float** buffers)
{
    const int64_t count = end - start;
    auto clear = [&]() {
        for (int32_t c = 0; c < channels; ++c)
            std::memset(buffers[c], 0, size_t(std::max<int64_t>(count, 0)) * sizeof(float));
    };
    if (count <= 0)
        return 0;
    const int32_t streamChannels = m_stream ? m_stream->getChannelCount() : 0;
    if (!m_stream || streamChannels != channels || count > INT32_MAX / std::max(channels, 1)) {
        clear();
        return -1;
    }
    if (!m_accessor) {
        m_accessor = Orvantide::IPtr<AudioAccessor>::adopt(new AudioAccessor(m_stream.get(), AudioStream::kRead, false));
        (void)m_accessor->setSampleFormat(2);
        (void)m_accessor->setSampleSize(32);
        (void)m_accessor->setSampleRate(float(m_stream->getSampleRate()));
        // Stereo lands straight in the two channel buffers; wider files come interleaved.
        (void)m_accessor->setFrameFormat(streamChannels == 2 ? 2 : 0);
    }
    if (!m_accessor->isOpen()) {
        clear();
        return -1;
    }
    // A read past the end of the file is short, whatever the access layer would pad it with.
    if (start < 0 || end > m_stream->getFrameCount()) {
        clear();
        return -1;
    }
    (void)m_accessor->setPosition(start);
    int32_t got = 0;
    if (streamChannels == 1) {
        got = m_accessor->read(int32_t(count), buffers[0]);
    } else if (streamChannels == 2) {
        got = m_accessor->read(int32_t(count), buffers);
    } else {
        m_work.resize(size_t(streamChannels) * size_t(count + 50));
        got = m_accessor->read(int32_t(count), m_work.data());
        if (got == int32_t(count))
            for (int32_t c = 0; c < streamChannels; ++c)
                for (int64_t i = 0; i < count; ++i)
                    buffers[c][i] = m_work[size_t(i * streamChannels + c)];
    }
    if (got == int32_t(count))
        return 0;
    clear();
    return got < 0 ? got : -1;
}

bool ZykOpFreezePlayer::reloadIfStale(int64_t start, int64_t end)
{
    int64_t held0 = 0, held1 = 0;
    getRange(held0, held1);
    if (held1 <= held0)
        return false;
    if (!TEternalToProjectTransformer::instance().hasChanged(m_mappingStamp))
        return false;
    return reloadFrom(start, end);
}

void ZykOpFreezePlayer::registerPreload()
{
    if (!m_stream || !m_stream->isAvailable() || !m_recorder || m_registered)
        return;
    sizeTimeBuffer();
    m_recorder->addTimeBuffer(this);
    m_registered = true;
}

void ZykOpFreezePlayer::unregisterPreload()
{
    if (m_recorder && m_registered)
        m_recorder->removeTimeBuffer(this);
    m_registered = false;
}

CmObject* ZykOpFreezePlayer::getFreezeFile() const
{
    CmObject* source = m_stream ? m_stream->getSourceObject() : nullptr;
    return source && source->isA(FNPath::kClassName) ? source : nullptr;
}

AudioFile* ZykOpFreezePlayer::setFileTemporary(bool temporary)
{
    AudioFile* file = m_stream ? m_stream->getAudioFile() : nullptr;
    if (!file)
        return nullptr;
    if (temporary) {
        file->setFileFlag(AudioFile::kDeleteOnRelease, true);
        file->setFileFlag(AudioFile::kArchived, false);
    } else {
        file->setFileFlag(AudioFile::kDeleteOnRelease, false);
    }
    return file;
}

bool ZykOpFreezePlayer::relocate(const char* projectFolder)
{
    if (!m_stream)
        return false;
    if (m_stream->isAvailable())
        return true;
    auto* old = static_cast<FPath*>(getFreezeFile());
    if (!old || !projectFolder || !*projectFolder)
        return false;
    Orvantide::String oldText;
    if (!old->getFullPath(oldText) || !oldText.getText())
        return false;
    const std::string name = old->getName().getText() ? old->getName().getText() : "";
    if (name.empty())
        return false;
    const std::string moved = platform::joinPath(platform::joinPath(projectFolder, "Freeze"), name);
    if (moved == oldText.getText() || !platform::fileExists(moved))
        return false;
    auto path = Orvantide::IPtr<FNPath>::adopt(new FNPath(moved.c_str(), FPath::kFile));
    releaseAccessor();
    if (!m_stream->relocate(path.get()) || !m_stream->isAvailable())
        return false;
    registerPreload();
    return true;
}

bool ZykOpFreezePlayer::readObject(FObjectArchiveBase& archive)
{
    if (!ZykOpBus::readObject(archive))
        return false;
    Orvantide::IPtr<CmObject> object = archive.readObject(AudioStream::kClassName);
    if (!object || !object->isA(AudioStream::kClassName))
        return false;
    setStream(static_cast<AudioStream*>(object.get()));
    return true;
}

bool ZykOpFreezePlayer::storeAttributes(FAttributes& attributes)
{
    if (!ZykOpBus::storeAttributes(attributes))
        return false;
    if (m_stream)
        (void)attributes.setObject("Stream", Orvantide::IPtr<CmObject>(m_stream));
    return true;
}

bool ZykOpFreezePlayer::restoreAttributes(FAttributes& attributes)
{
    if (!ZykOpBus::restoreAttributes(attributes))
        return false;
    Orvantide::IPtr<CmObject> object = attributes.getObject("Stream", AudioStream::kClassName);
    if (!object || !object->isA(AudioStream::kClassName))
        return false;
    setStream(static_cast<AudioStream*>(object.get()));
    return true;
}
