#pragma once

#include <string>

// A dynamic library loaded by absolute path (never searched for), with its symbols resolved at
// load time and kept out of the global namespace. One owner; not shared between threads while
// loading or unloading.
namespace platform {

class DynamicLibrary {
public:
    DynamicLibrary() = default;
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;
    ~DynamicLibrary();

    // Refuses relative paths. Unloads a library already held first.
    [[nodiscard]] bool open(const std::string& absolutePath);
    // Unloads; false when the system refused.
    bool close();
    bool isOpen() const { return m_handle != nullptr; }
    // The exported symbol, or null.
    void* symbol(const char* name) const;
    // The system's text for the last failure of open, "" when none.
    const std::string& errorText() const { return m_error; }

private:
    void* m_handle = nullptr;
    std::string m_error;
};

} // namespace platform
