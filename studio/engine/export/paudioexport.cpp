#include "studio/engine/export/paudioexport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "files/path/fnpath.h"
#include "foundation/dialog/ialerthandler.h"
#include "platform/file.h"
#include "platform/volumes.h"
#include "project/audio/audioaccessor.h"
#include "project/audiofiles/audiofile.h"
#include "project/audiofiles/paudioclip.h"
#include "project/audiofiles/wavefilehandler.h"
#include "project/gaction.h"
#include "project/iprojectwindowmessenger.h"
#include "project/mprojectlist.h"
#include "project/mroot.h"
#include "project/mrootpool.h"
#include "project/mtransfermatrix.h"
#include "studio/devices/audioaccessstream.h"
#include "studio/engine/export/zykexporter.h"
#include "studio/engine/zykopbus.h"
#include "studio/engine/zykprocesschannel.h"
#include "studio/mixer/zykchannel.h"
#include "studio/mixer/zykmixerdevice.h"
#include "studio/ports/aspeakerproperty.h"

namespace paudioexport {
constexpr const char* kUnexpected = "Unexpected Error";
constexpr const char* kBadPath = "Path is not valid";
constexpr const char* kNoChannel = "You have to select an output channel!";
constexpr const char* kSetupError = "File Format Setup Error";
constexpr const char* kNoSpace = "Not enough space on disk available for export!";
constexpr const char* kRenderError = "An error occurred during the export!";

bool isFolder(const std::string& path)
{
    return !path.empty() && platform::folderExists(path);
}

// A free name beside the target, with the target's extension, for writing before the rename.
std::string workPathFor(const std::string& target)
{
    const size_t slash = target.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    for (int32_t i = 0;; ++i) {
        const std::string candidate = folder + "/.~" + std::to_string(i) + "-" + name;
        if (!platform::fileExists(candidate))
            return candidate;
    }
}
} // namespace paudioexport

struct PAudioExport::Target {
    std::string finalPath;
    std::string workPath;
    Orvantide::IPtr<AudioFile> file;
    AudioAccessStream* stream = nullptr;
    Orvantide::IPtr<AudioAccessor> accessor;
    std::vector<float> queue;   // interleaved frames not yet written
    size_t queued = 0;          // floats in queue
    int64_t written = 0;        // frames in the file
    int32_t channels = 1;
    bool closed = false;

    bool close()
    {
        if (closed || !stream)
            return closed;
        closed = true;
        accessor = nullptr;
        const bool ok = stream->close();
        stream->releaseAccess();
        stream = nullptr;
        file = nullptr;
        return ok;
    }
    ~Target() { (void)close(); }
};

PAudioExport::PAudioExport() = default;
PAudioExport::~PAudioExport()
{
    discardTargets();
}

bool PAudioExport::fail(const char* message)
{
    m_message = message;
    runWarningAlert(message);
    discardTargets();
    return false;
}

void PAudioExport::discardTargets()
{
    for (auto& target : m_files) {
        (void)target->close();
        (void)platform::removeFile(target->workPath);
    }
    m_files.clear();
}

