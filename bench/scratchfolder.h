#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// A folder under $TMPDIR (or /tmp) for a benchmark's files, removed with all it holds at the end.
struct BenchScratchFolder {
    std::string folder;

    explicit BenchScratchFolder(const std::string& stem)
    {
        const char* base = std::getenv("TMPDIR");
        folder = std::string(base && *base ? base : "/tmp") + "/" + stem + "-" + std::to_string(::getpid());
        std::filesystem::create_directories(folder);
    }
    ~BenchScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    BenchScratchFolder(const BenchScratchFolder&) = delete;
    BenchScratchFolder& operator=(const BenchScratchFolder&) = delete;
};
