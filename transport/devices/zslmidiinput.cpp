#include "transport/devices/zslmidiinput.h"

#include <cmath>

#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "midi/events/pmidievent.h"
#include "midi/pmididevice.h"
#include "transport/devices/zyklinkdevice.h"
#include "transport/time/tgtransport.h"

CM_CLASS_WITHOUT_RECORD(ZslMidiInput)

namespace {

// Samples on the link's 32-bit time; 0xFFFFFFFF means "at once", so a time never reaches it.
uint32_t zslSampleTime(double seconds, double rate)
{
    const double samples = std::trunc(seconds * rate);
    if (!(samples > 0.0))
        return 0;
    return samples >= 4294967294.0 ? 0xFFFFFFFEu : static_cast<uint32_t>(samples);
}

} // namespace

ZslMidiInput::ZslMidiInput(PDeviceNode* owner, const char* name, int32_t port)
    : PPort(owner, name), m_port(port)
{
    setFlag(kDeviceInput | kMulti | kNoPassThrough, true);
}

ZykLinkDevice* ZslMidiInput::linkDevice() const
{
    return dynamic_cast<ZykLinkDevice*>(getOwner());
}

bool ZslMidiInput::sendDirect(PEvent* event)
{
    ZykLinkDevice* device = linkDevice();
    auto* midi = castTo<PMidiEvent>(event);
    if (!device || !device->isLinkActive() || !midi)
        return false;
    const int32_t kind = midi->getStatus();
    if (kind < 0x80 || kind >= 0xF0)
        return true;
    TGTransport* engine = device->engine();
    const double rate = engine ? engine->getSampleRate() : device->getSampleRate();
    const bool running = engine && engine->getEngineState() == TGTransport::EngineState::kRunning;
    uint32_t time = 0xFFFFFFFFu;
    bool timed = false;
    if (midi->getFlags() & PMidiEvent::kPlayNow) {
        timed = true;
    } else if (midi->getTime() > 0.0) {
        time = zslSampleTime(midi->getTime(), rate);
        timed = true;
    }
    const auto channel = static_cast<uint8_t>(midi->getChannel() & 0x0F);
    const uint8_t bytes[4] = {static_cast<uint8_t>(kind | channel), static_cast<uint8_t>(midi->getData1()),
                              static_cast<uint8_t>(midi->getData2()), static_cast<uint8_t>(m_port)};
    Orvantide::ZslPacketSender& sender = device->outputFilter()->sender();
    (void)sender.queueMidi(time, bytes, 0, running);
    if (kind == PMidiEvent::kNoteOn && midi->getData2() > 0 && midi->getLength() > 0.0 && timed) {
        const uint8_t off[4] = {static_cast<uint8_t>(PMidiEvent::kNoteOff | channel), bytes[1],
                                static_cast<uint8_t>(midi->getData3()), bytes[3]};
        (void)sender.queueMidi(zslSampleTime(midi->getEnd(), rate), off, 0, running);
    }
    return true;
}

int32_t ZslMidiInput::notify(FMessage& message)
{
    if (handleResetMidi(message, *this))
        return 1;
    return PPort::notify(message);
}
