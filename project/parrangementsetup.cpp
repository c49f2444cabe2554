// The project document's traffic with the transport, the audio device and the mixer: applying the
// setup, taking the transport's state back, sample-rate changes and offset changes.

#include "project/parrangement.h"

#include <vector>

#include "foundation/dialog/ialerthandler.h"
#include "foundation/text/ftranslationtable.h"
#include "project/iprojectsetuphost.h"
#include "project/maccessor.h"
#include "project/mbaroffsetcommand.h"
#include "project/mcommandpreparer.h"
#include "project/mcontext.h"
#include "project/mdatanode.h"
#include "project/mdisplayoffsetcommand.h"
#include "project/mmixerinterfaces.h"
#include "project/mprojectlist.h"
#include "project/mprojectsetup.h"
#include "project/mprojectshifter.h"
#include "project/mshufflecommands.h"
#include "project/mtempotrackevent.h"
#include "project/mtrackevent.h"
#include "project/mtraversaltask.h"
#include "transport/time/isignaturetrack.h"

using Orvantide::IPtr;

namespace {

constexpr int32_t kLocateAfterSetup = 6;
constexpr int32_t kChangedMessage = 1;
constexpr int32_t kDefaultTicksPerBar = 1920;
constexpr const char* kModifyOffset = "Modify project offset";

int32_t askSetupQuestion(const char* message, std::initializer_list<const char*> buttons)
{
    std::vector<const char*> texts;
    for (const char* b : buttons)
        texts.push_back(translateText(b));
    return runQuestionAlert(translateText(message), texts.data(), static_cast<int32_t>(texts.size()));
}

void tellSetupAlert(const char* message)
{
    runWarningAlert(translateText(message));
}

// The pan mode of a stored pan law code; -1 leaves the mode.
int32_t panModeOfLaw(int32_t panLaw)
{
    switch (panLaw) {
    case 1:
        return 0;
    case 2:
    case 3:
        return 1;
    case 4:
        return 2;
    case 5:
        return 3;
    case 6:
        return 4;
    default:
        return -1;
    }
}

// Every track of the project, those in folders, the tracks' own sub-tracks and the global tracks
// included, each with the context of its content.
class OffsetTrackCollector : public MTraversalTask {
public:
    struct Entry {
        MTrackEvent* track;
        IPtr<MContext> context;
    };

    int32_t visit(MEvent* event, MContext& context) override
    {
        if (!event->isTrack())
            return kSkip;
        tracks.push_back({static_cast<MTrackEvent*>(event), IPtr<MContext>::adopt(new MContext(context, event))});
        return kDescend;
    }

    std::vector<Entry> tracks;
};

bool isTempoTrackEvent(const MTrackEvent* track)
{
    return track->isA("MTempoTrackEvent");
}

bool isSignatureTrackEvent(const MTrackEvent* track)
{
    return track->isA("MSignatureTrackEvent");
}

int32_t trackElementCount(const MTrackEvent* track)
{
    const MDataNode* node = track->getNode();
    return node ? node->getCount() : 0;
}

// The elements of a node, taken before commands change it.
std::vector<MEvent*> freeTrackElementsOf(const MTrackEvent* track)
{
    std::vector<MEvent*> elements;
    if (const MDataNode* node = track->getNode())
        for (int32_t i = 0; i < node->getCount(); ++i)
            if (MEvent* event = node->getAt(i); event && event->isFreeForEdit())
                elements.push_back(event);
    return elements;
}

} // namespace

bool PArrangement::syncSetupFromTransport()
{
    MProject* list = MProject::instance();
    if (!m_setup || !m_root || !list || list->getActiveRoot() != m_root.get())
        return false;
    IProjectSetupHost* host = IProjectSetupHost::installed();
    if (host) {
        m_setup->setFrameType(host->getTransportFrameType());
        m_setup->setTimeType(host->getTransportTimeType());
    }
    m_setup->setLength(m_root->getLength());
    if (IAudioDeviceSetup* device = host ? host->getAudioDevice() : nullptr)
        m_setup->setSampleSize(device->getSampleSize());
    return true;
}

