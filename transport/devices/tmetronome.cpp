#include "transport/devices/tmetronome.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/startup/finitializer.h"
#include "midi/events/pmidievent.h"
#include "midi/player/mmidiplayer.h"
#include "midi/ports/pmidioutput.h"
#include "platform/settings.h"
#include "studio/devices/pdevicelist.h"
#include "studio/devices/pparamdesc.h"
#include "studio/engine/zykaudioclick.h"
#include "transport/devices/transportdevice.h"
#include "transport/time/ieternaltransformer.h"
#include "transport/time/teternaltoprojecttransformer.h"
#include "transport/time/tgtransport.h"
#include "transport/time/ttime.h"
#include "transport/time/ttimedomain.h"

CM_REGISTER_CLASS(TMetronome, 1)

namespace {

std::atomic<TMetronome*> s_metronome{nullptr};

int32_t metronomeNumber(platform::Settings& settings, const std::string& section, const char* key,
                        int32_t fallback, int32_t low, int32_t high)
{
    uint32_t number = 0;
    if (!settings.getNumber(section, key, number))
        return fallback;
    return std::clamp(static_cast<int32_t>(number), low, high);
}

constexpr int32_t kMetronomeBigNumber = 1 << 20;

} // namespace

TMetronome::TMetronome(TGTransport* engine, ZykAudioClick* click)
    : PMidiDevice("Metronome"), m_engine(engine), m_click(click)
{
    m_level.setValue(127);
    (void)addOutput(new PMidiOutput(this, "Metronome Output"), false);
    if (TGTransport* transport = this->engine()) {
        m_signatureTrack = transport->getSignatureTrack();
        transport->addDependent(this);
    }
    TMetronome* none = nullptr;
    (void)s_metronome.compare_exchange_strong(none, this, std::memory_order_acq_rel);
}

TMetronome::TMetronome(const TMetronome& other)
    : PMidiDevice(other),
      ITransport(other),
      m_engine(other.m_engine),
      m_click(other.m_click),
      m_offset(other.m_offset),
      m_clickTime(other.m_clickTime),
      m_sliceEnd(other.m_sliceEnd),
      m_clickPosition(other.m_clickPosition),
      m_transformerCounter(other.m_transformerCounter),
      m_bar(other.m_bar),
      m_barValid(other.m_barValid),
      m_signatureTrack(other.m_signatureTrack),
      m_settings(other.m_settings),
      m_preroll(other.m_preroll),
      m_lead(other.m_lead),
      m_lastBeat(other.m_lastBeat),
      m_nextClickClock(other.m_nextClickClock),
      m_state(other.getState()),
      m_flags(other.getFlags()),
      m_countInStartClock(other.m_countInStartClock.load()),
      m_countInEndClock(other.m_countInEndClock.load()),
      m_countBaseTicks(other.m_countBaseTicks),
      m_countInBar(other.m_countInBar),
      m_countInTicks(other.m_countInTicks),
      m_countInInterval(other.m_countInInterval),
      m_recordPosition(other.m_recordPosition.load()),
      m_countInStartSeconds(other.m_countInStartSeconds.load()),
      m_highVelocityNow(other.getHighVelocity()),
      m_lowVelocityNow(other.getLowVelocity())
{
    // A copy is neither enabled nor registered anywhere: handles are never shared.
    m_level.setValue(other.m_level.getValue());
    if (TGTransport* transport = engine())
        transport->addDependent(this);
}

TMetronome::~TMetronome()
{
    (void)deactivate();
    if (TGTransport* transport = engine())
        transport->removeDependent(this);
    m_signatureTrack = {};
    TMetronome* self = this;
    (void)s_metronome.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
}

TMetronome* TMetronome::instance()
{
    return s_metronome.load(std::memory_order_acquire);
}

TGTransport* TMetronome::engine() const
{
    return m_engine ? m_engine : TGTransport::instance();
}

ZykAudioClick* TMetronome::click() const
{
    return m_click ? m_click : ZykAudioClick::getInstance();
}

PMidiOutput* TMetronome::getOutput() const
{
    return castTo<PMidiOutput>(getOutputPort(0));
}

TMetronome::Settings TMetronome::getSettings() const
{
    std::lock_guard lock(m_lock);
    return m_settings;
}

