#include "studio/engine/export/zykexporter.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#include "foundation/dialog/ialerthandler.h"
#include "foundation/dialog/uprogresshook.h"
#include "foundation/object/cmclassinfo.h"
#include "platform/clock.h"
#include "platform/thread.h"
#include "studio/engine/export/iaudioexportprocessor.h"
#include "studio/engine/export/zykopexportbus.h"
#include "studio/engine/zykpreloadthread.h"
#include "studio/engine/zykprocesschannel.h"
#include "studio/engine/zykprocessroot.h"
#include "studio/engine/zykprocessunit.h"
#include "studio/engine/zyktimebuffer.h"
#include "studio/mixer/zykaudiochannel.h"
#include "studio/mixer/zykchannel.h"
#include "studio/mixer/zykmixerdevice.h"
#include "transport/time/tgtransport.h"
#include "transport/time/ttime.h"
#include "transport/time/ttimedomain.h"

CM_CLASS_WITHOUT_RECORD(ZykExporter)
CM_CLASS_WITHOUT_RECORD(ZykChannelExporter)

namespace zykexport {

int64_t nowMs()
{
    return platform::monotonicNanoseconds() / 1000000;
}

// The unit an operator runs in: the first parent that is a process unit.
ZykProcessUnit* unitOf(ZykProcessNode* node)
{
    for (ZykProcessNode* p = node ? node->getParent() : nullptr; p; p = p->getParent())
        if (p->isA(ZykProcessUnit::kClassName))
            return static_cast<ZykProcessUnit*>(p);
    return nullptr;
}

ZYKChannel* channelAt(ZYKMixerDevice* mixer, int32_t index)
{
    PDeviceNode* node = mixer->getChannel(index);
    return node && node->isA(ZYKChannel::kClassName) ? static_cast<ZYKChannel*>(node) : nullptr;
}

ZYKChannel* findChannelByName(ZYKMixerDevice* mixer, const char* name)
{
    for (int32_t i = 0; mixer && i < mixer->getChannelCount(); ++i)
        if (ZYKChannel* c = channelAt(mixer, i); c && std::strcmp(c->getDeviceName().getText(), name) == 0)
            return c;
    return nullptr;
}

// The unit and, recursively, every unit whose operators feed its input bus.
void collectFeedingUnits(ZykProcessUnit* unit, std::vector<ZykProcessUnit*>& out)
{
    if (!unit || std::find(out.begin(), out.end(), unit) != out.end())
        return;
    out.push_back(unit);
    if (!unit->isA(ZykProcessChannel::kClassName))
        return;
    ZykOpBus* input = static_cast<ZykProcessChannel*>(unit)->getInputOperator();
    for (int32_t i = 0; input && i < input->getSourceCount(); ++i)
        collectFeedingUnits(input->getSource(i) ? input->getSource(i)->getProcessUnit() : nullptr, out);
}

bool hasExternalEffect(ZykProcessUnit* unit)
{
    for (int32_t i = 0; i < unit->getChildCount(); ++i)
        if (ZykOperator* op = asOperator(unit->getChild(i)); op && op->isExternalEffect())
            return true;
    return false;
}

} // namespace zykexport

ZykExporter::ZykExporter() = default;
ZykExporter::~ZykExporter() = default;

ZYKMixerDevice* ZykExporter::mixer() const
{
    return m_mixer ? m_mixer : ZYKMixerDevice::getMainMixer();
}

TGTransport* ZykExporter::transport() const
{
    return m_transport ? m_transport : TGTransport::instance();
}

void ZykExporter::addPlayingBuffer(ZYKTimeBuffer* buffer)
{
    if (buffer && std::find(m_playingBuffers.begin(), m_playingBuffers.end(), buffer) == m_playingBuffers.end())
        m_playingBuffers.push_back(buffer);
}

bool ZykExporter::beginExport()
{
    TGTransport* t = transport();
    ZYKMixerDevice* m = mixer();
    if (!t || !m || m_exportActive || !m->getProcessRoot())
        return false;
    (void)t->transportStopped();
    (void)t->waitForCommands();
    m_savedPosition = t->getPositionSeconds();
    m->getProcessRoot()->suspendEngine();
    m->getProcessRoot()->flush();
    m_exportActive = true;
    return true;
}

bool ZykExporter::endExport()
{
    ZYKMixerDevice* m = mixer();
    if (!m || !m_exportActive)
        return false;
    if (ZykProcessRoot* root = m->getProcessRoot()) {
        root->flush();
        // The channels' patchers were re-attached: a processing engine starts them again.
        if (root->isProcessing()) {
            root->start();
            root->settleUnits();
        }
        (void)root->requestResume();
    }
    m_exportActive = false;
    return true;
}