bool PArrangement::applySetup(bool fromDialog, bool askFlag)
{
    if (!m_root || !m_setup)
        return false;
    IProjectSetupHost* host = IProjectSetupHost::installed();
    const double position = host ? host->getTransportPosition() : 0.0;
    const bool wasRunning = host && host->isTransportRunning();
    if (wasRunning)
        host->stopTransport();

    if (fromDialog) {
        m_root->setStart(0.0);
        m_root->setLength(m_setup->getLength().getSeconds());
    }

    const int32_t panLaw = m_setup->getPanLaw();
    if (IMixerPanSettings* mixer = host ? mixerPanSettingsOf(host->getMixerDevice()) : nullptr) {
        mixer->setOldPanLaw(panLaw == 0 || panLaw == 3);
        if (const int32_t mode = panModeOfLaw(panLaw); mode >= 0)
            mixer->setPanMode(mode);
    }

    if (IAudioDeviceSetup* device = host ? host->getAudioDevice() : nullptr) {
        device->setRecordFileType(m_setup->getRecordFileType());
        device->setRecordSampleSize(m_setup->getSampleSize());
        const double notedRate = device->getSampleRate();
        const double notedPull = device->getPullFactor();
        const double rate = static_cast<double>(m_setup->getSampleRate());
        if (rate != notedRate || m_setup->getPullFactor() != notedPull) {
            if (!device->setSampleRate(rate, m_setup->getPullFactor())) {
                // The setup keeps what the device really runs at, so the next save stores the truth.
                m_setup->setSampleRate(device->getSampleRate());
                (void)m_setup->setPullFactor(device->getPullFactor());
                tellSetupAlert("Samplerate could not be set. This may be due to the sampleclock being set to external sync.");
                deferChanged(kChangedMessage);
            }
        }
        if (device->getSampleSize() != m_setup->getSampleSize() && !device->setSampleSize(m_setup->getSampleSize())) {
            m_setup->setSampleSize(device->getSampleSize());
            tellSetupAlert("Samplesize could not be set.");
            deferChanged(kChangedMessage);
        }
        if (fromDialog) {
            const double timeShift = (host->getTransportStart() - host->getTransportDisplayOffset()) -
                                     (m_setup->getStart().getSeconds() - m_setup->getDisplayOffset().getSeconds());
            const int32_t barShift = host->getTransportBarOffset() - m_setup->getBarOffset();
            if (timeShift != 0.0 || barShift != 0)
                modifyProjectOffset(timeShift, barShift, askFlag);
            if (device->getSampleRate() != notedRate || device->getPullFactor() != notedPull)
                changeSampleRate(static_cast<float>(notedRate), notedPull);
            deferChanged(kChangedMessage);
        }
    }

    if (host) {
        host->setTransportOffsets(m_setup->getStart().getSeconds(), m_setup->getDisplayOffset().getSeconds());
        host->setTransportBarOffset(m_setup->getBarOffset());
        host->setTransportFrameType(m_setup->getFrameType());
        host->setTransportTimeType(m_setup->getTimeType());
        if (fromDialog) {
            host->locateTransport(position, kLocateAfterSetup);
            if (wasRunning)
                host->startTransport();
        }
    }
    return true;
}

void PArrangement::changeSampleRate(float oldRate, double oldPullFactor)
{
    if (!m_root)
        return;
    const double newRate = getSampleRate();
    const double effective = getEffectiveSampleRate();
    if (!(newRate > 0.0) || !(effective > 0.0))
        return;
    const double ratio = static_cast<double>(oldRate) / newRate;
    const double factor = static_cast<double>(oldRate) * oldPullFactor / effective;

    IProjectSetupHost* host = IProjectSetupHost::installed();
    std::vector<IProjectSetupHost::PoolClip> clips;
    if (host)
        host->getPoolClips(*m_root, clips);
    std::vector<CmObject*> linear;
    std::vector<CmObject*> musical;
    bool inUse = false;
    for (const IProjectSetupHost::PoolClip& clip : clips) {
        if (clip.sampleRate != newRate && clip.available)
            (clip.musical ? musical : linear).push_back(clip.clip);
        if (clip.useCount > 0)
            inUse = true;
    }
    if (linear.empty() && musical.empty() && !inUse)
        return;

    if (ratio != 1.0) {
        if (!linear.empty() && askSetupQuestion("Convert audio files to new rate?", {"Convert", "No"}) == 0)
            host->convertClips(*m_root, linear);
        if (!musical.empty() &&
            askSetupQuestion("Do you want to convert the sample rate of tempo-synced clips?\nNote that converting them will not "
                "affect playback.",
                {"Convert", "No"}) == 0)
            host->convertClips(*m_root, musical);
    }
    if (inUse && askSetupQuestion("Do you want to keep audio events at their sample positions?", {"No", "Yes"}) == 1) {
        MCommandPreparer preparer(m_root.get());
        MProjectShifter shifter(preparer, factor);
        (void)m_root->walkTree(shifter, true, false);
        (void)preparer.perform(translateText("Adjust Event Positions"));
    }
    if (host)
        host->refreshAudioViews(*m_root);
}

