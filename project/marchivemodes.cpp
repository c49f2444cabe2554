#include "project/marchivemodes.h"

#include <atomic>
#include <mutex>
#include <vector>

#include "foundation/object/cmobject.h"

namespace {

std::atomic<bool> s_settingsOnly{false};
std::atomic<bool> s_inProcessCopy{false};
std::atomic<uint32_t> s_flags{0};

std::mutex s_handleMutex;
std::vector<CmObject*> s_handles; // one reference each; guarded by s_handleMutex

void forgetHandles()
{
    std::vector<CmObject*> released;
    {
        std::lock_guard<std::mutex> guard(s_handleMutex);
        released.swap(s_handles);
    }
    for (CmObject* object : released)
        object->releaseReference();
}

} // namespace

uint32_t MArchiveModes::getFlags()
{
    return s_flags.load(std::memory_order_acquire);
}

void MArchiveModes::setFlags(uint32_t flags)
{
    s_flags.store(flags, std::memory_order_release);
}

bool MArchiveModes::isSettingsOnly()
{
    return s_settingsOnly.load(std::memory_order_acquire);
}

void MArchiveModes::setSettingsOnly(bool on)
{
    s_settingsOnly.store(on, std::memory_order_release);
}

bool MArchiveModes::isInProcessCopy()
{
    return s_inProcessCopy.load(std::memory_order_acquire);
}

void MArchiveModes::setInProcessCopy(bool on)
{
    s_inProcessCopy.store(on, std::memory_order_release);
    if (!on)
        forgetHandles();
}

int32_t MArchiveModes::handleOf(CmObject* object)
{
    if (!object)
        return 0;
    std::lock_guard<std::mutex> guard(s_handleMutex);
    for (size_t i = 0; i < s_handles.size(); ++i)
        if (s_handles[i] == object)
            return static_cast<int32_t>(i + 1);
    object->addReference();
    s_handles.push_back(object);
    return static_cast<int32_t>(s_handles.size());
}

CmObject* MArchiveModes::objectOfHandle(int32_t handle)
{
    std::lock_guard<std::mutex> guard(s_handleMutex);
    if (handle < 1 || handle > static_cast<int32_t>(s_handles.size()))
        return nullptr;
    return s_handles[static_cast<size_t>(handle - 1)];
}
