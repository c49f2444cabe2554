#include "platform/clipboard.h"

#include <map>

namespace platform {

namespace {

class MemoryClipboard : public ClipboardBackend {
public:
    bool clear() override
    {
        m_formats.clear();
        return true;
    }
    bool setData(const std::string& format, const std::string& bytes) override
    {
        m_formats[format] = bytes;
        return true;
    }
    bool getData(const std::string& format, std::string& bytes) override
    {
        const auto it = m_formats.find(format);
        if (it == m_formats.end())
            return false;
        bytes = it->second;
        return true;
    }
    bool hasData(const std::string& format) override { return m_formats.count(format) > 0; }

private:
    std::map<std::string, std::string> m_formats;
};

MemoryClipboard& memoryClipboard()
{
    static MemoryClipboard s_clipboard;
    return s_clipboard;
}

ClipboardBackend* s_backend = nullptr;

} // namespace

ClipboardBackend& clipboard()
{
    return s_backend ? *s_backend : memoryClipboard();
}

void setClipboardBackend(ClipboardBackend* backend)
{
    s_backend = backend;
}

} // namespace platform
