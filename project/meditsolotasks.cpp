#include "project/meditsolotasks.h"

#include "project/mevent.h"
#include "project/mmixerinterfaces.h"
#include "project/mtrack.h"
#include "project/mtrackevent.h"
#include "studio/devices/pdevicenode.h"
#include "studio/devices/psolohandler.h"
#include "studio/studio/psolomanager.h"

namespace {

constexpr uint32_t kEditKey = MEvent::fourCC('E', 'd', 'i', 't');

// Tracks of audio: device tracks, instrument tracks and audio tracks (by class name, so that kinds
// made later take part without this file knowing them).
MTrackEvent* audioTrackOf(MEvent* event)
{
    if (!event->isA("MTrackEvent"))
        return nullptr;
    if (!event->isA("MDeviceTrackEvent") && !event->isA("MInstrumentTrackEvent") && !event->isA("MAudioTrackEvent"))
        return nullptr;
    return static_cast<MTrackEvent*>(event);
}

int32_t walkOn(MEvent* event)
{
    return event->getNode() ? MTraversalTask::kDescend : MTraversalTask::kSkip;
}

} // namespace

uint32_t editSoloKey()
{
    return kEditKey;
}

MSetEditSoloForAudio::MSetEditSoloForAudio() : m_manager(PSoloManager::instance()) {}

int32_t MSetEditSoloForAudio::visit(MEvent* event, MContext& context)
{
    (void)context;
    if (!event)
        return kSkip;
    if (MTrackEvent* track = audioTrackOf(event)) {
        PSoloHandler* handler = track->getSoloHandler();
        MTrack* link = track->getChannelLink();
        IMixerChannelInfo* channel = mixerChannelInfoOf(link ? link->getDevice() : nullptr);
        if (channel && handler) {
            bool slotFrozen = false;
            const bool frozen = channel->isChannelFrozen() ||
                                (channel->getInstrumentSlotFrozen(slotFrozen) && slotFrozen);
            if (frozen && !handler->isSoloed()) {
                track->attributes().setInt64(kEditKey, 1);
                (void)m_manager.setSolo(handler, true);
            }
        }
    }
    return walkOn(event);
}

MResetEditSoloForAudio::MResetEditSoloForAudio() : m_manager(PSoloManager::instance()) {}

int32_t MResetEditSoloForAudio::visit(MEvent* event, MContext& context)
{
    (void)context;
    if (!event)
        return kSkip;
    if (MTrackEvent* track = audioTrackOf(event)) {
        int64_t marked = 0;
        const FIntIDAttributeList* attributes = track->getAttributes();
        const bool hasMark = attributes && attributes->getInt64(kEditKey, marked);
        if (PSoloHandler* handler = track->getSoloHandler(); handler && hasMark && marked != 0)
            (void)m_manager.setSolo(handler, false);
        if (hasMark)
            track->attributes().remove(kEditKey);
    }
    return walkOn(event);
}