void ZykExporter::switchOffOutputUnits(std::vector<ZykProcessUnit*>& list, bool realTime)
{
    (void)realTime;
    ZYKMixerDevice* m = mixer();
    for (int32_t i = 0; m && i < m->getChannelCount(); ++i) {
        ZYKChannel* c = zykexport::channelAt(m, i);
        ZykOpBus* bus = c ? c->getOutputBus() : nullptr;
        // The export bus takes the exported bus's type but is no driver output.
        if (!bus || bus->getBusType() != ZykOpBus::kDriverOutput || bus->isA(ZykOpExportBus::kClassName))
            continue;
        ZykProcessUnit* unit = zykexport::unitOf(bus);
        if (unit && unit->isEnabled() && std::find(list.begin(), list.end(), unit) == list.end()) {
            unit->setEnabled(false);
            list.push_back(unit);
        }
    }
}

void ZykExporter::restoreOutputUnits(std::vector<ZykProcessUnit*>& list)
{
    for (ZykProcessUnit* unit : list)
        unit->setEnabled(true);
    list.clear();
}

void ZykExporter::switchOffUnrelatedUnits(const std::vector<ZykProcessUnit*>& units)
{
    m_unrelatedUnits.clear();
    ZYKMixerDevice* m = mixer();
    for (int32_t i = 0; m && i < m->getChannelCount(); ++i) {
        ZYKChannel* c = zykexport::channelAt(m, i);
        ZykProcessUnit* unit = c ? c->getProcessUnit() : nullptr;
        if (unit && unit->isEnabled() && std::find(units.begin(), units.end(), unit) == units.end()) {
            unit->setEnabled(false);
            m_unrelatedUnits.push_back(unit);
        }
    }
}

void ZykExporter::restoreUnrelatedUnits()
{
    for (ZykProcessUnit* unit : m_unrelatedUnits)
        unit->setEnabled(true);
    m_unrelatedUnits.clear();
}

bool ZykExporter::waitForBuffers(int64_t first, int64_t end)
{
    const int64_t deadline = zykexport::nowMs() + kBufferWaitMs;
    for (;;) {
        bool held = true;
        for (ZYKTimeBuffer* buffer : m_playingBuffers) {
            int64_t start = 0, stop = 0;
            buffer->getRange(start, stop);
            if (start > first || stop < end) {
                held = false;
                break;
            }
        }
        if (held)
            return true;
        if (zykexport::nowMs() > deadline || isCancelled())
            return false;
        platform::sleepMilliseconds(2);
    }
}

namespace zykexport {

// Positions the offline engine; a root without the setter keeps counting from where it is.
template <class Root>
void placeRoot(Root& root, int64_t position)
{
    if constexpr (requires { root.setSamplePosition(position); })
        root.setSamplePosition(position);
}

// In real time, the project position the driver-clocked engine has played up to; none before the
// transport runs there, so that an engine that never plays the range times out rather than
// "finishes" a file it never wrote.
int64_t playedPosition(const ZykProcessRoot& root)
{
    return root.isPlaying() && root.isPositionValid() ? root.getPosition() : INT64_MIN;
}

} // namespace zykexport

