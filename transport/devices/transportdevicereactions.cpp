// How the transport device answers its parameters, the engine's state changes and the idle tick:
// controls change parameters, the reactions turn them into commands of the transport target, and
// the engine's state comes back into the parameters so that every control shows it.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "foundation/dialog/ialerthandler.h"
#include "foundation/message/fmessage.h"
#include "foundation/text/ftranslationtable.h"
#include "project/gcommandmanager.h"
#include "project/mmarkertrack.h"
#include "studio/studio/istudiohost.h"
#include "transport/devices/defaultshuttleclockprovider.h"
#include "transport/devices/ishuttleclockprovider.h"
#include "transport/devices/itransportcontrolmaster.h"
#include "transport/devices/transportdevice.h"
#include "transport/time/isignaturetrack.h"
#include "transport/time/itempotrack.h"
#include "transport/time/teternaltoprojecttransformer.h"
#include "transport/time/tgtransport.h"
#include "transport/time/ttimedisplayformats.h"
#include "transport/time/ttimedomain.h"

namespace {

constexpr double kDisplayHoldSeconds = 2.0;
constexpr double kBarLineTolerance = 0.001;
constexpr int32_t kActivityFall = 3;

// A position edit that began while the engine ran restarts the transport when it ends; these span
// every device, as the edit gesture does.
bool s_positionWasRunning = false;
bool s_positionEditInProgress = false;

bool isFrameFormatCode(int32_t code)
{
    return (code >= 2 && code <= 7) || (code >= 11 && code <= 15);
}

bool isFinitePosition(const TTime& time)
{
    return std::isfinite(time.getValue());
}

TTime inSeconds(double value)
{
    return TTime(gSecondsDomain, value);
}

} // namespace

// --- small helpers

bool TransportDevice::engineRuns() const
{
    if (!m_engine)
        return false;
    // A start still in the queue counts: a stop pressed before the timer thread took it must stop.
    const TGTransport::EngineState state = m_engine->getEngineState();
    return state == TGTransport::EngineState::kWaiting || state == TGTransport::EngineState::kRunning ||
           m_engine->getRequestedState() == TGTransport::EngineState::kRunning;
}

int32_t TransportDevice::engineMode() const
{
    return m_engine ? static_cast<int32_t>(m_engine->getTransportMode()) : 0;
}

bool TransportDevice::modifierHeld(int32_t bits) const
{
    return (studioHost().getKeyModifiers() & bits) != 0;
}

bool TransportDevice::machineCycles() const
{
    return isMachineControlActive() && (m_machineFlags & kMachineAllowCycle);
}

void TransportDevice::tellMetronome(const char* name, int32_t state)
{
    if (!m_metronome)
        return;
    FMessage message(name);
    if (state >= 0)
        message.setInt64Arg("State", state);
    m_metronome->notify(message);
}

void TransportDevice::tellMetronomeActivation()
{
    tellMetronome(m_metronomeOn.getValue() || m_precountOn.getValue() ? "Activate" : "Deactivate");
}

void TransportDevice::runCommand(const char* category, const char* name)
{
    if (GCommandManager* commands = GCommandManager::existing())
        commands->dispatch(category, name, true);
}

void TransportDevice::waitForEngine()
{
    if (m_commandWait)
        m_commandWait();
    else if (m_engine)
        (void)m_engine->waitForCommands();
}

void TransportDevice::targetLocate(const TTime& position)
{
    if (m_target && isFinitePosition(position))
        m_target->positionSet(position);
}

void TransportDevice::targetStart()
{
    if (m_target)
        m_target->transportStarted();
}

void TransportDevice::targetStop()
{
    if (m_target)
        m_target->transportStopped();
}

void TransportDevice::releaseWindButton(UValue& button)
{
    if (button.getValue())
        button.setValueAndSend(0);
}

double TransportDevice::punchOutStop() const
{
    double stop = m_cycleRightTime.getTime().getSeconds();
    if (m_usePostRoll.getValue())
        stop += m_postRoll.getTime().getSeconds();
    return stop;
}

double TransportDevice::preRollSeconds() const
{
    return m_preRoll.getTime().getSeconds();
}

// --- what the device is told

void TransportDevice::update(CmObject* sender, int32_t message)
{
    if (sender && m_engine && sender == static_cast<CmObject*>(m_engine)) {
        if (message == 1)
            stateMirror();
        return;
    }
    if (sender && sender->isA("UValue")) {
        valueChanged(static_cast<UValue*>(sender));
        return;
    }
    PDevice::update(sender, message);
}

