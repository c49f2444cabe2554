#include "platform/random.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <sys/random.h>

namespace platform {

namespace {

bool systemRandomBytes(void* buffer, int32_t count)
{
    if (count < 0 || (!buffer && count > 0))
        return false;
    auto* bytes = static_cast<unsigned char*>(buffer);
    size_t filled = 0;
    const auto wanted = static_cast<size_t>(count);
    // Reads may come back short or be interrupted by a signal.
    while (filled < wanted) {
        const ssize_t got = getrandom(bytes + filled, wanted - filled, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        filled += static_cast<size_t>(got);
    }
    return true;
}

std::atomic<RandomSource> s_source{nullptr};

} // namespace

bool randomBytes(void* buffer, int32_t count)
{
    const RandomSource source = s_source.load(std::memory_order_acquire);
    return source ? source(buffer, count) : systemRandomBytes(buffer, count);
}

void setRandomSource(RandomSource source)
{
    s_source.store(source, std::memory_order_release);
}

} // namespace platform
