#include "midi/events/midieventconversions.h"

#include "midi/events/mmidievent.h"
#include "midi/events/mmidinote.h"
#include "midi/events/mmidisysex.h"
#include "midi/events/pmidievent.h"
#include "midi/events/mscaleevent.h"

namespace {
template <class Kind>
Orvantide::IPtr<MMidiEvent> makeMidiEventKind()
{
    return Orvantide::IPtr<MMidiEvent>::adopt(new Kind);
}
} // namespace

Orvantide::IPtr<MMidiEvent> createMidiEventForStatus(int32_t status)
{
    switch (status) {
    case MMidiEvent::kScaleStatus:
        return makeMidiEventKind<MScaleEvent>();
    case MMidiEvent::kChordStatus:
        return makeMidiEventKind<MChordEvent>();
    case 128:
    case 144:
        return Orvantide::IPtr<MMidiEvent>::adopt(new MMidiNote(0, 0));
    case 160:
        return makeMidiEventKind<MMidiPolyPressure>();
    case 176:
        return makeMidiEventKind<MMidiController>();
    case 192:
        return makeMidiEventKind<MMidiProgramChange>();
    case 208:
        return makeMidiEventKind<MMidiAfterTouch>();
    case 224:
        return makeMidiEventKind<MMidiPitchBend>();
    case 240:
        return makeMidiEventKind<MMidiSysex>();
    default:
        return {};
    }
}

Orvantide::IPtr<PMidiEvent> midiEventToPortEvent(const MMidiEvent& event)
{
    if (const auto* sysex = castTo<MMidiSysex>(const_cast<MMidiEvent*>(&event))) {
        auto port = Orvantide::IPtr<PMidiEvent>::adopt(new PSysexEvent(sysex->getChunk()));
        port->setTime(event.getStart());
        port->setFlags(static_cast<uint16_t>(port->getFlags() | PMidiEvent::kMidiMessage));
        return port;
    }
    const int32_t status = event.getMidiStatus();
    auto port = Orvantide::IPtr<PMidiEvent>::adopt(new PMidiEvent(status, event.getChannel(), 0, 0));
    port->setData1(event.getData1());
    port->setData2(event.getData2());
    port->setTime(event.getStart());
    port->setFlags(static_cast<uint16_t>(port->getFlags() | PMidiEvent::kMidiMessage));
    if (status == 144 || status == MMidiEvent::kChordStatus) {
        port->setData3(event.getData3());
        port->setLength(event.getLength());
    }
    return port;
}

Orvantide::IPtr<MMidiEvent> portEventToMidiEvent(const PMidiEvent& event)
{
    Orvantide::IPtr<MMidiEvent> made;
    const int32_t type = event.getType();
    switch (type) {
    case MMidiEvent::kChordStatus:
        made = makeMidiEventKind<MChordEvent>();
        made->setData1(event.getData1());
        made->setData2(event.getData2());
        break;
    case 128:
        made = Orvantide::IPtr<MMidiEvent>::adopt(new MMidiNote(event.getData1(), 0));
        break;
    case 144:
        made = Orvantide::IPtr<MMidiEvent>::adopt(new MMidiNote(event.getData1(), event.getData2()));
        made->setData3(event.getData3());
        break;
    case 160:
    case 176:
    case 192:
    case 208:
    case 224:
        made = createMidiEventForStatus(type);
        made->setData1(event.getData1());
        made->setData2(event.getData2());
        break;
    case 240: {
        const auto* sysex = castTo<PSysexEvent>(const_cast<PMidiEvent*>(&event));
        auto copy = Orvantide::IPtr<MMidiSysex>::adopt(new MMidiSysex);
        if (sysex)
            (void)copy->getChunk()->appendData(sysex->getChunk()->bytes(), sysex->getByteCount());
        copy->setStart(event.getTime());
        return copy;
    }
    default:
        return {};
    }
    made->setChannel(event.getChannel());
    made->setStart(event.getTime());
    made->setLength(event.getLength());
    return made;
}
