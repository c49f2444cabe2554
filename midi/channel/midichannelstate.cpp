#include "midi/channel/midichannelstate.h"

#include <cmath>

#include "midi/events/mmidievent.h"
#include "midi/events/pcrescendo.h"
#include "midi/events/pmidievent.h"

namespace {

constexpr std::array<bool, 128> makeStateResetTable()
{
    std::array<bool, 128> table{};
    for (const int32_t n : {1, 2, 4, 16, 17, 18, 19, 33, 34, 36, 48, 49, 50, 51, 64, 65, 66, 67, 68, 69})
        table[static_cast<size_t>(n)] = true;
    return table;
}

constexpr std::array<bool, 128> kResetControllers = makeStateResetTable();

bool isStateDataByte(int32_t value)
{
    return value >= 0 && value <= 127;
}

Orvantide::IPtr<PMidiEvent> stateChannelEvent(int32_t status, int32_t data1, int32_t data2, double time)
{
    auto event = Orvantide::IPtr<PMidiEvent>::adopt(new PMidiEvent(status, data1, data2));
    event->setTime(time);
    return event;
}

} // namespace

void MidiChannelState::reset()
{
    active = 0;
    aftertouch = kNone;
    aftertouchTime = 0.0;
    program = kNone;
    pitchBendLsb = kNone;
    pitchBendMsb = kNone;
    pitchBendTime = 0.0;
    controllerValue.fill(kNone);
    controllerMark.fill(0);
    controllerTime.fill(0.0);
    polyPressure.fill(kNone);
    crescendoStart = 0.0;
    crescendoLength = 0.0;
    crescendoStartLevel = kNoLevel;
    crescendoEndLevel = kNoLevel;
}

bool MidiChannelStates::isResetController(int32_t number)
{
    return isStateDataByte(number) && kResetControllers[static_cast<size_t>(number)];
}

void MidiChannelStates::resetAll()
{
    for (MidiChannelState& state : m_channels)
        state.reset();
}

bool MidiChannelStates::record(const PMidiEvent& event, int32_t mark)
{
    const int32_t type = event.getType();
    const int32_t data1 = event.getData1();
    const int32_t data2 = event.getData2();
    if (event.getChannel() < 0 || event.getChannel() > 15 || !isStateDataByte(data1) || !isStateDataByte(data2))
        return false;
    MidiChannelState& state = m_channels[static_cast<size_t>(event.getChannel())];
    switch (type) {
    case PCrescendo::kStatus: {
        const auto* crescendo = castTo<PCrescendo>(const_cast<PMidiEvent*>(&event));
        if (!crescendo)
            return false;
        state.crescendoStart = crescendo->getTime();
        state.crescendoLength = crescendo->getLength();
        state.crescendoStartLevel = crescendo->getStartLevel();
        state.crescendoEndLevel = crescendo->getEndLevel();
        break;
    }
    case 160:
        state.polyPressure[static_cast<size_t>(data1)] = static_cast<uint8_t>(data2);
        break;
    case 176:
        state.controllerValue[static_cast<size_t>(data1)] = static_cast<uint8_t>(data2);
        state.controllerMark[static_cast<size_t>(data1)] = static_cast<uint8_t>(mark);
        if (mark != 0)
            state.controllerTime[static_cast<size_t>(data1)] = event.getTime();
        break;
    case 192:
        state.program = static_cast<uint8_t>(data1);
        break;
    case 208:
        state.aftertouch = static_cast<uint8_t>(data1);
        if (mark != 0)
            state.aftertouchTime = event.getTime();
        break;
    case 224:
        state.pitchBendLsb = static_cast<uint8_t>(data1);
        state.pitchBendMsb = static_cast<uint8_t>(data2);
        if (mark != 0)
            state.pitchBendTime = event.getTime();
        break;
    case 240:
        break;
    default:
        return false;
    }
    state.active = 1;
    return true;
}

void MidiChannelStates::emitChase(PortEvents& list, double time) const
{
    for (int32_t channel = 0; channel < 16; ++channel) {
        const MidiChannelState& state = m_channels[static_cast<size_t>(channel)];
        if (!state.active)
            continue;
        if (state.aftertouch != MidiChannelState::kNone)
            list.push_back(stateChannelEvent(0xD0 + channel, state.aftertouch, 255, time));
        if (state.pitchBendLsb != MidiChannelState::kNone)
            list.push_back(stateChannelEvent(0xE0 + channel, state.pitchBendLsb, state.pitchBendMsb, time));
        for (int32_t n = 0; n < 128; ++n) {
            const auto at = static_cast<size_t>(n);
            if (state.controllerValue[at] != MidiChannelState::kNone)
                list.push_back(stateChannelEvent(0xB0 + channel, n, state.controllerValue[at], time));
            if (state.polyPressure[at] != MidiChannelState::kNone)
                list.push_back(stateChannelEvent(0xA0 + channel, n, state.polyPressure[at], time));
        }
        if (state.program != MidiChannelState::kNone)
            list.push_back(stateChannelEvent(0xC0 + channel, state.program, 255, time));
        if (state.crescendoStartLevel != MidiChannelState::kNoLevel &&
            state.crescendoStart + state.crescendoLength > time) {
            auto crescendo = Orvantide::IPtr<PCrescendo>::adopt(
                new PCrescendo(state.crescendoStartLevel, state.crescendoEndLevel));
            crescendo->setChannel(channel);
            crescendo->setRange(state.crescendoStart, state.crescendoLength);
            crescendo->setTime(time);
            crescendo->setLength(state.crescendoLength - (time - state.crescendoStart));
            list.push_back(crescendo);
        }
    }
}