bool PAudioExport::exportMixdown()
{
    m_message = "";
    m_writeFailed = false;
    m_targets.clear();
    PAudioExportController& c = m_controller;
    ZYKMixerDevice* mixer = m_mixer ? m_mixer : ZYKMixerDevice::getMainMixer();
    if (!mixer)
        return fail(paudioexport::kUnexpected);
    const std::string folder = c.path;
    if (!paudioexport::isFolder(folder))
        return fail(paudioexport::kBadPath);
    if (c.fileName.empty() || c.fileName.find('/') != std::string::npos || c.fileName == "." || c.fileName == "..")
        return fail(paudioexport::kBadPath);
    m_split = c.isSplitChannels();
    m_mono = c.isMonoExport();

    ZYKChannel* channel = nullptr;
    for (int32_t i = 0; i < mixer->getChannelCount() && !channel; ++i) {
        PDeviceNode* node = mixer->getChannel(i);
        if (node && node->isA(ZYKChannel::kClassName) &&
            std::strcmp(node->getDeviceName().getText(), c.outputChannel.c_str()) == 0)
            channel = static_cast<ZYKChannel*>(node);
    }
    if (!channel)
        return fail(paudioexport::kNoChannel);
    if (!(m_end > m_start))
        return fail(paudioexport::kUnexpected);
    ZykOpBus* bus = channel->getOutputBus() ? channel->getOutputBus() : channel->getInputBus();
    const ASpeakerArrangement* arrangement = bus ? bus->getOutputArrangement(0) : nullptr;
    if (!arrangement)
        return fail(paudioexport::kUnexpected);
    const int32_t n = arrangement->getSpeakerCount();

    // Rate and depth as the dialog offers them, or float at the project's rate for a fixed format.
    const double projectRate = m_projectRate > 0.0 ? m_projectRate
                               : channel->getProcessUnit() ? channel->getProcessUnit()->getSampleRate()
                                                           : 0.0;
    int32_t rate = c.sampleRate;
    int32_t bits = c.bitDepth;
    if (c.formatFixesRateAndDepth) {
        rate = static_cast<int32_t>(projectRate);
        bits = 32;
    }
    const bool rateOffered = std::find(std::begin(PAudioExportController::kSampleRates),
                                       std::end(PAudioExportController::kSampleRates), rate) !=
                             std::end(PAudioExportController::kSampleRates);
    const bool depthOffered = std::find(std::begin(PAudioExportController::kBitDepths),
                                        std::end(PAudioExportController::kBitDepths), bits) !=
                              std::end(PAudioExportController::kBitDepths);
    if (n < 1 || !(projectRate > 0.0) || (!rateOffered && !c.formatFixesRateAndDepth) || !depthOffered)
        return fail(paudioexport::kSetupError);
    const int32_t fileChannels = (m_split || m_mono) ? 1 : n;
    if (c.formatChannels > 0 && c.formatChannels != fileChannels)
        return fail(paudioexport::kSetupError);

    // Room for every file.
    const double length = (m_end - m_start) * projectRate;
    const double needed = length * double((bits + 7) / 8) * fileChannels * (m_split ? n : 1);
    uint64_t freeBytes = 0, total = 0;
    if (!platform::volumeSpace(folder, freeBytes, total))
        return fail(paudioexport::kUnexpected);
    if (needed > double(freeBytes))
        return fail(paudioexport::kNoSpace);

    // Target names; an existing file is written over only when the user says so.
    const std::string base = folder + "/" + c.fileName;
    std::vector<std::string> names;
    if (m_split) {
        for (int32_t i = 0; i < n; ++i) {
            const ASpeakerProperty* speaker = arrangement->getSpeaker(i);
            char suffix[64];
            std::snprintf(suffix, sizeof suffix, " %02d (%s)", i, speaker ? speaker->getLongName().c_str() : "");
            names.push_back(base + suffix + ".wav");
        }
    } else {
        names.push_back(base + ".wav");
    }
    for (std::string& name : names) {
        if (!platform::fileExists(name))
            continue;
        const std::string text = "File Exists !\n" + name;
        const char* splitButtons[] = {"Overwrite", "Cancel", "Make Unique Name"};
        const int32_t answer = runQuestionAlert(text.c_str(), splitButtons, m_split ? 3 : 2);
        if (answer == 2) {
            const std::string stem = name.substr(0, name.size() - 4);
            for (int32_t k = 1; platform::fileExists(name); ++k)
                name = stem + " " + std::to_string(k) + ".wav";
        } else if (answer != 0) {
            m_message = "";
            return false;
        }
    }

    // The project window may move the start to the grid; the files then carry the distance.
    double snapped = m_start;
    const bool useSync = IProjectWindowMessenger::recordSnap(project(), snapped);

    WaveFileHandler::registerHandler();
    for (const std::string& name : names) {
        auto target = std::make_unique<Target>();
        target->finalPath = name;
        // Never into the user's file: a fresh name beside it, renamed over it on success.
        target->workPath = platform::fileExists(name) ? paudioexport::workPathFor(name) : name;
        target->channels = fileChannels;
        auto path = Orvantide::IPtr<FNPath>::adopt(new FNPath(target->workPath.c_str(), FPath::kFile));
        target->file = Orvantide::IPtr<AudioFile>::adopt(new AudioFile(path.get(), true));
        target->file->setSampleRate(static_cast<float>(rate));
        target->file->setSampleSize(bits);
        target->file->setChannelCount(fileChannels);
        (void)target->file->setDoubleAttribute("AudioOriginTime", m_start, 0);
        if (useSync) {
            const int64_t sync = std::llround(snapped * rate) - std::llround(m_start * rate);
            if (sync != 0)
                (void)target->file->setIntAttribute("AudioSyncpoint", sync, 0);
        }
        if (fileChannels == n && !m_split && !m_mono)
            target->file->setSpeakerArrangement(*arrangement);
        Target* raw = target.get();
        m_files.push_back(std::move(target));
        raw->stream = raw->file->createAccess(15);
        if (!raw->stream)
            return fail(paudioexport::kUnexpected);
        raw->accessor = Orvantide::IPtr<AudioAccessor>::adopt(new AudioAccessor(raw->stream, true, false));
        AudioAccessor& a = *raw->accessor;
        (void)a.setSampleRate(static_cast<float>(projectRate));
        (void)a.setSampleSize(32);
        (void)a.setSampleFormat(2);
        (void)a.setChannelCount(static_cast<int16_t>(fileChannels));
        (void)a.setFrameSize(static_cast<int16_t>(fileChannels * 4));
        raw->queue.assign(size_t(fileChannels) * 131072 / 4, 0.0f);
    }
    m_busChannels = n;
    m_monoGain = n == 2 ? mixer->getPanLawGain() : 1.0f / float(n);
    m_mix.assign(8192, 0.0f);

    ZykChannelExporter exporter(this, channel, m_start, m_end, c.realTime, c.updateDisplay);
    exporter.setMixer(mixer);
    if (m_setup)
        m_setup(exporter, m_setupContext);
    const bool rendered = exporter.run();
    bool ok = rendered && !m_writeFailed;
    if (!ok) {
        if (!exporter.isCancelled())
            fail(paudioexport::kRenderError);
        discardTargets();
        return false;
    }
    for (auto& target : m_files) {
        if (target->workPath != target->finalPath && !platform::renameFile(target->workPath, target->finalPath)) {
            ok = false;
            break;
        }
    }
    if (!ok)
        return fail(paudioexport::kRenderError);
    for (auto& target : m_files)
        m_targets.push_back(target->finalPath);
    m_files.clear();
    c.exportSucceeded();
    // The files stay when the project refuses them: the export itself succeeded.
    if (c.isImportAudioTrack())
        (void)insertAsNewTracks();
    else if (c.isImportPool())
        (void)importToPool();
    return true;
}