double TMetronome::normalBeepPitch(double x)
{
    if (x < 0.5)
        return 250.0 + 500.0 * x;
    if (x > 0.5)
        return 500.0 + 1000.0 * (x - 0.5);
    return 500.0;
}

double TMetronome::accentBeepPitch(double x)
{
    if (x < 0.5)
        return 500.0 + 1000.0 * x;
    if (x > 0.5)
        return 1000.0 + 2000.0 * (x - 0.5);
    return 1000.0;
}

int32_t TMetronome::stepTicks(int32_t denominator) const
{
    if (m_settings.useCountBase && m_countBaseTicks > 0)
        return m_countBaseTicks;
    return beatTicks(denominator);
}

bool TMetronome::switchOn(const char* name) const
{
    // Without a transport device (headless tools) the metronome is only enabled when asked, so
    // both of its switches count as on; the roll switches as off.
    TransportDevice* device = TransportDevice::instance();
    if (!device)
        return std::strcmp(name, "usePostRoll") != 0;
    UValue* value = device->findValue(name);
    return value && value->getValue() != 0;
}

// --- settings -----------------------------------------------------------------------------------

void TMetronome::readSettings()
{
    platform::Settings& store = settings();
    const std::string section = settingsSection();
    Settings s;
    auto number = [&](const char* key, int32_t fallback, int32_t low, int32_t high) {
        return metronomeNumber(store, section, key, fallback, low, high);
    };
    // Stored values are used only within what MIDI and the count-in can carry.
    s.midiClick = number("MidiClick", 1, 0, 1);
    s.channel = number("Channel", 9, 0, 15);
    s.highNote = number("HighNote", 60, 0, 127);
    s.highVelocity = number("HighVelocity", 100, 0, 127);
    s.lowNote = number("LowNote", 60, 0, 127);
    s.lowVelocity = number("LowVelocity", 80, 0, 127);
    s.audioClick = number("AudioClick", 1, 0, 1);
    s.precount = number("Precount", 1, 0, 1);
    s.precountBars = number("PrecountBars", 2, 1, 16);
    s.useSignatureOption = number("UseSignatureOption", 0, 0, 2);
    s.signatureN = number("SignatureN", 4, 1, 64);
    s.signatureD = number("SignatureD", 4, 0, 64);
    s.useCountBase = number("UseCountBase", 0, 0, 1);
    s.countBaseN = number("CountBaseN", 1, 1, kMetronomeBigNumber);
    s.countBaseD = number("CountBaseD", 4, 0, 1920);
    s.inPlay = number("InPlay", 1, 0, 1);
    s.inRecord = number("InRecord", 1, 0, 1);
    std::lock_guard lock(m_lock);
    m_settings = s;
    // A base of 0 ticks would never move on: the beat serves then.
    m_countBaseTicks = s.countBaseN * (s.countBaseD > 0 ? 1920 / s.countBaseD : 1920);
    if (m_countBaseTicks <= 0)
        m_countBaseTicks = 0;
    m_highVelocityNow.store(s.highVelocity);
    m_lowVelocityNow.store(s.lowVelocity);
}

void TMetronome::applyClickSettings(bool fromEnable)
{
    ZykAudioClick* generator = click();
    if (!generator)
        return;
    platform::Settings& store = settings();
    const std::string section = settingsSection();
    auto normalised = [&](const char* key) {
        return double(metronomeNumber(store, section, key, 16383, 0, 32767)) / 32767.0;
    };
    const double l = levelFactor();
    const auto beep = static_cast<float>(normalised("BeepVolume") * l);
    generator->setNormalBeepGain(beep);
    // The accented beep follows the normal volume here; the dialog sets it alone while open.
    generator->setAccentBeepGain(beep);
    generator->setAccentSoundGain(static_cast<float>(normalised("HighSoundVolume") * l));
    generator->setNormalSoundGain(static_cast<float>(normalised("LowSoundVolume") * l));
    if (!fromEnable)
        return;
    generator->setNormalPitch(normalised("BeepPitchLo"));
    generator->setAccentPitch(normalised("BeepPitchHi"));
    generator->setSoundFiles(metronomeNumber(store, section, "CustomClick", 0, 0, 1) != 0);
    std::string path;
    if (store.getText(section, "HighSound", path))
        generator->setAccentSoundFile(path);
    if (store.getText(section, "LowSound", path))
        generator->setNormalSoundFile(path);
    if (TGTransport* transport = engine(); transport && transport->getSampleRate() > 0.0)
        generator->setSampleRate(transport->getSampleRate());
}

