#include "studio/engine/export/zykfreezeexporter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "files/path/fnpath.h"
#include "files/system/fnvolumes.h"
#include "foundation/dialog/ialerthandler.h"
#include "foundation/object/cmclassinfo.h"
#include "platform/clock.h"
#include "platform/file.h"
#include "project/audiofiles/wavefilehandler.h"
#include "studio/devices/audioaccessstream.h"
#include "studio/engine/zykprocesschannel.h"
#include "studio/engine/zykprocessroot.h"
#include "studio/engine/zykprocessunit.h"
#include "studio/mixer/zykaudiochannel.h"
#include "studio/mixer/zykchannel.h"
#include "studio/mixer/zykmixerdevice.h"
#include "studio/slots/apluginslot.h"
#include "studio/slots/asynthslot.h"

CM_REGISTER_CLASS(ZykOpFreezeExporter, 1)
CM_CLASS_WITHOUT_RECORD(ZykFreezeExporter)
CM_CLASS_WITHOUT_RECORD(ZykChannelFreezeExporter)
CM_CLASS_WITHOUT_RECORD(ZykInstrumentFreezeExporter)

namespace zykfreezeexporter_impl {

constexpr int64_t kHeaderAllowance = 250;
constexpr int32_t kSilencePiece = 65536;

int64_t nowMs()
{
    return platform::monotonicNanoseconds() / 1000000;
}

int64_t systemFreeSpace(const std::string& folder)
{
    FNVolumes volumes;
    FNPath path(folder.c_str(), FPath::kFolder);
    int64_t free = 0;
    return volumes.getFreeSpace(path, free, nullptr) ? free : 0;
}

// A name the file system takes: separators and the characters other systems refuse become "_".
std::string legalFileName(const char* name)
{
    std::string out = name && *name ? name : "Freeze";
    for (char& c : out)
        if (std::strchr("/\\:*?\"<>|", c) || static_cast<unsigned char>(c) < 0x20)
            c = '_';
    if (out == "." || out == "..")
        out = "Freeze";
    return out;
}

std::string uniquePath(const std::string& folder, const std::string& name, const char* extension)
{
    std::string candidate = platform::joinPath(folder, name + extension);
    for (int32_t k = 1; platform::fileExists(candidate) && k < 100000; ++k)
        candidate = platform::joinPath(folder, name + " " + std::to_string(k) + extension);
    return candidate;
}

} // namespace zykfreezeexporter_impl

// --- ZykOpFreezeExporter

bool ZykOpFreezeExporter::prepare(ABufferPool* pool)
{
    // Wired like any operator in a chain: inputs from the peers, outputs in place where possible.
    (void)ZykOperator::prepare(pool);
    allocateQueue();
    return true;
}

bool ZykOpFreezeExporter::process()
{
    const int32_t inputs = inputChannelCount(0);
    for (int32_t c = 0; c < outputChannelCount(0); ++c) {
        float* out = outputBuffer(0, c);
        const float* in = c < inputs ? inputBuffer(0, c) : nullptr;
        if (!in || in == silentBuffer() || !inputLive(0, c))
            std::fill_n(out, m_blockSize, 0.0f);
        else if (in != out)
            std::memcpy(out, in, size_t(m_blockSize) * sizeof(float));
    }
    captureBlock();
    // The captured signal goes into the file only: nothing behind the capture point plays it on.
    for (int32_t c = 0; c < outputChannelCount(0); ++c)
        std::fill_n(outputBuffer(0, c), m_blockSize, 0.0f);
    return true;
}

// --- ZykFreezeExporter

ZykFreezeExporter::ZykFreezeExporter(const char* projectFolder) : m_projectFolder(projectFolder ? projectFolder : "")
{
}

ZykFreezeExporter::~ZykFreezeExporter()
{
    (void)closeTargets(false);
}

int64_t ZykFreezeExporter::neededBytes(int64_t endSample, const std::vector<int32_t>& channelCounts)
{
    // Every file starts at project time 0: the silence before the range is written too.
    int64_t needed = 0;
    for (int32_t channels : channelCounts)
        needed += (std::max<int64_t>(endSample, 0) * channels + zykfreezeexporter_impl::kHeaderAllowance) * 4;
    return needed;
}

