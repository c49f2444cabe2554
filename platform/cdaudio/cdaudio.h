#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Audio CDs: drives, the table of contents, speeds, the tray and extraction of audio sectors,
// secure (full error correction) or burst (none). A cue sheet opens as a drive, so that BIN/CUE
// images read like discs. One drive per object; one thread at a time.
namespace platform::cd {

inline constexpr int32_t kSectorBytes = 2352;
inline constexpr int32_t kSectorsPerSecond = 75;
inline constexpr int32_t kMaxTracks = 99;

struct TocEntry {
    bool audio = true;
    int32_t firstSector = 0;
    int32_t endSector = 0; // first sector of what follows
};

enum class ExtractMode { Secure, Burst };

// The CD drives the system knows (device paths).
std::vector<std::string> listDrives();

class Drive {
public:
    Drive() = default;
    ~Drive();
    Drive(const Drive&) = delete;
    Drive& operator=(const Drive&) = delete;

    // A device path, or a ".cue" file as an image.
    [[nodiscard]] bool open(const std::string& device);
    void close();
    bool isOpen() const { return m_cdio != nullptr; }
    const std::string& device() const { return m_device; }

    // At most 99 entries, each starting where or after the previous ended and ending after it
    // starts; false (and no entries) for a disc whose table says otherwise, or without a disc.
    [[nodiscard]] bool readToc(std::vector<TocEntry>& entries);
    // Speeds in KB per second the drive accepts, ascending; empty when it cannot be chosen.
    std::vector<int32_t> speeds();
    bool setSpeed(int32_t kilobytesPerSecond);
    bool openTray();
    bool closeTray();

    // Sectors first..last (inclusive) of 16-bit stereo audio at 44100 Hz, handed to the sink in
    // blocks; the sink answers false to stop. False when a read failed or the sink stopped.
    using Sink = std::function<bool(const uint8_t* bytes, size_t count, int32_t sectorsDone)>;
    [[nodiscard]] bool extract(int32_t first, int32_t last, ExtractMode mode, const Sink& sink);

private:
    void* m_cdio = nullptr; // the library's handle
    std::string m_device;
};

} // namespace platform::cd