void PArrangement::modifyProjectOffset(double timeShift, int32_t barShift, bool keepTimecodeWithoutAsking)
{
    if (!m_root || !m_setup)
        return;
    OffsetTrackCollector collector;
    (void)m_root->walkTree(collector, true, true);
    std::vector<OffsetTrackCollector::Entry> tracks;
    bool masterHasContent = false;
    bool contentExists = false;
    for (OffsetTrackCollector::Entry& entry : collector.tracks) {
        if (entry.track->isFolderTrack())
            continue;
        if (isTempoTrackEvent(entry.track) || isSignatureTrackEvent(entry.track))
            masterHasContent = masterHasContent || trackElementCount(entry.track) > 1;
        else
            contentExists = contentExists || trackElementCount(entry.track) > 0;
        tracks.push_back(std::move(entry));
    }
    if (!masterHasContent && !contentExists)
        return;

    MCommandPreparer preparer(m_root.get());
    bool barPositions = false;
    if (timeShift == 0.0 && barShift != 0) {
        if (askSetupQuestion("You have modified the bar offset! Do you want to keep the project content at its bar positions?",
                {"Yes", "No"}) != 0)
            return;
        barPositions = true;
    } else if (timeShift == 0.0) {
        (void)preparer.perform(translateText(kModifyOffset));
        return;
    } else if (barShift != 0) {
        const int32_t answer = askSetupQuestion("You have modified the bar offset as well as the timecode offset! Do you want to "
                                   "keep the project content at its timecode positions or its bar positions?",
                                   {"Timecode positions", "Bar positions", "Neither"});
        if (answer != 0 && answer != 1)
            return;
        barPositions = answer == 1;
    } else {
        if (!keepTimecodeWithoutAsking &&
            askSetupQuestion("You have modified the timecode offset. Do you want keep the project content at its timecode "
                "positions?",
                {"Yes", "No"}) != 0)
            return;
        if (masterHasContent &&
            askSetupQuestion("The master track can not be shifted with this operation. Do you want to go on?", {"Go on", "No"}) != 0)
            return;
    }

    if (!barPositions) {
        for (const OffsetTrackCollector::Entry& entry : tracks) {
            if (isTempoTrackEvent(entry.track) || isSignatureTrackEvent(entry.track))
                continue;
            const MContext& context = *entry.context;
            for (MEvent* event : freeTrackElementsOf(entry.track)) {
                const double position = context.fromSeconds(context.getEventStartSeconds(event) + timeShift);
                preparer.addCommand(new MShiftCommand(event, context.getNode(), position));
            }
        }
        if (!preparer.isEmpty())
            preparer.addCommand(new MDisplayOffsetCommand(this, m_setup->getStart(), m_setup->getDisplayOffset()));
        (void)preparer.perform(translateText(kModifyOffset));
        return;
    }

    int32_t ticksPerBar = kDefaultTicksPerBar;
    Orvantide::BarPosition signature;
    if (Orvantide::ISignatureTrack* signatures = m_root->getSignatureTrack();
        signatures && signatures->getBarPosition(0.0, &signature) && signature.denominator != 0)
        ticksPerBar = kDefaultTicksPerBar / signature.denominator * signature.numerator;
    const double shift = static_cast<double>(barShift) * ticksPerBar;

    // The tempo map as it will be once its events moved: linear content keeps its bar positions
    // measured against that map.
    IPtr<MTempoTrackEvent> shiftedTempo;
    for (const OffsetTrackCollector::Entry& entry : tracks)
        if (isTempoTrackEvent(entry.track))
            shiftedTempo = castTo<MTempoTrackEvent>(IPtr<CmObject>::adopt(entry.track->clone()));
    if (shiftedTempo && shiftedTempo->getNode()) {
        const auto accessor = shiftedTempo->getNode()->newAccessor(MLockMode::kWrite);
        std::vector<MEvent*> moving;
        for (int32_t i = 0; i < shiftedTempo->getNode()->getCount(); ++i)
            if (MEvent* event = shiftedTempo->getNode()->getAt(i); event && event->isFreeForEdit())
                moving.push_back(event);
        for (MEvent* event : moving)
            event->setStart(event->getStart() + shift);
    }
    const TTimeDomain shiftedDomain =
        shiftedTempo ? TTimeDomain(static_cast<Orvantide::ITempoTrack*>(shiftedTempo.get()), m_root->getSignatureTrack())
                     : m_root->makeMusicalDomain();

    for (const OffsetTrackCollector::Entry& entry : tracks) {
        const bool master = isTempoTrackEvent(entry.track) || isSignatureTrackEvent(entry.track);
        const MContext& context = *entry.context;
        const MDataNode* node = entry.track->getNode();
        const bool linear = node && node->getDomain().getFormat() != TTimeDomain::kMusical;
        for (MEvent* event : freeTrackElementsOf(entry.track)) {
            const double ticks = context.toTicks(event->getStart());
            const double position = linear ? context.toLocal(shiftedDomain.convert(context.getTimeFormat(), ticks + shift))
                                           : context.fromTicks(ticks + shift);
            if (master && position <= 0.0) {
                tellSetupAlert("Shifting must be aborted, because the master track would be shifted into the negative!");
                return; // the preparer lets go of everything it collected
            }
            preparer.addCommand(new MShiftCommand(event, context.getNode(), position));
        }
    }
    if (!preparer.isEmpty())
        preparer.addCommand(new MBarOffsetCommand(this, m_setup->getBarOffset()));
    (void)preparer.perform(translateText(kModifyOffset));
}
