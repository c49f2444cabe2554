#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/dialog/uprogresshook.h"
#include "studio/engine/export/iaudioexportprocessor.h"
#include "studio/engine/export/paudioexportcontroller.h"

class AudioAccessor;
class AudioAccessStream;
class AudioFile;
class MRoot;
class MRootPool;
class ZYKChannel;
class ZYKMixerDevice;
class ZykChannelExporter;

// One use of the mixdown export: creates the target files, runs a channel exporter over the range
// and writes the rendered blocks into one file, one mono file per channel, or one mono mix.
//
// The targets are written beside their final names and renamed over them only when the whole run
// succeeded, so a file the user chose to overwrite survives a failed or cancelled export; a failure
// deletes only what the run created. Every refused write (a full disk, the format's size limit)
// fails the export.
//
// Threads: exportMixdown and finishExport on the user-interface thread; processBlock on the export
// bus's writer thread, touching only the files and queues of this object.
class PAudioExport : public IAudioExportProcessor {
public:
    static constexpr int32_t kWritePiece = 512;

    PAudioExport();
    ~PAudioExport() override;
    PAudioExport(const PAudioExport&) = delete;
    PAudioExport& operator=(const PAudioExport&) = delete;

    PAudioExportController& getController() { return m_controller; }
    // The range in seconds (the dialog's start and end times).
    void setRange(double start, double end)
    {
        m_start = start;
        m_end = end;
    }
    void setMixer(ZYKMixerDevice* mixer) { m_mixer = mixer; }
    // The project the export snaps in and imports into (not owned); null takes the active project,
    // a null pool the project's own.
    void setProject(MRoot* root, MRootPool* pool = nullptr)
    {
        m_root = root;
        m_pool = pool;
    }
    // The project's rate: the engine renders at it; 0 takes the exported channel's unit rate.
    void setProjectRate(double rate) { m_projectRate = rate; }
    // Lets the caller reach the exporter before it runs (its transport, preload, playing buffers).
    using ExporterSetup = void (*)(ZykChannelExporter& exporter, void* context);
    void setExporterSetup(ExporterSetup setup, void* context)
    {
        m_setup = setup;
        m_setupContext = context;
    }
    // The most frames a target file takes: the stream refuses writes past the format's size limit
    // anyway; a lower limit here makes a run meet that refusal sooner.
    void setFileFrameLimit(int64_t frames) { m_frameLimit = frames; }
    // Cancels the running export at its next progress step (from the progress display).
    UProgressHook& getProgress() { return m_progress; }

    // The export run; false after showing its message.
    [[nodiscard]] bool exportMixdown();
    const std::vector<std::string>& getTargetPaths() const { return m_targets; }
    const char* getLastMessage() const { return m_message; }

    // --- IAudioExportProcessor
    [[nodiscard]] bool processBlock(int64_t first, int64_t end, float** channels, int32_t frames,
                                    ZykOpBus* bus) override;
    void finishExport(bool cancelled) override;
    void getProgressTexts(std::string& title, std::string& info) override;
    UProgressHook* getProgressMonitor() override { return &m_progress; }

private:
    struct Target;

    bool fail(const char* message);
    [[nodiscard]] bool bufferAndWrite(Target& target, const float* samples, int32_t frames);
    [[nodiscard]] bool writeQueued(Target& target, bool last);
    void discardTargets();
    MRoot* project() const;
    bool importToPool();
    bool insertAsNewTracks();

    PAudioExportController m_controller;
    UProgressHook m_progress;
    std::vector<std::unique_ptr<Target>> m_files;
    std::vector<std::string> m_targets;
    std::vector<float> m_mix;
    ZYKMixerDevice* m_mixer = nullptr;   // not owned
    MRoot* m_root = nullptr;             // not owned
    MRootPool* m_pool = nullptr;         // not owned
    ExporterSetup m_setup = nullptr;
    void* m_setupContext = nullptr;
    const char* m_message = "";
    double m_start = 0.0;
    double m_end = 0.0;
    double m_projectRate = 0.0;
    int64_t m_frameLimit = INT64_MAX;
    float m_monoGain = 1.0f;
    int32_t m_busChannels = 0;
    bool m_split = false;
    bool m_mono = false;
    bool m_writeFailed = false;
};
