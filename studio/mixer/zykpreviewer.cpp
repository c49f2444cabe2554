#include "studio/mixer/zykpreviewer.h"

#include <algorithm>
#include <cstring>

#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cminterfaces.h"
#include "foundation/object/fhostclasses.h"
#include "foundation/startup/fterminator.h"
#include "studio/engine/iofflinerecorder.h"
#include "studio/devices/audiostream.h"
#include "studio/mixer/zykpreviewaudiochannel.h"
#include "project/audio/paudiosegmentplaylist.h"
#include "studio/engine/zykoutputrenderer.h"
#include "studio/engine/zykrenderer.h"
#include "studio/engine/zykrendererstream.h"

CM_REGISTER_CLASS(ZYKPreviewer, 1)

const Orvantide::TUID Orvantide::IAudioPreviewer::iid = {0x0B, 0x7E, 0x42, 0xD1, 0x95, 0x3C, 0x4A, 0x60,
                                                        0xA1, 0x5F, 0x2E, 0x88, 0xC4, 0x17, 0x6B, 0x39};
const Orvantide::TUID Orvantide::IAudioPreviewer2::iid = {0x5C, 0x21, 0x9A, 0x6E, 0x03, 0xF4, 0x47, 0xB8,
                                                         0x86, 0x0D, 0x7B, 0x31, 0xE9, 0x52, 0xA0, 0x14};

namespace zykpreviewer_impl {

constexpr int32_t kPreloadNormal = 0;
constexpr int32_t kPreloadScrub = 2;

IZykPreviewHost* s_programHost = nullptr;
ZYKPreviewer* s_programPreviewer = nullptr;   // one reference held

Orvantide::FUnknown* programPreviewer()
{
    if (!s_programPreviewer)
        s_programPreviewer = new ZYKPreviewer(s_programHost);
    s_programPreviewer->addRef();
    return static_cast<Orvantide::IAudioPreviewer2*>(s_programPreviewer);
}

Orvantide::FUnknown* previewChannelRecorder()
{
    ZYKPreviewAudioChannel* channel = s_programHost ? s_programHost->getPreviewChannel() : nullptr;
    if (!channel)
        return nullptr;
    channel->addRef();
    return static_cast<Orvantide::IOfflineRecorder*>(channel);
}

PAudioSegmentPlaylist* segmentPlaylistOf(Orvantide::FUnknown* object)
{
    CmObject* found = object ? cmObjectOf(object) : nullptr;
    return found && found->isA(PAudioSegmentPlaylist::kClassName) ? static_cast<PAudioSegmentPlaylist*>(found)
                                                                   : nullptr;
}

const int32_t s_previewerHostClasses = registerStartupFunction(0, &ZYKPreviewer::registerHostClasses);
const FTerminator s_previewerStop(&ZYKPreviewer::releaseProgramPreviewer, "ZYKPreviewer");

} // namespace zykpreviewer_impl

void ZYKPreviewer::registerHostClasses()
{
    (void)registerHostClass(FUID(Orvantide::IAudioPreviewer2::iid), &zykpreviewer_impl::programPreviewer);
    (void)registerHostClass(FUID(Orvantide::IOfflineRecorder::iid), &zykpreviewer_impl::previewChannelRecorder);
}

void ZYKPreviewer::setProgramHost(IZykPreviewHost* host)
{
    zykpreviewer_impl::s_programHost = host;
    if (zykpreviewer_impl::s_programPreviewer)
        zykpreviewer_impl::s_programPreviewer->setHost(host);
}

ZYKPreviewer* ZYKPreviewer::getProgramPreviewer()
{
    return zykpreviewer_impl::s_programPreviewer;
}

bool ZYKPreviewer::releaseProgramPreviewer()
{
    ZYKPreviewer* previewer = zykpreviewer_impl::s_programPreviewer;
    zykpreviewer_impl::s_programPreviewer = nullptr;
    if (previewer)
        previewer->release();
    return true;
}

ZYKPreviewer::ZYKPreviewer(IZykPreviewHost* host) : m_host(host) {}

ZYKPreviewer::~ZYKPreviewer()
{
    releaseRenderer();
}

Orvantide::tresult ZYKPreviewer::queryInterface(const Orvantide::TUID iid, void** obj)
{
    if (Orvantide::offerInterface(iid, obj, static_cast<CmObject*>(this),
                                  {{Orvantide::IAudioPreviewer2::iid, static_cast<Orvantide::IAudioPreviewer2*>(this)},
                                   {Orvantide::IAudioPreviewer::iid, static_cast<Orvantide::IAudioPreviewer*>(this)}}))
        return Orvantide::kResultOk;
    return CmObject::queryInterface(iid, obj);
}

int32_t ZYKPreviewer::notify(FMessage& message)
{
    const char* name = message.getName().getText();
    if (name && std::strcmp(name, ZYKPreviewAudioChannel::kStopMessage) == 0) {
        (void)close();
        return 1;
    }
    return CmObject::notify(message);
}