void TransportDevice::valueChanged(UValue* value)
{
    if (engineMode() == static_cast<int32_t>(ITransport::Mode::kOffline)) {
        // An offline process drives the engine: parameters do not command it.
        refreshButtons();
        return;
    }
    const int32_t tag = value->getTag();
    const bool on = value->getValue() != 0;
    if (markerButton(tag))
        return;
    switch (tag) {
    case 1:
        if (on)
            runCommand("Transport", "Return to Zero");
        return;
    case 2:
        if (on)
            runCommand("Transport", "Goto End");
        return;
    case 3:
    case 4: {
        if (!on || !m_markerTrack)
            return;
        double position = m_displayTime.getTime().getSeconds();
        const bool next = tag == 3;
        if (m_markerTrack->getNeighbourMarker(
                next ? Orvantide::IMarkerTrack::kNext : Orvantide::IMarkerTrack::kPrevious, position))
            locate(inSeconds(position), kLocateOrdinary);
        else if (next)
            runCommand("Transport", "Goto End");
        else if (!next)
            locate(inSeconds(0.0), kLocateOrdinary); // nothing before: the project's start
        return;
    }
    case 5:
    case 6:
        if (on && !m_recording)
            stepBar(tag == 5);
        return;
    case 4015:
        startChanged();
        return;
    case 4016:
        stopChanged();
        return;
    case 4017:
    case 4018:
    case 4112:
    case 4113:
        windChanged(tag);
        return;
    case 4019:
        recordPressed();
        return;
    case 4116:
        if (on)
            oneButtonRecord();
        return;
    case 4020:
        if (m_engine)
            m_engine->setPunchIn(on);
        changed(1);
        return;
    case 4021:
        if (m_engine) {
            m_engine->setPunchOut(on);
            if (m_recording && stopsAfterAutomaticPunchOut() && !on)
                m_engine->setStopTime(-1.0, true);
        }
        changed(1);
        return;
    case 4022:
        cycleChanged();
        return;
    case 4023:
        timeChanged();
        return;
    case 4024:
        if (m_engine)
            m_displayHold = m_engine->getClockTime() + kDisplayHoldSeconds;
        return;
    case 4025:
        timeFormatChanged();
        return;
    case 4103:
        m_time2.setDomain(m_timeFormat2.getDomain());
        m_timeDomain2.setDomain(m_timeFormat2.getDomain());
        return;
    case 4106:
        if (on)
            swapTimeFormats();
        return;
    case 4026:
        tempoChanged();
        return;
    case 4027:
        signatureChanged();
        return;
    case 4028:
        if (m_engine)
            m_engine->setPunchInPosition(m_punchInTime.getTime());
        changed(1);
        return;
    case 4029:
        if (m_engine)
            m_engine->setPunchOutPosition(m_punchOutTime.getTime());
        changed(1);
        return;
    case 4030:
    case 4031:
        locatorChanged(tag == 4030);
        return;
    case 4032:
    case 4033:
    case 4036:
        if (m_engine)
            m_engine->deferChanged(1);
        return;
    case 4037:
    case 4038:
        rollSwitchChanged(tag == 4037);
        return;
    case 4034:
        syncChanged();
        return;
    case 4099:
        metronomeChanged();
        return;
    case 4100:
        precountChanged();
        return;
    case 4101:
        masterChanged();
        return;
    case 4096:
    case 4097:
        if (on && !m_recording)
            nudge(tag == 4096 ? 1 : -1);
        return;
    default:
        return;
    }
}

// Locator and marker buttons; false for any other tag.
bool TransportDevice::markerButton(int32_t tag)
{
    UValue* value = nullptr;
    if (tag >= 1000 && tag <= 1011)
        value = &m_toMarker[tag - 1000];
    else if (tag >= 1100 && tag <= 1111)
        value = &m_setMarker[tag - 1100];
    else if (tag >= 1200 && tag <= 1214)
        value = &m_markerButtons[tag - 1200];
    const bool on = value && value->getValue() != 0;
    switch (tag) {
    case 1300:
        locate(m_cycleLeftTime.getTime(), kLocateOrdinary);
        return true;
    case 1301:
        locate(m_cycleRightTime.getTime(), kLocateOrdinary);
        return true;
    case 1302:
        m_cycleLeftTime.commitTime(m_displayTime.getTime());
        return true;
    case 1303:
        m_cycleRightTime.commitTime(m_displayTime.getTime());
        return true;
    case 1304:
    case 1305:
        if ((tag == 1304 ? m_markerButtonL : m_markerButtonR).getValue()) {
            const bool left = tag == 1304;
            if (modifierHeld(~0))
                (left ? m_setLeftLocator : m_setRightLocator).setValueAndSend(1);
            else
                (left ? m_toLeftLocator : m_toRightLocator).setValueAndSend(1);
        }
        return true;
    case 0:
        if (m_markerWindow.getValue() && m_markerTrack)
            m_markerTrack->openMarkerWindow();
        return true;
    default:
        break;
    }
    if (tag >= 1000 && tag <= 1011) {
        if (on)
            toMarker(tag - 999);
        return true;
    }
    if (tag >= 1100 && tag <= 1111) {
        if (on)
            setMarker(tag - 1099);
        return true;
    }
    if (tag >= 1200 && tag <= 1214) {
        if (on) {
            if (modifierHeld(~0))
                setMarker(tag - 1199);
            else
                toMarker(tag - 1199);
        }
        return true;
    }
    return false;
}

// --- start, stop, wind, record

void TransportDevice::startChanged()
{
    if (m_countIn && m_metronome) {
        countInStop();
        return;
    }
    if (!m_start.getValue())
        return;
    if (winding()) {
        targetLocate(m_time.getTime());
        targetStart();
        m_windingForward = m_windingBackward = false;
        return;
    }
    if (engineRuns()) {
        TEternalToProjectTransformer::instance().stepToNextEntry();
        return;
    }
    if (m_displayHold != 0.0) {
        m_displayHold = 0.0;
        m_startPosition = m_displayTime.getTime();
        m_scrubProvider->setShuttlePosition(inSeconds(m_displayTime.getTime().getSeconds()));
    } else {
        m_startPosition = m_time.getTime();
    }
    if (m_usePreRoll.getValue() && preRollSeconds() != 0.0)
        targetLocate(inSeconds(m_startPosition.getSeconds() - preRollSeconds()));
    m_startPending = true;
    targetStart();
}