MRoot* PAudioExport::project() const
{
    if (m_root)
        return m_root;
    MProject* list = MProject::instance();
    return list ? list->getActiveRoot() : nullptr;
}

bool PAudioExport::importToPool()
{
    MRoot* root = project();
    MRootPool* pool = m_pool ? m_pool : root ? root->getPool() : nullptr;
    if (!pool)
        return false;
    bool ok = true;
    for (const std::string& name : m_targets) {
        auto path = Orvantide::IPtr<FNPath>::adopt(new FNPath(name.c_str(), FPath::kFile));
        auto clip = Orvantide::IPtr<PAudioClip>::adopt(new PAudioClip(*path));
        clip->setMediumFlag(PMediaDescriptor::kMediumRendered, true);
        if (!pool->containsClip(clip.get()) && !pool->addClip(clip.get()))
            ok = false;
    }
    return ok;
}

bool PAudioExport::insertAsNewTracks()
{
    MRoot* root = project();
    if (!root || m_targets.empty())
        return false;
    auto transfer = Orvantide::IPtr<MTransferMatrix>::adopt(new MTransferMatrix);
    int64_t key = 0;
    for (const std::string& name : m_targets) {
        auto path = Orvantide::IPtr<FNPath>::adopt(new FNPath(name.c_str(), FPath::kFile));
        auto clip = Orvantide::IPtr<PAudioClip>::adopt(new PAudioClip(*path));
        clip->setMediumFlag(PMediaDescriptor::kMediumRendered, true);
        transfer->addCarried(key++, clip.get());
    }
    auto action = Orvantide::IPtr<GAction>::adopt(new GAction("Edit", "Insert"));
    (void)action->setObjectAttribute("Transfer", transfer.get(), false);
    action->setDoubleAttribute("Time", m_start);
    action->setInt64Attribute("NewTracks", 1);
    return IProjectWindowMessenger::interpret(root, action.get()) == 1;
}