void ZykFreezeExporter::setLimits(double start, double length, double tailEnd, double rate)
{
    m_rangeEndSample = int64_t((start + length) * rate);
    m_silenceLimit = int32_t(kSilenceSeconds * rate);
    m_tailLimit = start < tailEnd ? int64_t(tailEnd * rate) - m_rangeEndSample : -1;
}

bool ZykFreezeExporter::makeFreezeFolder()
{
    if (m_projectFolder.empty())
        return false;
    m_freezeFolder = platform::joinPath(m_projectFolder, kFolderName);
    if (platform::folderExists(m_freezeFolder))
        return true;
    return platform::makeFolders(m_freezeFolder) && platform::folderExists(m_freezeFolder);
}

bool ZykFreezeExporter::enoughSpace(int64_t endSample, const std::vector<int32_t>& channelCounts)
{
    const int64_t free = m_freeSpace ? m_freeSpace(m_freezeFolder) : zykfreezeexporter_impl::systemFreeSpace(m_freezeFolder);
    if (neededBytes(endSample, channelCounts) <= free)
        return true;
    runWarningAlert(kNoSpaceText);
    return false;
}

bool ZykFreezeExporter::addTarget(ZykOpFreezeExporter* bus, const char* name, const ASpeakerArrangement& speakers,
                                  double rate, int64_t firstSample)
{
    // The WAVE type is the one every installation can write.
    WaveFileHandler::registerHandler();
    auto target = std::make_unique<Target>();
    target->bus = Orvantide::IPtr<ZykOpFreezeExporter>::share(bus);
    target->path = zykfreezeexporter_impl::uniquePath(m_freezeFolder, zykfreezeexporter_impl::legalFileName(name), ".wav");
    Target* raw = target.get();
    {
        std::lock_guard<std::mutex> guard(m_targetsLock);
        m_targets.push_back(std::move(target));
    }

    const int32_t channels = std::max(speakers.getSpeakerCount(), 1);
    auto path = Orvantide::IPtr<FNPath>::adopt(new FNPath(raw->path.c_str(), FPath::kFile));
    raw->file = Orvantide::IPtr<AudioFile>::adopt(new AudioFile(path.get(), true));
    raw->file->setSampleRate(float(rate));
    raw->file->setSampleSize(32);
    raw->file->setSampleFormat(2);
    raw->file->setChannelCount(channels);
    // Until somebody takes the freeze, the file goes with its last reference.
    raw->file->setFileFlag(AudioFile::kDeleteOnRelease, true);
    if (speakers.getSpeakerCount() > 0)
        raw->file->setSpeakerArrangement(speakers);
    raw->stream = raw->file->createAccess(15);
    if (!raw->stream)
        return false;
    raw->accessor = Orvantide::IPtr<AudioAccessor>::adopt(new AudioAccessor(raw->stream, true, false));
    if (!raw->accessor->isOpen())
        return false;
    AudioAccessor& a = *raw->accessor;
    (void)a.setSampleRate(float(rate));
    (void)a.setSampleSize(32);
    (void)a.setSampleFormat(2);
    (void)a.setChannelCount(int16_t(channels));
    (void)a.setFrameSize(int16_t(channels * 4));
    (void)a.setFrameFormat(0);
    // The file starts at project time 0. File streams take no null data: silence is zeros.
    raw->silence.assign(size_t(std::min<int64_t>(zykfreezeexporter_impl::kSilencePiece, std::max<int64_t>(firstSample, 8192))) *
                            size_t(channels),
                        0.0f);
    const int64_t piece = int64_t(raw->silence.size()) / channels;
    for (int64_t done = 0; done < firstSample;) {
        const int32_t n = int32_t(std::min<int64_t>(piece, firstSample - done));
        if (a.write(n, raw->silence.data(), false) != n)
            return false;
        done += n;
    }
    raw->written.store(firstSample, std::memory_order_release);
    return true;
}

bool ZykFreezeExporter::closeTargets(bool keep)
{
    bool ok = true;
    for (auto& target : m_targets) {
        target->accessor = nullptr;
        if (target->stream) {
            ok = target->stream->close() && ok;
            target->stream->releaseAccess();
            target->stream = nullptr;
        }
        if (keep && ok) {
            m_frozen.push_back(target->file);
        } else if (target->file) {
            target->file = nullptr;
            (void)platform::removeFile(target->path);
        }
    }
    if (!ok && keep) {
        for (auto& target : m_targets)
            (void)platform::removeFile(target->path);
        m_frozen.clear();
    }
    {
        std::lock_guard<std::mutex> guard(m_targetsLock);
        m_targets.clear();
    }
    return ok;
}