// --- device -------------------------------------------------------------------------------------

bool TMetronome::activate()
{
    if (m_activated)
        return true;
    m_state.store(kIdle);
    if (m_enabled.load())
        enable();
    m_activated = true;
    if (TransportDevice* device = TransportDevice::instance())
        device->setMetronome(this);
    m_level.setTarget(this, kLevelTag, false);
    return true;
}

bool TMetronome::deactivate()
{
    if (!m_activated)
        return true;
    if (m_enabled.load())
        disable();
    if (TransportDevice* device = TransportDevice::instance(); device && device->getMetronome() == this)
        device->setMetronome(nullptr);
    m_level.setTarget(nullptr, 0, false);
    {
        std::lock_guard lock(m_lock);
        m_signatureTrack = {};
    }
    m_activated = false;
    return true;
}

bool TMetronome::restart()
{
    (void)deactivate();
    {
        std::lock_guard lock(m_lock);
        m_offset = m_clickTime - TEternalToProjectTransformer::instance().eternalToProject(m_clickTime, gSecondsDomain);
    }
    return activate();
}

void TMetronome::enable()
{
    TGTransport* transport = engine();
    (void)PMidiDevice::activate();
    readSettings();
    applyClickSettings(true);
    if (!transport)
        return;
    // Gathered before the lock: the preroll asks the listeners under the engine's listener lock.
    const double preroll = transport->getPrerollTime();
    const bool running = transport->getRequestedState() == TGTransport::EngineState::kRunning;
    const double position = transport->getPositionSeconds();
    const double runningPosition = transport->getEternalTime();
    auto signature = transport->getSignatureTrack();
    (void)transport->addListener(this);
    if (!m_wakeup)
        m_wakeup = transport->addTask(this, kPeriodicKind, kPeriod, TTask::Kind::kSeconds, true);
    std::lock_guard lock(m_lock);
    if (running)
        m_offset = runningPosition - position;
    m_preroll = preroll;
    m_lead = preroll + kLeadMargin;
    m_signatureTrack = signature;
    double record = position;
    if (running)
        record += m_lead;
    m_recordPosition.store(record);
    positionSetLocked(record, running);
    if (running) {
        m_flags.fetch_or(kStarting);
        transportStartedLocked();
        m_flags.fetch_and(static_cast<uint16_t>(~kStarting));
    }
}

void TMetronome::disable()
{
    // Removing the task waits for a wake-up running now, so it is done before taking the lock.
    if (TGTransport* transport = engine()) {
        (void)transport->removeTask(m_wakeup);
        (void)transport->removeListener(this);
    }
    m_wakeup = {};
    {
        std::lock_guard lock(m_lock);
        transportStoppedLocked();
    }
    (void)PMidiDevice::deactivate();
}

int32_t TMetronome::notify(FMessage& message)
{
    if (message.hasName("Activate")) {
        if (m_activated && !m_enabled.load()) {
            m_enabled.store(true);
            enable();
        }
        return 1;
    }
    if (message.hasName("Deactivate")) {
        if (m_activated && m_enabled.load())
            disable();
        m_enabled.store(false);
        return 1;
    }
    if (message.hasName("CountIn")) {
        countIn();
        return 1;
    }
    if (message.hasName("CountInStop")) {
        std::lock_guard lock(m_lock);
        m_state.store(kIdle);
        m_lastBeat = -1;
        if (TGTransport* transport = engine())
            transport->requestStopRecording();
        m_countInEndClock.store(0.0);
        return 1;
    }
    if (message.hasName("IsPrecountActive")) {
        std::lock_guard lock(m_lock);
        return m_settings.precount ? 1 : -1;
    }
    if (message.hasName("Record with Preroll")) {
        if (message.getInt64Arg("State") > 0)
            m_flags.fetch_or(kRecordWithPreroll);
        else
            m_flags.fetch_and(static_cast<uint16_t>(~kRecordWithPreroll));
        return 1;
    }
    if (message.hasName("WillRecord")) {
        m_flags.fetch_or(kInRecording);
        return 1;
    }
    return 0;
}