void MidiChannelStates::emitReset(PortEvents& list, double time)
{
    for (int32_t channel = 0; channel < 16; ++channel) {
        MidiChannelState& state = m_channels[static_cast<size_t>(channel)];
        if (!state.active)
            continue;
        if (isStateDataByte(state.aftertouch)) {
            list.push_back(stateChannelEvent(0xD0 + channel, 0, 0, time));
            state.aftertouch = MidiChannelState::kNone;
        }
        if (state.pitchBendLsb != MidiChannelState::kNone) {
            list.push_back(stateChannelEvent(0xE0 + channel, 0, 64, time));
            state.pitchBendLsb = MidiChannelState::kNone;
        }
        for (int32_t n = 0; n < 128; ++n) {
            const auto at = static_cast<size_t>(n);
            if (isStateDataByte(state.controllerValue[at]) && kResetControllers[at]) {
                list.push_back(stateChannelEvent(0xB0 + channel, n, 0, time));
                state.controllerValue[at] = MidiChannelState::kNone;
            }
            if (isStateDataByte(state.polyPressure[at])) {
                list.push_back(stateChannelEvent(0xA0 + channel, n, 0, time));
                state.polyPressure[at] = MidiChannelState::kNone;
            }
        }
    }
}

void MidiChannelStates::retime(double time)
{
    const double moved = std::fabs(time) < 1e-5 ? -1e-7 : time;
    for (MidiChannelState& state : m_channels) {
        if (state.aftertouchTime != 0.0)
            state.aftertouchTime = moved;
        if (state.pitchBendTime != 0.0)
            state.pitchBendTime = moved;
        if (!state.active)
            continue;
        for (double& controllerTime : state.controllerTime) {
            if (controllerTime != 0.0)
                controllerTime = moved;
        }
    }
}

bool MidiChannelStates::isMarked(const PMidiEvent& event) const
{
    const MidiChannelState& state = channel(event.getChannel());
    switch (event.getType()) {
    case 208:
        return state.aftertouchTime != 0.0;
    case 224:
        return state.pitchBendTime != 0.0;
    case 176:
        return isStateDataByte(event.getData1()) && state.controllerMark[static_cast<size_t>(event.getData1())] != 0;
    default:
        return false;
    }
}

double MidiChannelStates::timeOf(int32_t type, int32_t number, int32_t channelIndex) const
{
    if (number < 0 || number > 127 || channelIndex < 0 || channelIndex > 15)
        return -1.0;
    const MidiChannelState& state = m_channels[static_cast<size_t>(channelIndex)];
    if (type == 208)
        return state.aftertouchTime;
    if (type == 224)
        return state.pitchBendTime;
    return state.controllerTime[static_cast<size_t>(number)];
}

bool MidiChannelStates::createEvents(ProjectEvents& eventList, double position) const
{
    auto add = [&eventList, position](Orvantide::IPtr<MMidiEvent> event, int32_t channelIndex) {
        event->setStart(position);
        event->setChannel(channelIndex);
        eventList.push_back(std::move(event));
    };
    for (int32_t channelIndex = 0; channelIndex < 16; ++channelIndex) {
        const MidiChannelState& state = m_channels[static_cast<size_t>(channelIndex)];
        if (!state.active)
            continue;
        if (state.aftertouch >= 1 && state.aftertouch <= 127)
            add(Orvantide::IPtr<MMidiEvent>::adopt(new MMidiAfterTouch(state.aftertouch)), channelIndex);
        if (state.pitchBendLsb != MidiChannelState::kNone)
            add(Orvantide::IPtr<MMidiEvent>::adopt(new MMidiPitchBend(state.pitchBendLsb, state.pitchBendMsb)),
                channelIndex);
        for (int32_t n = 0; n < 128; ++n) {
            const auto at = static_cast<size_t>(n);
            const uint8_t value = state.controllerValue[at];
            if (value >= 1 && value <= 127 && kResetControllers[at])
                add(Orvantide::IPtr<MMidiEvent>::adopt(new MMidiController(n, value)), channelIndex);
            const uint8_t pressure = state.polyPressure[at];
            if (pressure >= 1 && pressure <= 127)
                add(Orvantide::IPtr<MMidiEvent>::adopt(new MMidiPolyPressure(n, pressure)), channelIndex);
        }
    }
    return !eventList.empty();
}

bool MidiChannelStates::matches(const PMidiEvent& event) const
{
    const int32_t data1 = event.getData1();
    const int32_t data2 = event.getData2();
    if (!isStateDataByte(data1) || !isStateDataByte(data2))
        return false;
    const MidiChannelState& state = channel(event.getChannel());
    switch (event.getType()) {
    case 160:
        return state.polyPressure[static_cast<size_t>(data1)] == data2;
    case 176:
        return state.controllerValue[static_cast<size_t>(data1)] == data2;
    case 192:
        return state.program == data1;
    case 208:
        return state.aftertouch == data1;
    case 224:
        return state.pitchBendLsb == data1 && state.pitchBendMsb == data2;
    default:
        return false;
    }
}