ZykFreezeExporter::Target* ZykFreezeExporter::findTarget(ZykOpBus* bus)
{
    for (auto& target : m_targets)
        if (target->bus.get() == bus)
            return target.get();
    return nullptr;
}

int64_t ZykFreezeExporter::getWrittenFrames(int32_t i) const
{
    std::lock_guard<std::mutex> guard(m_targetsLock);
    return i >= 0 && i < int32_t(m_targets.size()) ? m_targets[size_t(i)]->written.load(std::memory_order_acquire)
                                                    : 0;
}

void ZykFreezeExporter::startConsumers()
{
    for (auto& target : m_targets)
        target->bus->wakeWriter();
}

bool ZykFreezeExporter::waitForQueueRoom()
{
    for (auto& target : m_targets)
        if (!target->bus->waitForQueueRoom())
            return false;
    return true;
}

void ZykFreezeExporter::waitUntilDrained()
{
    const int64_t deadline = zykfreezeexporter_impl::nowMs() + 5000;
    for (;;) {
        bool empty = true;
        for (auto& target : m_targets)
            empty = empty && (target->bus->isQueueEmpty() || target->bus->hasFailed());
        if (empty || zykfreezeexporter_impl::nowMs() >= deadline)
            break;
        platform::sleepMilliseconds(50);
    }
}

bool ZykFreezeExporter::hasFailed()
{
    for (auto& target : m_targets)
        if (target->bus->hasFailed())
            return true;
    return false;
}

bool ZykFreezeExporter::isComplete()
{
    for (auto& target : m_targets) {
        if (target->bus->isComplete())
            return true;
        if (target->skipCount.load(std::memory_order_acquire) < m_silenceLimit)
            return false;
    }
    return true;
}

bool ZykFreezeExporter::processBlock(int64_t first, int64_t end, float** channels, int32_t frames, ZykOpBus* bus)
{
    (void)first;
    (void)end;
    Target* target = findTarget(bus);
    if (!target || !target->accessor)
        return false;
    if (frames <= 0)
        return true;
    const int32_t n = target->accessor->getChannelCount();
    auto sounding = [](float v) { return v != 0.0f && std::fabs(v) >= kSoundingLevel; };
    bool loud = false;
    const float* data = nullptr;
    if (n >= 2) {
        target->interleaved.resize(size_t(frames) * size_t(n));
        float* out = target->interleaved.data();
        for (int32_t i = 0; i < frames; ++i)
            for (int32_t c = 0; c < n; ++c) {
                const float v = channels[c][i];
                loud = loud || sounding(v);
                out[size_t(i) * size_t(n) + size_t(c)] = v;
            }
        data = out;
    } else {
        for (int32_t i = 0; i < frames && !loud; ++i)
            loud = sounding(channels[0][i]);
        data = channels[0];
    }
    // A silent block is written from the shared zeros, so nothing of it is copied in.
    if (!loud) {
        const size_t needed = size_t(frames) * size_t(std::max(n, 1));
        if (target->silence.size() < needed)
            target->silence.assign(needed, 0.0f);
        data = target->silence.data();
    }
    if (target->accessor->write(frames, data, false) != frames)
        return false;
    const int64_t length = target->written.fetch_add(frames, std::memory_order_acq_rel) + frames;
    if (length > m_rangeEndSample) {
        auto* freezeBus = target->bus.get();
        if (m_tailLimit >= 0 && length - m_rangeEndSample > m_tailLimit)
            freezeBus->setComplete(true);
        const int64_t skipped = target->skipCount.load(std::memory_order_relaxed);
        target->skipCount.store(loud ? 0 : std::max<int64_t>(skipped, 0) + frames, std::memory_order_release);
    }
    return true;
}

// --- ZykChannelFreezeExporter

void ZykChannelFreezeExporter::getProgressTexts(std::string& title, std::string& info)
{
    title = kTitle;
    info.clear();
    for (ZYKChannel* channel : m_channels) {
        if (!channel || !channel->isA(ZYKChannel::kClassName))
            continue;
        if (!info.empty())
            info += ", ";
        info += channel->getDeviceName().getText() ? channel->getDeviceName().getText() : "";
    }
}

