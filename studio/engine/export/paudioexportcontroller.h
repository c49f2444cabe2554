#pragma once

#include <cstdint>
#include <string>
#include <vector>

class FAttributes;

// The values of the export dialog and their window-free rules: split and mono exclude each other,
// "importAudioTrack" needs "importPool", the file name number rises after an export, and the values
// round-trip through the defaults set "PAudioExport". The dialog binds these by name.
// User-interface thread only.
class PAudioExportController {
public:
    static constexpr const char* kDefaultsName = "PAudioExport";
    static constexpr int32_t kRecentFolders = 10;
    static const int32_t kSampleRates[10];
    static const int32_t kBitDepths[4];

    PAudioExportController();

    // Switching one on switches the other off.
    void setSplitChannels(bool on);
    void setMonoExport(bool on);
    bool isSplitChannels() const { return m_split; }
    bool isMonoExport() const { return m_mono; }
    // Switching the pool import off switches the track import off; the track import needs the pool.
    void setImportPool(bool on);
    void setImportAudioTrack(bool on);
    bool isImportPool() const { return m_importPool; }
    bool isImportAudioTrack() const { return m_importAudioTrack; }

    // "Mix" -> "Mix 1", "Mix 09" -> "Mix 10", "Take 99" -> "Take 100", "Mix 000" -> "Mix 001".
    static std::string incrementFileNameNumber(const std::string& name);
    // After a successful export: the name number rises (autoUpdateName), the folder joins the recent
    // ones (newest first, at most 10) unless the pool folder was the target.
    void exportSucceeded();
    void addRecentFolder(const std::string& folder);
    const std::vector<std::string>& getRecentFolders() const { return m_recent; }

    void storeDefaults(FAttributes& set) const;
    void restoreDefaults(const FAttributes& set);

    // The values (names as the dialog binds them).
    std::string path;              // "AudioExportPath"
    std::string fileName;          // "AudioExportFileName"
    std::string outputChannel;     // "OutputChannel": the exported channel's name
    int32_t sampleRate = 44100;    // "SampleRate", in Hz
    int32_t bitDepth = 32;         // "BitDepth": 8, 16, 24 or 32 (float)
    bool realTime = false;         // "realTime"
    bool updateDisplay = false;    // "updateDisplay"
    bool autoUpdateName = false;   // "autoUpdateName"
    bool closeAfterExport = false; // "CloseAfterExport"
    bool pathIsPool = false;       // "AudioExportPathIsPool"
    // A format that fixes rate and depth (float at the project's rate), and one that insists on a
    // channel count (0: any).
    bool formatFixesRateAndDepth = false;
    int32_t formatChannels = 0;

private:
    bool m_split = false;
    bool m_mono = false;
    bool m_importPool = false;
    bool m_importAudioTrack = false;
    std::vector<std::string> m_recent;
};