void ZYKPreviewer::update(CmObject* sender, int32_t message)
{
    (void)sender;
    (void)message;
    // The mixer took the channel back (or changed its state): this preview is over.
    if (m_renderer || (m_flags & kScrubbing) != 0)
        (void)close();
}

Orvantide::IPtr<ZYKRenderer> ZYKPreviewer::makeRenderer(Orvantide::FUnknown* object, int64_t start, int64_t length,
                                                        bool atProjectRate)
{
    Orvantide::IPtr<AudioStream> stream;
    if (AudioStream* direct = object ? AudioStream::fromInterface(object) : nullptr)
        stream = Orvantide::IPtr<AudioStream>::share(direct);
    else if (object && m_host)
        stream = m_host->makeStream(object);
    if (!stream) {
        // A segment playlist plays through the preview channel's own track rendering.
        if (PAudioSegmentPlaylist* playlist = zykpreviewer_impl::segmentPlaylistOf(object))
            return Orvantide::IPtr<ZYKRenderer>::adopt(new ZYKOutputRenderer(
                playlist, start, length, this, m_host ? m_host->getProjectRate() : 0.0));
        return nullptr;
    }
    if (!stream->isAvailable())
        return nullptr;
    // A clip that should follow the project's tempo needs the warp streams; until they exist it
    // plays unsynced, as one without rhythm information does.
    setFlag(kSyncToProject, false);
    const double rate = m_host ? m_host->getProjectRate() : 0.0;
    return Orvantide::IPtr<ZYKRenderer>::adopt(
        new AStreamRenderer(stream.get(), start, length, this, atProjectRate && rate > 0.0, rate));
}

void ZYKPreviewer::releaseRenderer()
{
    if (m_renderer)
        m_renderer->setFlag(ZYKRenderer::kEnded, true);
    if (m_channel) {
        m_channel->setRenderer(nullptr);
        if (m_host)
            m_host->returnPreviewChannel(this);
        m_channel = nullptr;
    }
    m_renderer = nullptr;
}

bool ZYKPreviewer::open(Orvantide::FUnknown* object, int64_t start, int64_t length, bool atProjectRate)
{
    if (!m_host || m_host->isMixerDisabled()) {
        setFlag(kSyncToProject, false);
        return false;
    }
    setFlag(kSyncWhenOpened, (m_flags & kSyncToProject) != 0);
    Orvantide::IPtr<ZYKRenderer> renderer = makeRenderer(object, start, length, atProjectRate);
    if (!renderer || renderer->getLength() == 0)
        return false;
    renderer->setFlag(ZYKRenderer::kLoop, (m_flags & kLoop) != 0);
    releaseRenderer();
    ZYKPreviewAudioChannel* channel = m_host->takePreviewChannel(this, (m_flags & kSyncToProject) == 0);
    if (!channel)
        return false;
    m_channel = channel;
    channel->setPreviewFlag(ZYKPreviewAudioChannel::kScrub | ZYKPreviewAudioChannel::kPaused, false);
    channel->setPreviewFlag(ZYKPreviewAudioChannel::kSynced, (m_flags & kSyncToProject) != 0);
    renderer->attachChannel(channel);
    channel->setRenderer(renderer.get());
    channel->setPreviewPosition(0);
    m_renderer = renderer;
    setFlag(kLoaded, true);
    setFlag(kScrubbing | kPlaying, false);
    announce();
    return true;
}

bool ZYKPreviewer::close()
{
    if (!m_renderer && (m_flags & kScrubbing) != 0 && m_host)
        m_host->setPreloadMode(zykpreviewer_impl::kPreloadNormal);
    releaseRenderer();
    setFlag(kLoaded | kScrubbing | kPlaying | kSyncToProject | kSyncWhenOpened, false);
    m_userValue = 0;
    announce();
    return true;
}

bool ZYKPreviewer::setPlaying(bool play)
{
    if (!m_channel)
        return false;
    if (((m_flags & kPlaying) != 0) == play)
        return true;
    if (play) {
        if ((m_flags & kSyncToProject) != 0 || (m_flags & kLoaded) == 0)
            return false;
        setFlag(kLoaded, false);
        setFlag(kPlaying, true);
    } else {
        setFlag(kPlaying, false);
        setFlag(kLoaded, true);
    }
    setFlag(kScrubbing, false);
    announce();
    m_channel->setPreviewFlag(ZYKPreviewAudioChannel::kPaused, !play);
    return true;
}

void ZYKPreviewer::setLoop(bool loop)
{
    if (m_renderer)
        m_renderer->setFlag(ZYKRenderer::kLoop, loop);
    const bool changed = ((m_flags & kLoop) != 0) != loop;
    setFlag(kLoop, loop);
    if (changed)
        announce();
}