bool ZykChannelFreezeExporter::freeze(double start, double length, double tailEnd, bool realTime)
{
    m_frozen.clear();
    ZYKMixerDevice* m = mixer();
    if (!m || !(length > 0.0) || !std::isfinite(start) || !std::isfinite(length) || m_channels.empty() ||
        !m_channels[0] || !m_channels[0]->getProcessUnit())
        return false;
    std::vector<ZykProcessUnit*> units;
    for (ZYKChannel* channel : m_channels)
        if (channel && channel->getProcessUnit())
            zykexport::collectFeedingUnits(channel->getProcessUnit(), units);
    // Offline, no block renders before the tracks' time buffers hold it: no silent gaps in a file.
    for (ZykProcessUnit* unit : units)
        if (unit->isA(ZykProcessChannel::kClassName))
            if (auto* audio = dynamic_cast<ZYKAudioChannel*>(static_cast<ZykProcessChannel*>(unit)->getMixerChannel());
                audio && audio->playsThroughTimeBuffer())
                addPlayingBuffer(&audio->getTimeBuffer());

    // The inserts behind the freeze point stay in the live chain: the file holds what reaches it.
    std::vector<APluginSlot*> switchedOff;
    for (APluginSlot* slot : m_insertSlots)
        if (slot && slot->getSlotEffect() && slot->isOn()) {
            slot->setOn(false);
            switchedOff.push_back(slot);
        }
    struct SlotRestorer {
        std::vector<APluginSlot*>& slots;
        ~SlotRestorer()
        {
            for (APluginSlot* slot : slots)
                slot->setOn(true);
        }
    } restorer{switchedOff};

    if (!realTime && std::any_of(units.begin(), units.end(), zykexport::hasExternalEffect)) {
        const char* buttons[] = {"OK", "Cancel"};
        if (runQuestionAlert(kExternalPluginText, buttons, 2) != 0)
            return false;
        realTime = true;
    }

    ZykProcessChannel* firstUnit = m_channels[0]->getProcessUnit();
    ZykProcessRoot* root = firstUnit->getProcessRoot();
    const double rate = firstUnit->getSampleRate();
    if (!root || !(rate > 0.0))
        return false;
    setLimits(start, length, tailEnd, rate);
    if (!makeFreezeFolder() || !beginExport())
        return false;

    const double renderEnd = start + length + kTailSeconds;
    const int64_t firstSample = int64_t(start * rate);
    const int64_t endSample = int64_t(renderEnd * rate);

    // Each channel's freeze bus sits at the channel's freeze point, inside its own unit: the file
    // holds the chain up to there, not what the fader and the inserts behind it make of it.
    std::vector<int32_t> channelCounts;
    std::vector<Orvantide::IPtr<ZykOpFreezeExporter>> buses;
    for (ZYKChannel* channel : m_channels) {
        ZykProcessChannel* unit = channel ? channel->getProcessUnit() : nullptr;
        const ASpeakerArrangement* speakers = unit ? unit->getArrangement() : nullptr;
        if (!speakers || speakers->getSpeakerCount() <= 0) {
            buses.push_back(nullptr);
            continue;
        }
        auto bus = Orvantide::IPtr<ZykOpFreezeExporter>::adopt(
            new ZykOpFreezeExporter(channel->getDeviceName().getText(), this));
        (void)bus->configureArrangements(*speakers, *speakers);
        bus->setRange(firstSample, endSample);
        channelCounts.push_back(speakers->getSpeakerCount());
        buses.push_back(bus);
    }
    if (!enoughSpace(endSample, channelCounts)) {
        (void)endExport();
        return false;
    }

    bool opened = true;
    for (size_t i = 0; i < m_channels.size() && opened; ++i)
        if (buses[i])
            opened = addTarget(buses[i].get(), m_channels[i]->getDeviceName().getText(),
                               *buses[i]->getOutputArrangement(0), rate, firstSample);

    bool result = false;
    if (opened) {
        bool patched = true;
        for (size_t i = 0; i < m_channels.size(); ++i)
            if (buses[i])
                patched = m_channels[i]->getProcessUnit()->setFreezeBus(buses[i].get()) && patched;
        if (patched)
            result = render(this, start, renderEnd, firstUnit->getBlockSize(), rate, firstUnit->getSampleDuration(),
                            realTime, false, units, kTailSeconds);
        for (size_t i = 0; i < m_channels.size(); ++i)
            if (buses[i] && m_channels[i]->getProcessUnit()->getFreezeBus() == buses[i].get())
                (void)m_channels[i]->getProcessUnit()->setFreezeBus(nullptr);
        result = result && !hasFailed();
    }
    result = closeTargets(result) && result;
    if (result) {
        size_t k = 0;
        for (size_t i = 0; i < m_channels.size(); ++i)
            if (buses[i] && k < m_frozen.size())
                m_channels[i]->takeFreezeFile(m_frozen[k++].get());
    }
    (void)endExport();
    return result;
}