bool ZykExporter::render(IAudioExportProcessor* processor, double start, double end, int32_t blockSize,
                         double sampleRate, double sampleDuration, bool realTime, bool updateDisplay,
                         const std::vector<ZykProcessUnit*>& units, double progressTail)
{
    (void)updateDisplay;
    if (!processor || !(end > start) || blockSize <= 0 || !(sampleDuration > 0.0) || units.empty() ||
        !units.front() || !units.front()->isA(ZykProcessUnit::kClassName))
        return false;
    ZykProcessRoot* root = units.front()->getProcessRoot();
    TGTransport* t = transport();
    ZYKMixerDevice* m = mixer();
    if (!root || !t || !m)
        return false;
    m_failure = "";

    // The mixer's export flag: previews and other users of the mixer stay away meanwhile.
    const bool mixerWasFlagged = (m->getMixerFlags() & ZYKMixerDevice::kMixerDisabled) != 0;
    m->setMixerFlag(ZYKMixerDevice::kMixerDisabled, true);
    std::vector<ZykOpBus*> inputBuses;
    if (!realTime) {
        for (int32_t i = 0; i < m->getChannelCount(); ++i) {
            ZYKChannel* c = zykexport::channelAt(m, i);
            ZykOpBus* bus = c ? c->getInputBus() : nullptr;
            if (bus && bus->getBusType() == ZykOpBus::kDriverInput && bus->isEnabled() &&
                std::find(inputBuses.begin(), inputBuses.end(), bus) == inputBuses.end()) {
                bus->setEnabled(false);
                inputBuses.push_back(bus);
            }
        }
    }
    std::vector<ZykProcessUnit*> outputUnits;
    switchOffOutputUnits(outputUnits, realTime);
    if (!realTime)
        switchOffUnrelatedUnits(units);

    const bool cycleWasOn = t->isCycleOn();
    if (!realTime)
        t->setTransportMode(ITransport::Mode::kOffline);

    if (!realTime)
        root->setOffline(true);
    // Re-attached patchers start anew: they hand on blocks again from the first one rendered.
    root->start();
    root->settleUnits();
    (void)root->requestResume();

    start -= 0.2;
    const int64_t startSample = static_cast<int64_t>(start * sampleRate + 0.5);
    const int64_t endSample = static_cast<int64_t>(std::ceil(end * sampleRate));
    t->setCycle(false);
    (void)t->positionSet(TTime(gSecondsDomain, start));
    (void)t->waitForCommands();
    if (!realTime) {
        zykexport::placeRoot(*root, startSample);
        if (m_preload && m_preload->isRunning())
            (void)m_preload->preloadAt(startSample - 64);
    }

    std::string title, info;
    processor->getProgressTexts(title, info);
    UProgressHook ownProgress;
    UProgressHook* progress = processor->getProgressMonitor();
    if (!progress)
        progress = &ownProgress;
    m_cancelled.store(false, std::memory_order_release);
    progress->setCancelFlag(&m_cancelled);
    progress->setText(title.c_str());
    progress->begin();
    progress->setMinimum(static_cast<int32_t>(start));
    progress->setMaximum(static_cast<int32_t>(end - progressTail));
    progress->setProgress(static_cast<int32_t>(start));

    if (m_preload && m_preload->isRunning())
        (void)m_preload->prepareStart(double(startSample + 2) * sampleDuration);
    (void)t->transportStarted();
    (void)t->waitForCommands();
    startConsumers();

    bool done = false;
    int64_t position = startSample;
    int64_t expected = startSample;
    const double blockDuration = double(blockSize) * sampleDuration;
    double accumulated = 0.0;
    double seconds = start;
    int64_t timeout = zykexport::nowMs() + 4000;
    for (;;) {
        if (position >= endSample) {
            done = true;
            break;
        }
        if (isComplete()) {
            done = true;
            break;
        }
        if (realTime) {
            bool timedOut = false;
            while (zykexport::playedPosition(*root) < expected + blockSize) {
                if (zykexport::nowMs() > timeout) {
                    timedOut = true;
                    break;
                }
                platform::sleepMilliseconds(5);
            }
            if (timedOut) {
                m_failure = "Sorry, a Timeout occurred during Realtime Audio Export.";
                runWarningAlert(m_failure);
                cancel();
                break;
            }
            timeout = zykexport::nowMs() + 4000;
            expected += blockSize;
        } else {
            if (!waitForBuffers(position, position + blockSize)) {
                if (!isCancelled()) {
                    m_failure = kBuffersLateText;
                    runWarningAlert(m_failure);
                }
                break;
            }
            t->advanceTo(double(position) * sampleDuration);
            (void)root->processOneBlock();
        }
        if (hasFailed())
            break;
        position += blockSize;
        accumulated += blockDuration;
        seconds += blockDuration;
        if (!realTime && !waitForQueueRoom())
            break;
        if (accumulated >= 0.25) {
            progress->setProgress(static_cast<int32_t>(seconds));
            if (realTime)
                platform::sleepMilliseconds(5);
            else if (m_preload && m_preload->isRunning())
                (void)m_preload->preloadAt(position - 64);
            if (isCancelled())
                break;
            accumulated = 0.0;
        }
    }

    t->setCycle(cycleWasOn);
    t->setTransportMode(ITransport::Mode::kNormal);
    (void)t->transportStopped();
    (void)t->positionSet(TTime(gSecondsDomain, m_savedPosition));
    (void)t->waitForCommands();
    waitUntilDrained();
    root->suspendEngine();
    processor->finishExport(isCancelled());
    if (!realTime)
        root->setOffline(false);
    progress->end();
    progress->setCancelFlag(nullptr);
    for (ZykOpBus* bus : inputBuses)
        bus->setEnabled(true);
    restoreOutputUnits(outputUnits);
    if (!realTime)
        restoreUnrelatedUnits();
    m->setMixerFlag(ZYKMixerDevice::kMixerDisabled, mixerWasFlagged);
    return done;
}