void TransportDevice::stopChanged()
{
    m_prerolling.setValue(0);
    if (m_oneButtonRecordArmed) {
        m_oneButtonRecordArmed = false;
        m_punchOut.setValueAndSend(0);
    }
    const bool wasPending = m_recordPending || m_startPending;
    m_recordPending = m_startPending = false;
    m_scrubProvider->stopShuttle();
    if (m_engine) {
        m_engine->setTransportMode(ITransport::Mode::kNormal);
        m_engine->setStopTime(-1.0, false);
    }
    if (m_countIn) {
        countInStop();
        m_machineStep = 0;
        return;
    }
    if (m_stop.getValue()) {
        const bool runs = engineRuns();
        if (!runs && !isMachineControlActive() && !wasPending) {
            if (!winding()) {
                // Stop while stopped returns to where the last start or record began.
                if (m_engine && m_engine->getPosition() > m_startPosition) {
                    m_time.setTime(m_startPosition);
                    targetLocate(m_startPosition);
                    m_displayTime.setTime(m_startPosition);
                }
                m_machineStep = 0;
                return;
            }
            for (UValue* button : {&m_rewind, &m_forward, &m_fastRewind, &m_fastForward})
                releaseWindButton(*button);
            m_windingForward = m_windingBackward = false;
            if (m_engine)
                m_startPosition = m_engine->getPosition();
            m_transportPart.stop();
            return;
        }
        if (!runs) {
            m_start.setValue(0);
            m_stop.setValue(1);
            m_record.setValue(0);
        }
        targetStop();
        if (!winding()) {
            if (returnsToStartOnStop())
                m_time.setTime(m_startPosition);
            else if (m_engine)
                m_time.setTime(m_engine->getPosition());
            if (m_target == static_cast<ITransport*>(m_engine) || returnsToStartOnStop()) {
                targetLocate(m_time.getTime());
                m_displayTime.setTime(m_time.getTime());
            }
        }
        m_windingForward = m_windingBackward = false;
    }
    m_machineStep = 0;
}

void TransportDevice::windChanged(int32_t tag)
{
    const bool forward = tag == 4017 || tag == 4113;
    const bool fast = tag == 4113 || tag == 4112;
    bool& mine = forward ? m_windingForward : m_windingBackward;
    bool& other = forward ? m_windingBackward : m_windingForward;
    UValue& button = forward ? m_forward : m_rewind;
    UValue& fastButton = forward ? m_fastForward : m_fastRewind;
    UValue& otherButton = forward ? m_rewind : m_forward;

    if (m_recording) {
        mine = false;
        m_scrubProvider->stopShuttle();
        refreshButtons();
        return;
    }
    if (!button.getValue() && !fastButton.getValue() && !other) {
        if (!mine && !m_machineWinding)
            return;
        // Released: the transport goes where the display stands.
        const bool runs = engineRuns();
        if (isMachineControlActive()) {
            m_machineSlave->wind(0.0);
            m_localWind = false;
        } else {
            targetLocate(m_displayTime.getTime());
        }
        if (runs)
            targetStart();
        mine = false;
        m_machineWinding = false;
        m_scrubProvider->stopShuttle();
        return;
    }
    if (!mine) {
        double speed = forward ? m_windSpeed : -m_windSpeed;
        if (isMachineControlActive()) {
            const bool accepted = m_machineSlave->wind(speed);
            other = false;
            otherButton.setValue(0);
            if (accepted) {
                m_machineWinding = true;
                return;
            }
            m_localWind = true;
            targetStop();
        } else if (m_playing && stopsPlaybackWhileWinding()) {
            targetStop();
        }
        if (fast || modifierHeld(kModifierShift))
            speed *= m_fastWindFactor;
        if (engineMode() == static_cast<int32_t>(ITransport::Mode::kNormal))
            m_scrubProvider->startShuttle(m_displayTime.getTime().getSeconds(),
                                          m_engine ? m_engine->getClockTime() : 0.0, 0, speed);
        other = false;
        otherButton.setValue(0);
        mine = true;
        return;
    }
    if (other) {
        mine = false;
        m_machineWinding = false;
        m_scrubProvider->stopShuttle();
        button.setValue(0);
    }
}

void TransportDevice::recordPressed()
{
    m_scrubProvider->stopShuttle();
    m_recordPending = true;
    if (!m_record.getValue() || m_playing) {
        if (m_countIn)
            countInStop();
        recordChanged();
        m_recordPending = false;
        return;
    }
    m_windingForward = m_windingBackward = false;
    const bool preRoll = m_usePreRoll.getValue() && preRollSeconds() != 0.0;
    if (m_syncActive.getValue()) {
        // The engine records from the moment the external source starts it.
        if (m_target == static_cast<ITransport*>(m_engine))
            return;
        if (!preRoll) {
            targetStart();
        } else {
            locate(inSeconds(m_displayTime.getTime().getSeconds() - preRollSeconds()), kLocateOrdinary);
            recordChanged();
        }
        return;
    }
    if (m_displayHold != 0.0 && m_engine && m_engine->getClockTime() > m_displayHold) {
        m_displayHold = 0.0;
        m_startPosition = m_displayTime.getTime();
        targetLocate(m_startPosition);
        m_scrubProvider->setShuttlePosition(inSeconds(m_displayTime.getTime().getSeconds()));
    } else {
        m_startPosition = m_time.getTime();
    }
    TTime start(m_startPosition);
    if (m_recordFromLeftLocator.getValue()) {
        start = m_cycleLeftTime.getTime();
        m_startPosition = start;
    }
    if (m_engine && stopsAfterAutomaticPunchOut() && m_punchOut.getValue() &&
        m_startPosition < m_cycleRightTime.getTime() && !m_engine->isCycleOn())
        m_engine->setStopTime(punchOutStop(), true);
    if (m_metronome && m_precountOn.getValue() && !m_usePreRoll.getValue() && !m_countIn) {
        TTime p(m_startPosition);
        precountStart(p);
        m_startPosition = p;
        locate(p, kLocateOrdinary);
        waitForEngine();
        countInStart();
        return;
    }
    tellMetronome("Record with Preroll", m_usePreRoll.getValue() && preRollSeconds() > 0.0 ? 1 : 0);
    if (m_countIn)
        countInStop();
    if (m_recordFromLeftLocator.getValue()) {
        locate(start, kLocateOrdinary);
        waitForEngine();
    }
    recordChanged();
}