// --- ZykInstrumentFreezeExporter

void ZykInstrumentFreezeExporter::getProgressTexts(std::string& title, std::string& info)
{
    title = kTitle;
    info = m_slot ? m_slot->getInstrumentName() : std::string();
}

bool ZykInstrumentFreezeExporter::freeze(double start, double length, double tailEnd, bool realTime)
{
    m_frozen.clear();
    ZykProcessUnit* unit = m_slot ? m_slot->getProcessUnit() : nullptr;
    if (!mixer() || !(length > 0.0) || !std::isfinite(start) || !std::isfinite(length) || !unit ||
        !unit->getInstrument())
        return false;
    std::vector<ZykProcessUnit*> units{unit};
    if (!realTime && zykexport::hasExternalEffect(unit)) {
        const char* buttons[] = {"OK", "Cancel"};
        if (runQuestionAlert(kExternalPluginText, buttons, 2) != 0)
            return false;
        realTime = true;
    }
    const double rate = unit->getSampleRate();
    if (!unit->getProcessRoot() || !(rate > 0.0))
        return false;
    setLimits(start, length, tailEnd, rate);
    if (!makeFreezeFolder() || !beginExport())
        return false;

    const double renderEnd = start + length + kTailSeconds;
    const int64_t firstSample = int64_t(start * rate + 0.5);
    const int64_t endSample = int64_t(std::ceil(renderEnd * rate));

    struct Output {
        int32_t index;
        const ASpeakerArrangement* speakers;
        Orvantide::IPtr<ZykOpFreezeExporter> bus;
    };
    std::vector<Output> outputs;
    std::vector<int32_t> channelCounts;
    for (int32_t i = 0; i < unit->getOutputCount(); ++i) {
        ZykOperator* op = unit->getOutputOperator(i);
        const ASpeakerArrangement* speakers = op ? op->getOutputArrangement(0) : nullptr;
        if (!speakers || speakers->getSpeakerCount() <= 0)
            continue;
        outputs.push_back({i, speakers, nullptr});
        channelCounts.push_back(speakers->getSpeakerCount());
    }
    if (!enoughSpace(endSample, channelCounts)) {
        (void)endExport();
        return false;
    }

    const std::string instrument = m_slot->getInstrumentName();
    bool ok = !outputs.empty();
    for (Output& out : outputs) {
        const std::string outputName = m_slot->getOutputName(out.index);
        out.bus = Orvantide::IPtr<ZykOpFreezeExporter>::adopt(new ZykOpFreezeExporter(outputName.c_str(), this));
        (void)out.bus->configureArrangements(*out.speakers, *out.speakers);
        out.bus->setRange(firstSample, endSample);
        ok = ok && unit->setOutputFreezeBus(out.index, out.bus.get());
    }
    for (Output& out : outputs) {
        if (!ok)
            break;
        const std::string fileName = instrument + " - " + m_slot->getOutputName(out.index);
        ok = addTarget(out.bus.get(), fileName.c_str(), *out.bus->getOutputArrangement(0), rate, firstSample);
    }

    bool result = ok && render(this, start, renderEnd, unit->getBlockSize(), rate, unit->getSampleDuration(), realTime,
                               false, units, kTailSeconds);
    result = result && !hasFailed();
    for (Output& out : outputs)
        (void)unit->setOutputFreezeBus(out.index, nullptr);
    result = closeTargets(result) && result;
    if (result)
        for (size_t k = 0; k < outputs.size() && k < m_frozen.size(); ++k)
            (void)m_slot->setFreezeFile(outputs[k].index, m_frozen[k].get());
    (void)endExport();
    return result;
}