PParamAnswer TMetronome::parameterQuery(int32_t query, int32_t tagOrIndex, const char* key)
{
    static const PParamDesc s_table[1] = {
        PParamDesc{kLevelTag, [](PDeviceNode& n) -> UValue* { return &static_cast<TMetronome&>(n).m_level; },
                   "clickLevel"}};
    if (query == kQueryCount) {
        PParamAnswer answer;
        answer.number = 1;
        return answer;
    }
    return queryParameterTable(*this, query, tagOrIndex, key, s_table, 1);
}

void TMetronome::update(CmObject* sender, int32_t message)
{
    if (sender == &m_level) {
        applyClickSettings(false);
        Settings s = getSettings();
        const double l = levelFactor();
        m_highVelocityNow.store(static_cast<int32_t>(s.highVelocity * l));
        m_lowVelocityNow.store(static_cast<int32_t>(s.lowVelocity * l));
        return;
    }
    TGTransport* transport = engine();
    if (message == 1 && transport && sender == transport) {
        auto signature = transport->getSignatureTrack();
        const double position = transport->getPositionSeconds();
        std::lock_guard lock(m_lock);
        if (signature.get() != m_signatureTrack.get()) {
            m_signatureTrack = signature;
            positionSetLocked(position, transport->getRequestedState() == TGTransport::EngineState::kRunning);
        }
        return;
    }
    PMidiDevice::update(sender, message);
}

bool TMetronome::getCountIn(double& startSeconds, double& startClock, double& recordPosition) const
{
    startSeconds = m_countInStartSeconds.load();
    startClock = m_countInStartClock.load();
    recordPosition = m_recordPosition.load();
    TGTransport* transport = engine();
    const double now = transport ? transport->getClockTime() : 0.0;
    return switchOn("precountOn") && (m_countInEndClock.load() > now || getState() == kCountingIn);
}

// --- transport listener -------------------------------------------------------------------------

bool TMetronome::positionSet(const TTime& position)
{
    if (offline())
        return true;
    TGTransport* transport = engine();
    const bool running = transport && transport->getRequestedState() == TGTransport::EngineState::kRunning;
    std::lock_guard lock(m_lock);
    positionSetLocked(position.getSeconds(), running);
    return true;
}

bool TMetronome::transportStarted()
{
    if (offline())
        return true;
    std::lock_guard lock(m_lock);
    transportStartedLocked();
    return true;
}

bool TMetronome::transportStopped()
{
    if (offline())
        return true;
    std::lock_guard lock(m_lock);
    transportStoppedLocked();
    return true;
}

void TMetronome::positionSetLocked(double seconds, bool running)
{
    if (!running)
        m_flags.fetch_and(static_cast<uint16_t>(~kRecordWithPreroll));
    m_clickTime = m_sliceEnd = seconds;
    relocateLocked(seconds);
    m_transformerCounter = TEternalToProjectTransformer::instance().getChangeCount();
}

void TMetronome::relocateLocked(double seconds)
{
    TGTransport* transport = engine();
    if (!transport)
        return;
    m_recordPosition.store(seconds);
    m_clickPosition = transport->secondsToTicks(seconds);
    if (m_signatureTrack) {
        Orvantide::BarPosition bar;
        if (m_signatureTrack->getBarPosition(m_clickPosition, &bar)) {
            const double b = beatTicks(bar.denominator);
            const double c = bar.beat * b + bar.tick;
            const double e = stepTicks(bar.denominator);
            // Within a hair of a grid point counts as on it: tick conversions round.
            const double steps = std::ceil(c / e - 1e-9);
            m_clickPosition = double(bar.barStart) + e * steps;
            if (m_signatureTrack->getBarPosition(m_clickPosition, &m_bar)) {
                m_bar.barStart = static_cast<int64_t>(m_clickPosition);
                m_barValid = true;
            }
        }
    }
    const double moved = transport->ticksToSeconds(m_clickPosition) - seconds;
    m_clickTime += moved;
    m_sliceEnd += moved;
}