void TransportDevice::recordChanged()
{
    if (m_record.getValue() && !m_recording) {
        if (m_playing) {
            if (m_engine)
                m_engine->requestStartRecording();
        } else {
            if (m_usePreRoll.getValue() && preRollSeconds() != 0.0) {
                if (m_displayHold != 0.0) {
                    m_displayHold = 0.0;
                    m_startPosition = m_displayTime.getTime();
                    targetLocate(m_startPosition);
                } else {
                    m_startPosition = m_time.getTime();
                }
                double r = m_startPosition.getSeconds() - preRollSeconds();
                if (m_preRoll.getDomain().isMusical() && m_engine) {
                    // The pre-roll counts musical time back from the start.
                    const TTime& amount = m_preRoll.getTime();
                    const double ticks = amount.getDomain().isMusical()
                                             ? std::floor(amount.getValue() + 0.0000001)
                                             : m_engine->secondsToTicks(amount.getSeconds());
                    r = m_engine->ticksToSeconds(m_engine->secondsToTicks(m_startPosition.getSeconds()) -
                                                 ticks);
                }
                targetLocate(inSeconds(r));
                targetStart();
                waitForEngine();
                if (m_engine)
                    m_engine->setRecordStart(m_startPosition);
            } else {
                tellMetronome("WillRecord");
                m_startPosition = m_displayTime.getTime();
                targetStart();
                if (m_engine)
                    m_engine->requestStartRecording();
            }
            m_playing = true;
        }
        m_recording = true;
    } else if (!m_record.getValue() && m_recording) {
        if (deactivatesPunchInOnStop()) {
            m_punchIn.setValue(0);
            if (m_engine)
                m_engine->setPunchIn(false);
        }
        if (m_engine)
            m_engine->requestStopRecording();
        m_recording = false;
    }
    refreshButtons();
}

void TransportDevice::oneButtonRecord()
{
    const TTime& left = m_cycleLeftTime.getTime();
    if (!(left.getSeconds() > 0.0 && left < m_cycleRightTime.getTime()))
        return;
    if (m_cycle.getValue())
        m_cycle.setValueAndSend(0);
    m_punchOutTime.commitTime(m_cycleRightTime.getTime());
    m_punchOut.setValueAndSend(1);
    m_oneButtonRecordArmed = true;
    m_oneButtonRecord.setValue(0);
    m_record.setValueAndSend(1);
}

void TransportDevice::refreshButtons()
{
    m_stop.setValue(!(m_playing || m_countIn));
    if (!m_startPending)
        m_start.setValue(m_playing);
    m_forward.setValue(m_windingForward);
    m_rewind.setValue(m_windingBackward);
    if (!m_recordPending)
        m_record.setValue(m_recording);
    if (m_recording)
        m_recordPending = false;
    if (m_playing)
        m_countIn = m_startPending = false;
}

void TransportDevice::countInStart()
{
    m_countIn = true;
    m_playing = false;
    m_recording = true;
    m_windingForward = m_windingBackward = false;
    refreshButtons();
    tellMetronome("CountIn");
}

void TransportDevice::countInStop()
{
    m_countIn = m_playing = m_recording = false;
    m_windingForward = m_windingBackward = false;
    refreshButtons();
    tellMetronome("CountInStop");
}

void TransportDevice::precountStart(TTime& p)
{
    if (!m_engine)
        return;
    Orvantide::IPtr<Orvantide::ISignatureTrack> track = m_engine->getSignatureTrack();
    if (!track)
        return;
    const TTimeDomain musical = m_engine->getProjectDomain();
    Orvantide::BarPosition bar;
    if (!track->getBarPosition(p.getValueIn(musical) + 1.0, &bar))
        return;
    p = TTime(gSecondsDomain, TTime(musical, static_cast<double>(bar.barStart)).getSeconds());
}

// --- punch, cycle, position and formats

void TransportDevice::cycleChanged()
{
    if (m_oneButtonRecordArmed) {
        m_cycle.setValue(0);
        return;
    }
    if (!m_recording && m_engine) {
        if (machineCycles()) {
            m_cycleRequest.setValue(m_cycle.getValue());
            m_engine->setCycle(false);
        } else {
            m_engine->setCycle(m_cycle.getValue() != 0);
        }
    }
    if (!isMachineControlActive() && m_engine)
        m_cycle.setValue(m_engine->isCycleOn());
    m_cycleRequest.setValue(m_cycle.getValue());
    changed(1);
}

void TransportDevice::timeChanged()
{
    if (m_recording)
        return;
    const int32_t mode = engineMode();
    if (mode == static_cast<int32_t>(ITransport::Mode::kPreview)) {
        targetLocate(m_time.getTime());
        m_scrubProvider->setShuttlePosition(inSeconds(m_time.getTime().getSeconds()));
        return;
    }
    if (mode != static_cast<int32_t>(ITransport::Mode::kNormal))
        return;
    if (!s_positionEditInProgress) {
        s_positionWasRunning = engineRuns();
        if (m_time.isEditing())
            s_positionEditInProgress = true;
    }
    if (!isMachineControlActive() || !m_locateByMachine)
        targetLocate(m_time.getTime());
    m_locateByMachine = false;
    if (m_time.isEditing())
        return;
    if (s_positionWasRunning) {
        m_startPosition = m_time.getTime();
        targetStart();
        s_positionWasRunning = false;
    }
    s_positionEditInProgress = false;
}