int32_t ZYKPreviewer::getState()
{
    return ((m_flags & kLoaded) != 0 ? 1 : 0) | ((m_flags & kLoop) != 0 ? 2 : 0) | ((m_flags & kPlaying) != 0 ? 4 : 0);
}

int64_t ZYKPreviewer::getPosition()
{
    if ((m_flags & kScrubbing) != 0) {
        if (!m_channel)
            return m_host ? m_host->getTransportFrames() : 0;
        const int64_t p = m_channel->getPreviewPosition();
        return p < 0 ? 0 : p;
    }
    if (!m_channel)
        return -1;
    const int64_t d = m_channel->getPreviewPosition() - m_channel->getPositionOffset();
    if (d <= 0)
        return 0;
    const int64_t length = m_renderer ? m_renderer->getLength() : 0;
    return length > 0 ? d % length : d;
}

void ZYKPreviewer::setPosition(int64_t position)
{
    if ((m_flags & kScrubbing) == 0) {
        if (m_renderer && m_channel && m_renderer->isReady()) {
            m_channel->setPreviewPosition(position);
            m_renderer->setPosition(position);
        }
        return;
    }
    if (!m_channel) {
        if (m_host)
            m_host->locateTransport(position);
        return;
    }
    // Scrubbing: the window of half a buffer either side of the position is filled at once.
    const double rate = m_channel->getEngineRate();
    ZYKTimeBuffer& buffer = m_channel->getTimeBuffer();
    // A buffer sized by frames rather than seconds still scrubs around the position.
    const double seconds = m_channel->getBufferSeconds() > 0.0 ? m_channel->getBufferSeconds()
                                                                : double(buffer.getFrames()) / rate;
    const int64_t h = rate > 0.0 ? int64_t(rate * seconds * 0.5) : 0;
    const int64_t c = std::max<int64_t>(m_channel->getPreviewPosition(), h);
    const int64_t windowStart = c - h;
    const int64_t windowEnd = c + h;
    int64_t heldStart = 0, heldEnd = 0;
    buffer.getRange(heldStart, heldEnd);
    const bool touches = heldEnd > heldStart && heldStart < windowEnd && heldEnd > windowStart;
    const int64_t margin = int64_t(0.5 * rate);
    if (touches) {
        if (heldEnd >= windowEnd && heldStart - windowStart > margin)
            (void)buffer.fill(windowStart, heldStart);
        else if (heldEnd < windowEnd && windowEnd - heldEnd > margin)
            (void)buffer.fill(heldEnd, windowEnd);
    } else if (windowEnd > windowStart) {
        (void)buffer.fill(windowStart, windowEnd);
    }
    m_channel->setScrubTime(position);
}

int64_t ZYKPreviewer::getStart()
{
    return m_renderer ? m_renderer->getStart() : 0;
}

int64_t ZYKPreviewer::getLength()
{
    if ((m_flags & kScrubbing) != 0)
        return -1;
    return m_renderer ? m_renderer->getLength() : 0;
}

float ZYKPreviewer::getVolume()
{
    ZYKVolumeValue* volume = m_channel ? m_channel->getVolumeValue() : nullptr;
    return volume ? volume->getFloat() : 0.0f;
}

void ZYKPreviewer::setVolume(float gain)
{
    if (ZYKVolumeValue* volume = m_channel ? m_channel->getVolumeValue() : nullptr)
        volume->setGain(gain);
}

double ZYKPreviewer::getSampleRate()
{
    return m_host ? m_host->getProjectRate() : 0.0;
}

bool ZYKPreviewer::startScrub(Orvantide::FUnknown* object, int64_t position)
{
    if (!m_host || m_host->isMixerDisabled())
        return false;
    if (object) {
        setFlag(kSyncToProject | kSyncWhenOpened, false);
        Orvantide::IPtr<ZYKRenderer> renderer = makeRenderer(object, 0, 0, false);
        if (!renderer || renderer->getLength() == 0)
            return false;
        renderer->setFlag(ZYKRenderer::kFollowTimeline, true);
        releaseRenderer();
        ZYKPreviewAudioChannel* channel = m_host->takePreviewChannel(this, true);
        if (!channel)
            return false;
        m_channel = channel;
        renderer->attachChannel(channel);
        channel->setRenderer(renderer.get());
        channel->setPreviewFlag(ZYKPreviewAudioChannel::kScrub, true);
        channel->setPreviewFlag(ZYKPreviewAudioChannel::kPaused | ZYKPreviewAudioChannel::kSynced, false);
        channel->setPreviewPosition(position);
        m_renderer = renderer;
        setFlag(kScrubbing, true);
        setPosition(position);
    }
    m_host->setPreloadMode(zykpreviewer_impl::kPreloadScrub);
    setFlag(kLoaded | kScrubbing, true);
    setFlag(kPlaying, false);
    announce();
    return true;
}

bool ZYKPreviewer::setSyncToProject(bool sync)
{
    setFlag(kSyncToProject, sync);
    return true;
}
