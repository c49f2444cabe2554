#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio.h"

// The sound devices of the machine: every device of each audio system it offers (ALSA, PulseAudio
// while its server runs, JACK while its server runs), and the null host, which is always there.
//
// A device host streams non-interleaved 32-bit floats and calls the processor with exactly the
// configured block size, whatever the device's own period (the difference is carried in two fixed
// rings, adding at most one block of output latency). Ports are named "In 1", "Out 1", ... on every
// device. A lost stretch (xrun) makes the sample position jump by the frames lost, measured on the
// monotonic clock, and posts kOverload with the blocks lost. A stream that dies posts kRemoved from
// poll; poll then looks for the device again every second and posts kArrived when it is back.
// Latencies: (input, output); a duplex stream whose system gives one sum is split in halves, and
// the output side carries the re-blocking.
//
// Threads: listing, creating and configuring on the user-interface thread, as for every Host.
namespace platform::audio {

enum class DriverApi : int32_t { kNull = 0, kAlsa = 1, kPulse = 2, kJack = 3 };

struct DriverInfo {
    std::string name;   // unique in a listing: "ALSA: <device>", ...; the null host "Null"
    DriverApi api = DriverApi::kNull;
    std::string device; // the device's own name under its system
    int32_t inputs = 0;
    int32_t outputs = 0;
    std::vector<double> sampleRates; // empty: any rate
    double preferredRate = 0.0;      // 0: none
    bool isDefault = false;          // the system's default output device
};

// A device host takes at most this block size (the null host, Host::kMaxBlockSize).
constexpr int32_t kMaxDeviceBlockSize = 4096;

// Every driver offered now. Entry 0 is the system's default device when there is one, else the
// null host; the null host is listed in any case.
std::vector<DriverInfo> listDrivers();

struct HostOptions {
    // The client name under JACK (the server makes it unique when taken).
    std::string clientName = "Workstation";
    // Under JACK: connect our ports to the device's ports on open.
    bool connectPorts = true;
};

// The host of one listed driver (a NullHost for the null driver); null when its system is gone.
std::unique_ptr<Host> createHost(const DriverInfo& driver, const HostOptions& options = {});

} // namespace platform::audio