void TransportDevice::timeFormatChanged()
{
    if (m_engine && m_engine->getDisplayDomain().getFormat() != m_timeFormat.getFormat())
        m_engine->setDisplayFormat(m_timeFormat.getFormat());
    m_timeDomain.setDomain(m_timeFormat.getDomain());
    changed(1);
}

void TransportDevice::swapTimeFormats()
{
    if (m_timeFormat.getFormat() == m_timeFormat2.getFormat())
        return;
    const TTimeDomain first = m_timeFormat.getDomain();
    const TTimeDomain second = m_timeFormat2.getDomain();
    m_timeFormat2.commitDomain(first);
    m_timeFormat.commitDomain(second);
    m_timeDomain.commitDomain(m_timeFormat.getDomain());
    m_timeDomain2.commitDomain(m_timeFormat2.getDomain());
}

void TransportDevice::tempoChanged()
{
    if (!m_engine)
        return;
    Orvantide::IPtr<Orvantide::ITempoTrack> track = m_engine->getTempoTrack();
    if (!track)
        return;
    if (track->isFixedMode())
        track->setFixedTempo(m_tempo.getValueFloat());
    else // the tempo map is edited elsewhere
        m_tempo.setTempo(static_cast<float>(m_engine->getTempoAt(m_time.getTime())));
}

void TransportDevice::signatureChanged()
{
    if (!m_engine)
        return;
    Orvantide::IPtr<Orvantide::ISignatureTrack> signatures = m_engine->getSignatureTrack();
    if (!signatures)
        return;
    Orvantide::IPtr<Orvantide::ITempoTrack> tempo = m_engine->getTempoTrack();
    int64_t position = 0;
    if (tempo && !tempo->isFixedMode()) {
        Orvantide::BarPosition bar;
        if (signatures->getBarPosition(m_time.getTime().getValueIn(m_engine->getProjectDomain()), &bar))
            position = bar.barStart;
    }
    signatures->setSignatureAt(position, m_signature.getNumerator(), m_signature.getDenominator());
}

void TransportDevice::locatorChanged(bool left)
{
    TTimeValue& locator = left ? m_cycleLeftTime : m_cycleRightTime;
    if (m_recording) {
        if (m_engine)
            locator.setTime(left ? m_engine->getLeftLocator() : m_engine->getRightLocator());
        return;
    }
    if (m_engine) {
        m_engine->cycleRangeChanged(m_cycleLeftTime.getTime(), m_cycleRightTime.getTime());
        if (left)
            m_punchInTime.commitTime(m_engine->getLeftLocator());
        else
            m_punchOutTime.commitTime(m_engine->getRightLocator());
    } else {
        (left ? m_punchInTime : m_punchOutTime).commitTime(locator.getTime());
    }
    changed(1);
}

// --- roll, sync, click

void TransportDevice::rollSwitchChanged(bool preRoll)
{
    UValue& mine = preRoll ? m_usePreRoll : m_usePostRoll;
    UValue& other = preRoll ? m_usePostRoll : m_usePreRoll;
    if (preRoll && m_usePreRoll.getValue() && m_precountOn.getValue())
        m_precountOn.setValueAndSend(0);
    if (modifierHeld(kModifierCtrl))
        other.setValue(mine.getValue());
    applyRollSwitches();
    if (m_engine)
        m_engine->deferChanged(1);
}

void TransportDevice::syncChanged()
{
    if (modifierHeld(kModifierCtrl)) {
        m_syncActive.setValue(!m_syncActive.getValue());
        if (hooks().openWindow)
            hooks().openWindow("SyncDialog", this);
        return;
    }
    setSyncActive(m_syncActive.getValue() != 0);
    if (m_cycle.getValue()) {
        if (machineCycles() && m_engine)
            m_engine->setCycle(false);
        m_cycle.setValue(0);
        m_transportPart.setCycle(true);
    }
}

void TransportDevice::metronomeChanged()
{
    if (modifierHeld(kModifierCtrl)) {
        m_metronomeOn.setValue(!m_metronomeOn.getValue());
        if (hooks().openWindow)
            hooks().openWindow("MetronomeSetup", this);
        return;
    }
    tellMetronomeActivation();
    changed(1);
}

void TransportDevice::precountChanged()
{
    if (modifierHeld(kModifierCtrl)) {
        if (!m_usePreRoll.getValue() || m_precountOn.getValue()) {
            m_precountOn.setValue(!m_precountOn.getValue());
            if (hooks().openWindow)
                hooks().openWindow("MetronomeSetup", this);
        }
        return;
    }
    if (m_usePreRoll.getValue() && m_precountOn.getValue())
        m_usePreRoll.setValueAndSend(0);
    if (!m_precountOn.getValue() && m_countIn)
        countInStop();
    tellMetronomeActivation();
    changed(1);
}

void TransportDevice::masterChanged()
{
    if (modifierHeld(kModifierCtrl)) {
        m_masterOn.setValue(!m_masterOn.getValue());
        runCommand("Project", "Open MasterTrack");
        return;
    }
    if (m_engine)
        if (Orvantide::IPtr<Orvantide::ITempoTrack> track = m_engine->getTempoTrack())
            track->setFixedMode(!m_masterOn.getValue());
    changed(1);
}

// --- nudging and bars

