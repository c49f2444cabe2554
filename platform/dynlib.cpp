#include "platform/dynlib.h"

#include <dlfcn.h>

namespace platform {

DynamicLibrary::~DynamicLibrary()
{
    (void)close();
}

bool DynamicLibrary::open(const std::string& absolutePath)
{
    (void)close();
    m_error.clear();
    if (absolutePath.empty() || absolutePath[0] != '/') {
        m_error = "not an absolute path";
        return false;
    }
    m_handle = ::dlopen(absolutePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        const char* text = ::dlerror();
        m_error = text ? text : "cannot load";
    }
    return m_handle != nullptr;
}

bool DynamicLibrary::close()
{
    if (!m_handle)
        return true;
    const bool ok = ::dlclose(m_handle) == 0;
    m_handle = nullptr;
    return ok;
}

void* DynamicLibrary::symbol(const char* name) const
{
    if (!m_handle || !name)
        return nullptr;
    return ::dlsym(m_handle, name);
}

} // namespace platform
