#pragma once

#include <string>

// The system clipboard: named formats ("text/plain", "text/rtf") holding bytes. Until the window system
// supplies its backend, the clipboard is kept in memory inside the process, which is also what tests use.
// Used on the user-interface thread only.
namespace platform {

class ClipboardBackend {
public:
    virtual ~ClipboardBackend() = default;
    virtual bool clear() = 0;
    // Sets the format's data, leaving other formats as they are.
    virtual bool setData(const std::string& format, const std::string& bytes) = 0;
    virtual bool getData(const std::string& format, std::string& bytes) = 0;
    virtual bool hasData(const std::string& format) = 0;
};

constexpr const char* kClipboardText = "text/plain";
constexpr const char* kClipboardRichText = "text/rtf";

ClipboardBackend& clipboard();
// Replaces the backend (null restores the in-memory one); the caller keeps ownership.
void setClipboardBackend(ClipboardBackend* backend);

} // namespace platform