void TransportDevice::nudge(int32_t direction)
{
    if (!m_engine)
        return;
    const int32_t format = static_cast<int32_t>(m_engine->getDisplayDomain().getFormat());
    if (format == static_cast<int32_t>(TTimeDomain::kMusical)) {
        (direction > 0 ? m_stepBar : m_stepBackBar).setValueAndSend(1);
        return;
    }
    if (isFrameFormatCode(format)) {
        nudgeFrames(direction);
        return;
    }
    if (isMachineControlActive()) {
        const TTimeDomain domain =
            format == static_cast<int32_t>(TTimeDomain::kSeconds)
                ? m_engine->getDisplayDomain()
                : TTimeDomain(m_engine->getFrameRateFormat(), m_engine->getSampleRate());
        double units = m_time.getTime().getValueIn(domain);
        if (format != static_cast<int32_t>(TTimeDomain::kSeconds))
            units = std::floor(units + 0.49999999);
        locate(TTime(domain, units + direction), kLocateMachineNudge);
        return;
    }
    const TTimeDomain domain = m_engine->getDisplayDomain();
    const TTime t(domain, m_time.getTime().getValueIn(domain) + direction);
    m_time.commitTime(t);
    m_displayTime.setTime(t);
}

void TransportDevice::nudgeFrames(int32_t n)
{
    if (!m_engine || engineMode() != static_cast<int32_t>(ITransport::Mode::kNormal))
        return;
    if (engineRuns())
        m_engine->transportStopped();
    const TTimeDomain frames(m_engine->getFrameRateFormat(), m_engine->getSampleRate());
    const TTime t(frames, std::floor(m_time.getTime().getValueIn(frames) + 0.49999999) + n);
    if (isMachineControlActive()) {
        locate(t, kLocateMachineNudge);
        return;
    }
    m_time.commitTime(t);
    m_displayTime.setTime(t);
}

void TransportDevice::stepBar(bool forward)
{
    if (!m_engine)
        return;
    Orvantide::IPtr<Orvantide::ISignatureTrack> track = m_engine->getSignatureTrack();
    if (!track)
        return;
    const TTimeDomain musical = m_engine->getProjectDomain();
    const double p = m_time.getTime().getValueIn(musical);
    Orvantide::BarPosition bar;
    if (!track->getBarPosition(p, &bar))
        return;
    double target = 0.0;
    if (forward) {
        if (std::fabs(p - static_cast<double>(bar.nextBarStart)) <= kBarLineTolerance &&
            !track->getBarPosition(p + 1.0, &bar))
            return;
        target = static_cast<double>(bar.nextBarStart);
    } else {
        if (std::fabs(p - static_cast<double>(bar.barStart)) <= kBarLineTolerance &&
            !track->getBarPosition(p - 1.0, &bar))
            return;
        target = static_cast<double>(bar.barStart);
    }
    const TTime t(gSecondsDomain, TTime(musical, target).getSeconds());
    m_time.commitTime(t);
    m_displayTime.setTime(t);
}

// --- markers and locators

void TransportDevice::toMarker(int32_t n)
{
    if (!m_markerTrack)
        return;
    if (m_markerTrack->getMarkerCount() <= 0) {
        toCycleMarker(n);
        return;
    }
    double position = 0.0;
    if (m_markerTrack->getMarkerPosition(n, position))
        locate(inSeconds(position), kLocateOrdinary);
}

void TransportDevice::setMarker(int32_t n)
{
    if (m_markerTrack)
        m_markerTrack->setMarker(m_displayTime.getTime().getSeconds(), n);
}

void TransportDevice::toCycleMarker(int32_t n)
{
    double start = 0.0, end = 0.0;
    if (m_markerTrack && m_markerTrack->getCycleMarkerCount() > 0 &&
        m_markerTrack->getCycleMarkerRange(n, start, end))
        locate(inSeconds(start), kLocateOrdinary);
}

void TransportDevice::recallCycleMarker(int32_t n)
{
    double start = 0.0, end = 0.0;
    if (m_markerTrack && m_markerTrack->getCycleMarkerRange(n, start, end))
        setCycleRange(inSeconds(start), inSeconds(end), false);
}

void TransportDevice::setCycleRange(const TTime& left, const TTime& right, bool startPlayback)
{
    if (m_recording || !isFinitePosition(left) || !isFinitePosition(right))
        return;
    TTime l(left), r(right);
    if (m_engine) {
        m_engine->cycleRangeChanged(left, right);
        l = m_engine->getLeftLocator();
        r = m_engine->getRightLocator();
        m_engine->setPunchInPosition(l);
        m_engine->setPunchOutPosition(r);
    }
    m_cycleLeftTime.setTime(l);
    m_punchInTime.setTime(l);
    m_cycleRightTime.setTime(r);
    m_punchOutTime.setTime(r);
    if (!startPlayback)
        return;
    m_transportPart.setCycle(true);
    double p = m_cycleLeftTime.getTime().getSeconds();
    if (m_usePreRoll.getValue())
        p -= preRollSeconds();
    locate(inSeconds(p), kLocateOrdinary);
    m_transportPart.start();
}

const TTime& TransportDevice::getDisplayZero()
{
    m_displayZero = m_timecodeOffset;
    m_displayZero.subtract(m_displayOffset);
    return m_displayZero;
}

// --- locating and showing

bool TransportDevice::locate(const TTime& position, int32_t reason)
{
    if (!isFinitePosition(position))
        return true;
    TTime p(position);
    TEternalToProjectTransformer::instance().adjustPosition(p);
    if (!m_target)
        return true;
    if (isMachineControlActive()) {
        if (reason == 0 || (reason >= 2 && reason <= 5)) {
            m_target->positionSet(p);
            if (m_engine && m_target != static_cast<ITransport*>(m_engine))
                m_engine->positionSet(p);
            return true;
        }
        if (reason == kLocateMachineNudge) {
            m_target->positionSet(p);
            return true;
        }
    }
    m_locateByMachine = true;
    m_displayHold = 0.0;
    if (m_engine && engineMode() != static_cast<int32_t>(ITransport::Mode::kNormal))
        m_engine->setTransportMode(ITransport::Mode::kNormal);
    m_time.commitTime(p);
    m_displayTime.setTime(m_time.getTime());
    m_scrubProvider->setShuttlePosition(inSeconds(p.getSeconds()));
    m_shuttle.setEditingFlag(false);
    return true;
}

