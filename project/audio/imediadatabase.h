#pragma once

#include <atomic>

class AudioStream;

// What the audio data needs of the media database: writing a file's changed attributes back and
// the database's drum classification. The database installs its implementation at start-up;
// until then (and in tools without a database) nothing is committed and no file is percussive.
// User-interface thread.
class IMediaDatabaseServices {
public:
    virtual ~IMediaDatabaseServices() = default;

    // Queues the file's media attributes for writing into the file.
    virtual void commitAttributes(AudioStream* file) = 0;
    virtual bool isPercussive(AudioStream* file) = 0;

    // Not owned; null removes. Answers the one installed before.
    static IMediaDatabaseServices* install(IMediaDatabaseServices* services)
    {
        return s_installed.exchange(services, std::memory_order_acq_rel);
    }
    static IMediaDatabaseServices* installed() { return s_installed.load(std::memory_order_acquire); }

private:
    static inline std::atomic<IMediaDatabaseServices*> s_installed{nullptr};
};