void TMetronome::transportStartedLocked()
{
    TGTransport* transport = engine();
    if (!transport)
        return;
    m_lead = m_preroll + kLeadMargin;
    if (!m_barValid)
        positionSetLocked(transport->getPositionSeconds() + m_lead, true);
    m_clickTime += m_offset;
    m_offset = 0.0;
    m_nextClickClock = transport->toReference(m_clickTime);
    m_state.store(kClicking);
    wakeupLocked(transport->getClockTime());
}

void TMetronome::transportStoppedLocked()
{
    if (getState() != kCountingIn) {
        m_lastBeat = -1;
        m_state.store(kIdle);
    }
    m_flags.fetch_and(static_cast<uint16_t>(~kInRecording));
    m_countInEndClock.store(0.0);
}

// --- wake-up ------------------------------------------------------------------------------------

void TMetronome::wakeup(int32_t /*kind*/, double time)
{
    if (!m_enabled.load() || offline())
        return;
    std::unique_lock lock(m_lock, std::try_to_lock);
    if (!lock.owns_lock())
        return;
    wakeupLocked(time);
}

void TMetronome::wakeupLocked(double x)
{
    TGTransport* transport = engine();
    if (!transport)
        return;
    if (getState() == kCountingIn) {
        const double end = m_countInEndClock.load();
        if (x > end - m_preroll) {
            m_flags.fetch_or(kInRecording);
            transport->startAt(end, TTime(gSecondsDomain, m_recordPosition.load()));
            transport->requestStartRecording();
            // The transport moves to the record position: MIDI queued for the old one is dropped.
            if (MMidiPlayer* player = MMidiPlayer::instance())
                player->metronomeJumped();
            m_state.store(kCountInFinished);
        } else if (x > m_nextClickClock - m_lead && std::fabs(m_nextClickClock - end) > kPeriod &&
                   m_nextClickClock < end) {
            countInClickLocked();
        }
        return;
    }
    if (getState() != kClicking || x <= m_nextClickClock - m_lead)
        return;
    playClickLocked(x);
}

void TMetronome::playClickLocked(double x)
{
    TGTransport* transport = engine();
    const bool recording = transport->isRecording();
    uint16_t flags = m_flags.load();
    const double p = transport->getPositionSeconds();
    const double q = transport->ticksToSeconds(m_clickPosition);
    // a. Punch-in look-ahead.
    if ((flags & kInRecording) && recording)
        flags &= static_cast<uint16_t>(~kInRecording);
    TransportDevice* device = TransportDevice::instance();
    if (!(flags & kInRecording) && !recording) {
        const bool preroll = (flags & kRecordWithPreroll) && device && device->getPreRollTime().getSeconds() > 0.0;
        if (transport->isPunchIn() || preroll) {
            const double point = (flags & kRecordWithPreroll) && device ? device->getStartPosition().getSeconds()
                                                                        : transport->getPunchInPosition().getSeconds();
            if (point > p && point <= q)
                flags |= kInRecording;
        }
    }
    // b. Punch-out look-ahead.
    if ((flags & kPunchOutCrossed) && !recording) {
        flags &= static_cast<uint16_t>(~kPunchOutCrossed);
    } else if (recording && transport->isPunchOut() && switchOn("usePostRoll") && device &&
               device->getPostRollTime().getSeconds() > 0.0) {
        const double point = transport->getPunchOutPosition().getSeconds();
        if (point > p && point <= q)
            flags |= kPunchOutCrossed;
    }
    // c.
    if ((flags & kRecordWithPreroll) && recording)
        flags &= static_cast<uint16_t>(~kRecordWithPreroll);
    m_flags.store(flags);
    // d.
    const bool inRecordSpan = flags & kInRecording;
    const bool outCrossed = flags & kPunchOutCrossed;
    bool sounds = false;
    if ((flags & kRecordWithPreroll) && !recording && !inRecordSpan && switchOn("precountOn"))
        sounds = true;
    else if (switchOn("metronomeOn"))
        sounds = (m_settings.inPlay && ((!recording && !inRecordSpan) || (recording && outCrossed))) ||
                 (m_settings.inRecord && ((recording && !outCrossed) || (!recording && inRecordSpan)));
    // e.
    m_lastBeat = m_bar.beat;
    if (sounds)
        sendClick(m_clickTime, m_bar.beat == 0 && std::fabs(m_bar.tick) < 0.001, false);
    // f. The next click.
    TEternalToProjectTransformer& transformer = TEternalToProjectTransformer::instance();
    const double oldProject = transformer.eternalToProject(m_clickTime, gSecondsDomain);
    const double oldClick = m_clickTime;
    m_clickPosition = transport->secondsToTicks(oldProject) + stepTicks(m_bar.denominator);
    if (m_signatureTrack && m_signatureTrack->getBarPosition(m_clickPosition, &m_bar))
        m_bar.barStart = static_cast<int64_t>(m_clickPosition);
    m_clickTime += transport->ticksToSeconds(m_clickPosition) - oldProject;
    // g. A jump (cycle return) between the two clicks moves the click to the grid after it.
    TProjectSliceArray slices;
    if (transformer.computeSlices(oldClick, m_clickTime, gSecondsDomain, slices)) {
        for (int32_t i = 0; i < slices.count(); ++i) {
            const TProjectSlice& slice = slices.at(i);
            m_sliceEnd = slice.projectEnd;
            if (i > 0 && (slice.flags & TProjectSlice::kStartsWithJump)) {
                const double eternalStart = slice.projectStart + slice.offset;
                m_clickTime = eternalStart;
                relocateLocked(slice.projectStart);
            }
        }
    }
    // h.
    const int32_t counter = transformer.getChangeCount();
    if (counter != m_transformerCounter) {
        m_transformerCounter = counter;
        m_clickTime = transport->toTransport(x);
        m_sliceEnd = transformer.eternalToProject(m_clickTime, gSecondsDomain);
        relocateLocked(m_sliceEnd);
    }
    // i.
    m_nextClickClock = transport->toReference(m_clickTime);
}