void TransportDevice::locateForJump(const TTime& position)
{
    if (!isMachineControlActive()) {
        if (m_engine)
            m_engine->locateAndResume(position);
        return;
    }
    if (engineRuns() || m_playing) {
        m_transportPart.stop();
        locate(position, kLocateOrdinary);
        m_transportPart.start();
    } else {
        locate(position, kLocateOrdinary);
    }
}

bool TransportDevice::reapplyCycle()
{
    if (!m_cycle.getValue())
        return false;
    if (machineCycles() && m_engine)
        m_engine->setCycle(false);
    m_cycle.setValue(0);
    m_transportPart.setCycle(true);
    return true;
}

void TransportDevice::setLength(const TTime& length)
{
    if (!isFinitePosition(length))
        return;
    m_time.setMaximum(length);
    m_displayTime.setMaximum(length);
}

void TransportDevice::showPosition(const TTime& position, bool fromSync)
{
    if (!isFinitePosition(position))
        return;
    if (isMachineControlActive() && !fromSync && !m_windingForward &&
        (m_machineFlags & kMachineFollowsMouse)) {
        targetLocate(position);
        return;
    }
    TTime p(position);
    TEternalToProjectTransformer::instance().toPlayOrderTime(p);
    m_displayHold = m_engine ? m_engine->getClockTime() + kDisplayHoldSeconds : 0.0;
    m_displayTime.setTime(p);
    const double shown = m_displayTime.getTime().getSeconds();
    for (Orvantide::ITransportDisplay* display : m_displays)
        display->setDisplayPosition(shown);
}

// --- the engine's state and the idle tick

void TransportDevice::stateMirror()
{
    if (!m_engine)
        return;
    const bool wasPlaying = m_playing;
    m_lastShownDisplay = -1.0;
    const bool runs = engineRuns();
    if (!runs)
        m_displayTime.setTime(m_engine->getPosition());
    m_cycle.setValue(machineCycles() ? m_cycleRequest.getValue() : m_engine->isCycleOn());
    m_playing = runs;
    m_recording = m_engine->isRecording() || m_countIn;
    m_cycleLeftTime.setTime(m_engine->getLeftLocator());
    m_cycleRightTime.setTime(m_engine->getRightLocator());
    if (deactivatesPunchInOnStop() && !m_playing && wasPlaying && m_punchIn.getValue()) {
        m_punchIn.setValue(0);
        m_engine->setPunchIn(false);
    }
    const TTime position = m_engine->getPosition();
    if (Orvantide::IPtr<Orvantide::ITempoTrack> tempo = m_engine->getTempoTrack()) {
        if (tempo->isTempoMapModified()) {
            if (m_engine->getDisplayDomain().isMusical())
                m_time.changed(UValue::kMessageChanged);
            if (m_timeFormat2.getDomain().isMusical() && !m_engine->isDisplayMusical())
                m_time2.setTarget(&m_time);
        }
        m_masterOn.setValue(!tempo->isFixedMode());
        m_tempo.setTempo(static_cast<float>(m_engine->getTempoAt(position)));
    }
    if (Orvantide::IPtr<Orvantide::ISignatureTrack> signatures = m_engine->getSignatureTrack()) {
        int32_t numerator = 4, denominator = 4;
        if (m_engine->getSignatureAt(position.getValueIn(m_engine->getProjectDomain()), numerator,
                                     denominator))
            m_signature.setRational(numerator, denominator);
    }
    const TTimeDomain musical = m_engine->getProjectDomain();
    for (TTimeDomainValue* format :
         {static_cast<TTimeDomainValue*>(&m_timeFormat), static_cast<TTimeDomainValue*>(&m_timeFormat2),
          static_cast<TTimeDomainValue*>(&m_timeDomain), static_cast<TTimeDomainValue*>(&m_timeDomain2)})
        if (format->getFormat() == TTimeDomain::kMusical && musical.isMusical())
            format->setDomain(musical);
    m_time2.setDomain(m_timeFormat2.getDomain());
    if (m_recording && stopsAfterAutomaticPunchOut() && m_punchOut.getValue() &&
        !m_engine->isCycleEngaged() && m_startPosition < m_cycleRightTime.getTime())
        m_engine->setStopTime(punchOutStop(), true);
    refreshButtons();
}

void TransportDevice::machineCycleStep()
{
    if (!m_engine)
        return;
    const double end = punchOutStop();
    switch (m_machineStep) {
    case 0:
        if (engineRuns() && m_engine->getPositionSeconds() < end)
            m_machineStep = 1;
        break;
    case 1:
        if (!engineRuns()) {
            m_machineStep = 0;
        } else if (m_engine->getPositionSeconds() >= end) {
            targetStop();
            m_machineStep = 2;
        }
        break;
    case 2: {
        double left = m_cycleLeftTime.getTime().getSeconds();
        if (m_usePreRoll.getValue())
            left -= preRollSeconds();
        targetLocate(inSeconds(left));
        m_machineStep = 3;
        break;
    }
    default:
        targetStart();
        m_machineStep = 0;
        break;
    }
}

