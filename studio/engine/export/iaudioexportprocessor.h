#pragma once

#include <cstdint>
#include <string>

class UProgressHook;
class ZykOpBus;

// The receiver of an export: the exporter hands it the rendered blocks of the range, then tells it
// the export is over. processBlock runs on the export bus's writer thread (or on the engine thread
// when the bus has no queue); the others on the thread that runs the export.
class IAudioExportProcessor {
public:
    virtual ~IAudioExportProcessor() = default;
    // frames samples per channel covering [first, end) of the export. False stops the export.
    [[nodiscard]] virtual bool processBlock(int64_t first, int64_t end, float** channels, int32_t frames,
                                            ZykOpBus* bus) = 0;
    // Once after the render loop: flush and close what was written.
    virtual void finishExport(bool cancelled) = 0;
    virtual void getProgressTexts(std::string& title, std::string& info) = 0;
    // The receiver's own progress display, or null for the exporter's.
    virtual UProgressHook* getProgressMonitor() = 0;
};