bool PAudioExport::bufferAndWrite(Target& target, const float* samples, int32_t frames)
{
    const size_t count = size_t(frames) * size_t(target.channels);
    if (target.queued + count > target.queue.size())
        target.queue.resize(target.queued + count);
    std::memcpy(target.queue.data() + target.queued, samples, count * sizeof(float));
    target.queued += count;
    return writeQueued(target, false);
}

bool PAudioExport::writeQueued(Target& target, bool last)
{
    const size_t frameFloats = size_t(target.channels);
    size_t done = 0;
    while (target.queued - done >= size_t(kWritePiece) * frameFloats) {
        if (!target.accessor || target.written + kWritePiece > m_frameLimit ||
            target.accessor->write(kWritePiece, target.queue.data() + done, false) != kWritePiece)
            return false;
        target.written += kWritePiece;
        done += size_t(kWritePiece) * frameFloats;
    }
    if (last) {
        const int32_t rest = int32_t((target.queued - done) / frameFloats);
        if (!target.accessor || target.written + rest > m_frameLimit)
            return false;
        if (target.accessor->write(rest, target.queue.data() + done, true) != rest)
            return false;
        target.written += rest;
        done = target.queued;
    }
    std::memmove(target.queue.data(), target.queue.data() + done, (target.queued - done) * sizeof(float));
    target.queued -= done;
    return true;
}

bool PAudioExport::processBlock(int64_t first, int64_t end, float** channels, int32_t frames, ZykOpBus* bus)
{
    (void)first;
    (void)end;
    (void)bus;
    if (frames <= 0 || m_files.empty() || m_writeFailed)
        return !m_writeFailed;

    bool ok = true;
    const int32_t n = m_busChannels;
    if (m_split) {
        for (int32_t c = 0; c < n && c < int32_t(m_files.size()) && ok; ++c)
            ok = bufferAndWrite(*m_files[size_t(c)], channels[c], frames);
    } else {
        Target& target = *m_files.front();
        const size_t need = size_t(frames) * size_t(target.channels);
        if (m_mix.size() < need)
            m_mix.resize(need);
        if (n < 2) {
            ok = bufferAndWrite(target, channels[0], frames);
        } else if (m_mono) {
            for (int32_t i = 0; i < frames; ++i) {
                float sum = 0.0f;
                for (int32_t c = 0; c < n; ++c)
                    sum += channels[c][i];
                m_mix[size_t(i)] = sum * m_monoGain;
            }
            ok = bufferAndWrite(target, m_mix.data(), frames);
        } else {
            for (int32_t i = 0; i < frames; ++i)
                for (int32_t c = 0; c < n; ++c)
                    m_mix[size_t(i) * size_t(n) + size_t(c)] = channels[c][i];
            ok = bufferAndWrite(target, m_mix.data(), frames);
        }
    }
    if (!ok)
        m_writeFailed = true;
    return ok;
}

void PAudioExport::finishExport(bool cancelled)
{
    for (auto& target : m_files) {
        if (!cancelled && !m_writeFailed && !writeQueued(*target, true))
            m_writeFailed = true;
        if (!target->close())
            m_writeFailed = true;
    }
}

void PAudioExport::getProgressTexts(std::string& title, std::string& info)
{
    title = "Export Audio: " + m_controller.fileName;
    info.clear();
}