// --- ZykChannelExporter

ZykChannelExporter::ZykChannelExporter(IAudioExportProcessor* processor, ZYKChannel* channel, double startTime,
                                       double endTime, bool realTime, bool updateDisplay)
    : m_startTime(startTime),
      m_endTime(endTime),
      m_processor(processor),
      m_channel(channel),
      m_realTime(realTime),
      m_updateDisplay(updateDisplay)
{
}

ZykChannelExporter::~ZykChannelExporter() = default;

bool ZykChannelExporter::run()
{
    if (!m_channel || !m_processor || m_channel->getChannelKind() == 7)
        return false;
    ZykProcessChannel* unit = m_channel->getProcessUnit();
    ZykProcessRoot* root = unit ? unit->getProcessRoot() : nullptr;
    if (!root)
        return false;
    ZykOpBus* bus = m_channel->getOutputBus();
    const bool isOutput = bus != nullptr;
    if (!bus)
        bus = m_channel->getInputBus();
    if (!bus)
        return false;
    const int32_t busType = bus->getBusType();
    const ASpeakerArrangement* arrangement =
        isOutput ? bus->getOutputArrangement(0) : bus->getInputArrangement(0);
    if (!arrangement)
        return false;
    const ASpeakerArrangement speakers = *arrangement;

    std::vector<ZykProcessUnit*> units;
    zykexport::collectFeedingUnits(unit, units);
    // Offline, every block waits for the time buffers of the audio channels that play into it.
    for (ZykProcessUnit* u : units)
        if (u->isA(ZykProcessChannel::kClassName))
            if (auto* audio = dynamic_cast<ZYKAudioChannel*>(static_cast<ZykProcessChannel*>(u)->getMixerChannel());
                audio && audio->playsThroughTimeBuffer())
                addPlayingBuffer(&audio->getTimeBuffer());
    if (!m_realTime) {
        for (ZykProcessUnit* u : units)
            if (zykexport::hasExternalEffect(u)) {
                m_realTime = true;
                runWarningAlert(kExternalPluginText);
                break;
            }
    }
    if (!beginExport())
        return false;
    ZYKChannel* exportChannel = zykexport::findChannelByName(mixer(), "Export");
    if (!exportChannel || !exportChannel->getProcessUnit()) {
        (void)endExport();
        return false;
    }
    // The "Export" channel carries the export bus: it renders with the exported units.
    if (std::find(units.begin(), units.end(), exportChannel->getProcessUnit()) == units.end())
        units.push_back(exportChannel->getProcessUnit());
    auto exportBus = Orvantide::IPtr<ZykOpExportBus>::adopt(new ZykOpExportBus("export bus", busType, m_processor));
    m_exportBus = exportBus.get();
    (void)m_exportBus->configureArrangements(speakers, speakers);
    ZykOpBus* formerInput = exportChannel->getInputBus();
    exportChannel->setInputBus(m_exportBus);
    m_channel->setOutputBus(m_exportBus);
    const double rate = unit->getSampleRate();
    m_exportBus->setRange(static_cast<int64_t>(m_startTime * rate + 0.5),
                          static_cast<int64_t>(std::ceil(m_endTime * rate)));

    const bool result = render(m_processor, m_startTime, m_endTime, unit->getBlockSize(), rate,
                               unit->getSampleDuration(), m_realTime, m_updateDisplay, units, 0.0);

    // Suspended by render: the graph changes back before the engine resumes.
    m_channel->setOutputBus(isOutput ? bus : nullptr);
    exportChannel->setInputBus(formerInput);
    m_exportBus = nullptr;
    exportBus = nullptr;
    (void)endExport();
    return result;
}

void ZykChannelExporter::startConsumers()
{
    // The writer thread is the ring's only consumer: it is woken, never helped.
    if (m_exportBus)
        m_exportBus->wakeWriter();
}

bool ZykChannelExporter::waitForQueueRoom()
{
    return !m_exportBus || m_exportBus->waitForQueueRoom();
}

void ZykChannelExporter::waitUntilDrained()
{
    const int64_t deadline = zykexport::nowMs() + 5000;
    while (m_exportBus && !m_exportBus->isQueueEmpty() && !m_exportBus->hasFailed() && zykexport::nowMs() < deadline)
        platform::sleepMilliseconds(5);
}

bool ZykChannelExporter::hasFailed()
{
    return !m_exportBus || m_exportBus->hasFailed();
}

bool ZykChannelExporter::isComplete()
{
    return m_exportBus && m_exportBus->isComplete();
}