void TransportDevice::idleTick(bool inBumped, bool outBumped)
{
    if (machineCycles() && m_cycle.getValue() && m_cycleRequest.getValue())
        machineCycleStep();

    if (m_windingBackward) {
        if (m_displayTime.getTime().getValue() == 0.0)
            m_rewind.setValueAndSend(0);
        else
            m_displayTime.setTime(inSeconds(m_scrubProvider->getShuttlePosition()));
    } else if (m_windingForward) {
        m_displayTime.setTime(inSeconds(m_scrubProvider->getShuttlePosition()));
    } else if (m_engine && engineRuns() && !m_engine->hasPendingCommands()) {
        if (!m_displayTime.isEditing() && !m_time.isEditing())
            m_displayTime.setTime(m_engine->getPosition());
    } else if (m_engine && !engineRuns() && m_displayHold != 0.0 &&
               m_engine->getClockTime() > m_displayHold) {
        // The hold expired: the displayed position becomes the transport's.
        m_displayHold = 0.0;
        const double shown = m_displayTime.getTime().getSeconds();
        if (shown != m_lastCommittedDisplay) {
            if (isMachineControlActive())
                m_engine->positionSet(m_displayTime.getTime());
            else
                locate(m_displayTime.getTime(), kLocateOrdinary);
            m_lastCommittedDisplay = shown;
        }
    }
    if (m_displayTime.getTime().getValue() < 0.0)
        m_displayTime.setTime(inSeconds(0.0));

    // Past the project's end playback stops. Checked on every tick: the display stops changing at
    // the end (the value's maximum), so a position that reached it exactly would run on.
    TTime length(gSecondsDomain, 0.0);
    m_time.getMaximum(length);
    if (m_engine && m_engine->getRequestedState() == TGTransport::EngineState::kRunning &&
        !m_engine->isRecording() && m_engine->getPositionSeconds() > length.getSeconds())
        m_transportPart.stop();

    const double shown = m_displayTime.getTime().getSeconds();
    if (shown != m_lastShownDisplay) {
        m_lastShownDisplay = shown;
        m_time.setTime(m_displayTime.getTime());
        for (Orvantide::ITransportDisplay* display : m_displays)
            display->setDisplayPosition(shown);
        if (isMachineControlActive() && m_localWind)
            targetLocate(m_displayTime.getTime());
        if (m_engine) {
            m_tempo.setTempo(static_cast<float>(m_engine->getTempoAt(m_displayTime.getTime())));
            int32_t numerator = 4, denominator = 4;
            if (m_engine->getSignatureAt(m_displayTime.getTime().getValueIn(m_engine->getProjectDomain()),
                                         numerator, denominator))
                m_signature.setRational(numerator, denominator);
        }
    }
    const std::pair<UIntValue*, bool> meters[] = {{&m_midiInActivity, inBumped},
                                                  {&m_midiOutActivity, outBumped}};
    for (const auto& [meter, bumped] : meters)
        if (!bumped && meter->getValue() > 0)
            meter->setValue(std::max(meter->getValue() - kActivityFall, 0));
    frameRateCheck();
}

void TransportDevice::frameRateCheck()
{
    const int32_t detected = m_detectedFrameRate.exchange(-1, std::memory_order_relaxed);
    if (detected <= 0 || !m_engine || detected == static_cast<int32_t>(m_engine->getFrameRateFormat()))
        return;
    if (m_frameRateQuestionSuppressed)
        return;
    TTimeDomain::Format format;
    if (!TTimeDomain::formatOf(detected, format))
        return;
    m_transportPart.stop();
    char text[256];
    std::snprintf(text, sizeof(text),
                  translateText("A new framerate has been detected. Do you want to switch to %s?"),
                  getTimeFormatName(format));
    const char* const buttons[] = {translateText("OK"), translateText("Ignore")};
    const int32_t answer = runQuestionAlert(text, buttons, 2);
    if (answer == 0)
        switchFrameRate(detected);
    else if (answer == 1)
        m_frameRateQuestionSuppressed = true;
}

void TransportDevice::switchFrameRate(int32_t code)
{
    TTimeDomain::Format format;
    if (!m_engine || !TTimeDomain::formatOf(code, format) || m_engine->getFrameRateFormat() == format)
        return;
    m_detectedFrameRate.store(-1, std::memory_order_relaxed);
    for (TTimeDomainValue* domain : {&m_timeDomain, &m_timeDomain2})
        if (isFrameFormatCode(static_cast<int32_t>(domain->getFormat())))
            domain->setFormat(format);
    const bool sync = m_syncActive.getValue() != 0;
    setSyncActive(false);
    m_engine->setFrameRateFormat(format);
    if (sync)
        setSyncActive(true);
    m_timeFormat.setDomain(m_timeDomain.getDomain());
    timeFormatChanged();
    for (UValue* value : {static_cast<UValue*>(&m_timeFormat), static_cast<UValue*>(&m_timeFormat2),
                          static_cast<UValue*>(&m_timeDomain), static_cast<UValue*>(&m_timeDomain2)})
        value->changed(UValue::kMessageChanged);
}

void TransportDevice::setDisplayFormat(int32_t code)
{
    TTimeDomain::Format format;
    if (!TTimeDomain::formatOf(code, format))
        return;
    m_timeDomain.setFormat(format);
    m_timeDomain.sendChange();
    m_timeFormat.setDomain(m_timeDomain.getDomain());
    m_timeFormat.sendChange();
}

// --- what the device drives

void TransportDevice::setTransportTarget(ITransport* target)
{
    m_target = target ? target : static_cast<ITransport*>(m_engine);
}

void TransportDevice::setScrubClockProvider(IShuttleClockProvider* provider)
{
    m_scrubProvider = provider ? provider : &DefaultShuttleClockProvider::shared();
    m_scrubProvider->attach(&m_shuttle);
}

void TransportDevice::setMetronome(PDevice* metronome)
{
    m_metronome = metronome;
    tellMetronomeActivation();
}

void TransportDevice::setMarkerTrack(Orvantide::IMarkerTrack* track)
{
    if (track == m_markerTrack)
        return;
    if (track)
        track->addRef();
    if (m_markerTrack)
        m_markerTrack->release();
    m_markerTrack = track;
}