// --- count-in -----------------------------------------------------------------------------------

void TMetronome::countIn()
{
    TGTransport* transport = engine();
    if (!transport)
        return;
    const double preroll = transport->getPrerollTime();
    const double now = transport->getClockTime();
    auto signature = transport->getSignatureTrack();
    auto tempoTrack = transport->getTempoTrack();
    std::lock_guard lock(m_lock);
    const double record = m_recordPosition.load();
    if (!switchOn("precountOn")) {
        m_flags.fetch_or(kInRecording);
        transport->startAt(now + preroll, TTime(gSecondsDomain, record));
        transport->requestStartRecording();
        m_flags.fetch_and(static_cast<uint16_t>(~kInRecording));
        m_state.store(kCountInFinished);
        return;
    }
    m_signatureTrack = signature;
    m_preroll = preroll;
    m_lead = preroll + kLeadMargin;
    const double r = transport->secondsToTicks(record);
    Orvantide::BarPosition bar;
    if (!m_signatureTrack || !m_signatureTrack->getBarPosition(r, &bar))
        bar = Orvantide::BarPosition{};
    bar.bar -= m_settings.precountBars;
    const double startClock = now + m_lead;
    m_countInStartClock.store(startClock);
    if (m_settings.useSignatureOption == 1 && m_signatureTrack) {
        const double start = m_signatureTrack->barsToTicks(bar.bar, bar.beat, bar.tick);
        if (!m_signatureTrack->getBarPosition(start, &m_countInBar))
            m_countInBar = bar;
        m_countInTicks = m_countInBar.beat * double(beatTicks(m_countInBar.denominator)) + m_countInBar.tick;
        const double startSeconds = transport->ticksToSeconds(start);
        m_countInStartSeconds.store(startSeconds);
        m_countInEndClock.store(startClock + (record - startSeconds));
    } else {
        m_countInBar = bar;
        if (m_settings.useSignatureOption == 2) {
            m_countInBar.numerator = static_cast<int16_t>(m_settings.signatureN);
            m_countInBar.denominator = static_cast<int16_t>(m_settings.signatureD);
            m_countInBar.beat = 0;
            m_countInBar.tick = 0.0;
        }
        m_countInTicks = m_countInBar.beat * double(beatTicks(m_countInBar.denominator)) + m_countInBar.tick;
        double tempo = tempoTrack ? double(tempoTrack->getTempoAtSeconds(record)) : 0.0;
        if (!(tempo > 0.0))
            tempo = transport->getTempoAt(TTime(gSecondsDomain, record));
        if (!(tempo > 0.0))
            tempo = 120.0;
        const double o = (beatTicks(m_countInBar.denominator) / 480.0) / tempo * 60.0;
        m_countInInterval =
            m_settings.useCountBase && m_countBaseTicks > 0 ? (m_countBaseTicks / 480.0) / tempo * 60.0 : o;
        const double n = double(std::max<int32_t>(m_countInBar.numerator, 1)) * m_settings.precountBars;
        m_countInStartSeconds.store(record - o * n);
        m_countInEndClock.store(startClock + o * n);
    }
    // The audio engine's process timer is set to the count-in start by the engine link, which comes
    // with the audio engine's transport hook-up.
    m_nextClickClock = startClock;
    countInClickLocked();
    m_state.store(kCountingIn);
}

