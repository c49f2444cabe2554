#pragma once

#include <cstdlib>
#include <optional>
#include <string>

// Points TMPDIR (and so every cache folder) at a folder for the life of the object, then puts back
// what was there: the folder is removed after the test, and the next test must not inherit it.
class ScopedTmpDir {
public:
    explicit ScopedTmpDir(const std::string& folder)
    {
        if (const char* saved = std::getenv("TMPDIR"))
            m_saved = saved;
        ::setenv("TMPDIR", folder.c_str(), 1);
    }
    ~ScopedTmpDir()
    {
        if (m_saved)
            ::setenv("TMPDIR", m_saved->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }
    ScopedTmpDir(const ScopedTmpDir&) = delete;
    ScopedTmpDir& operator=(const ScopedTmpDir&) = delete;

private:
    std::optional<std::string> m_saved;
};