void TMetronome::countInClickLocked()
{
    TGTransport* transport = engine();
    sendClick(m_nextClickClock, m_countInBar.beat == 0 && m_countInTicks < 1e-9, true);
    const int32_t a = stepTicks(m_countInBar.denominator);
    if (m_settings.useSignatureOption == 1 && m_signatureTrack && transport) {
        const double next =
            m_signatureTrack->barsToTicks(m_countInBar.bar, m_countInBar.beat, m_countInBar.tick) + a;
        if (m_signatureTrack->getBarPosition(next, &m_countInBar))
            m_countInTicks = m_countInBar.beat * double(beatTicks(m_countInBar.denominator)) + m_countInBar.tick;
        m_nextClickClock = m_countInStartClock.load() +
                           (transport->ticksToSeconds(next) - m_countInStartSeconds.load());
        return;
    }
    const double barTicks = double(std::max<int32_t>(m_countInBar.numerator, 1)) * 1920.0 /
                            (m_countInBar.denominator > 0 ? m_countInBar.denominator : 4);
    m_countInTicks += a;
    if (m_countInTicks >= barTicks - 1e-9) {
        m_countInTicks = 0.0;
        ++m_countInBar.bar;
    }
    const double b = beatTicks(m_countInBar.denominator);
    m_countInBar.beat = static_cast<int32_t>(std::floor(m_countInTicks / b + 1e-9));
    m_nextClickClock += m_countInInterval;
}

// --- sending ------------------------------------------------------------------------------------

void TMetronome::sendClick(double time, bool accent, bool isClockTime)
{
    TGTransport* transport = engine();
    if (!transport)
        return;
    PMidiOutput* output = getOutput();
    if (m_settings.midiClick && output) {
        const int32_t note = accent ? m_settings.highNote : m_settings.lowNote;
        const int32_t velocity = accent ? getHighVelocity() : getLowVelocity();
        auto event = Orvantide::IPtr<PMidiEvent>::adopt(new PMidiEvent(0x90 | m_settings.channel, note, velocity));
        event->setTime(isClockTime ? time : transport->toReference(time));
        event->setLength(kClickLength);
        event->setFlags(static_cast<uint16_t>(event->getFlags() | PMidiEvent::kNoteWithLength));
        event->setSender(this);
        output->sendEvent(event.get());
    }
    ZykAudioClick* generator = click();
    if (m_settings.audioClick && generator) {
        const double running = isClockTime ? transport->toTransport(time) : time;
        const auto position = static_cast<int64_t>(running * transport->getSampleRate());
        if (isClockTime)
            generator->queueCountInClick(accent, position);
        else
            generator->queuePlayClick(accent, position);
    }
}

// --- start-up -----------------------------------------------------------------------------------

namespace {

bool makeMetronome()
{
    PDeviceList* devices = PDeviceList::current();
    if (!devices)
        return true;
    auto* metronome = new TMetronome;
    if (!devices->addDevice(metronome, 130)) {
        metronome->release();
        return false;
    }
    return true;
}

const FInitializer s_metronomeStep(&makeMetronome, "TMetronome", "TransportDevice");

} // namespace
