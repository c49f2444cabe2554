#include "ui/util/uweblauncher.h"

#include <cstring>
#include <string_view>

#include "platform/process.h"

namespace uweblauncher_detail {

bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

bool hasBlankOrControl(std::string_view text)
{
    for (const char c : text)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F)
            return true;
    return false;
}

std::string percentEncoded(std::string_view text)
{
    static const char* const digits = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        const bool plain = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-' ||
                           u == '.' || u == '_' || u == '~';
        if (plain) {
            out += c;
        } else {
            out += '%';
            out += digits[u >> 4];
            out += digits[u & 0xF];
        }
    }
    return out;
}

} // namespace uweblauncher_detail

bool isWebAddress(const char* text)
{
    if (!text)
        return false;
    const std::string_view view(text);
    const size_t colon = view.find(':');
    if (colon == std::string_view::npos)
        return false;
    const std::string_view rest = view.substr(colon + 1);
    return rest.find('/') != std::string_view::npos && rest.find('.') != std::string_view::npos;
}

bool isMailAddress(const char* text)
{
    if (!text)
        return false;
    const std::string address = stripMailScheme(text);
    const size_t at = address.find('@');
    return at != std::string::npos && at > 0 && at + 1 < address.size();
}

bool isOpenableWebAddress(const char* text)
{
    using namespace uweblauncher_detail;
    if (!text)
        return false;
    const std::string_view view(text);
    size_t schemeLength = 0;
    if (startsWithNoCase(view, "http://"))
        schemeLength = 7;
    else if (startsWithNoCase(view, "https://"))
        schemeLength = 8;
    else
        return false;
    const std::string_view rest = view.substr(schemeLength);
    return !rest.empty() && rest.front() != '/' && !hasBlankOrControl(view);
}

std::string stripWebScheme(const char* text)
{
    using namespace uweblauncher_detail;
    if (!text)
        return {};
    const std::string_view view(text);
    if (startsWithNoCase(view, "http://"))
        return std::string(view.substr(7));
    if (startsWithNoCase(view, "https://"))
        return std::string(view.substr(8));
    return std::string(view);
}

std::string stripMailScheme(const char* text)
{
    if (!text)
        return {};
    const std::string_view view(text);
    return std::string(uweblauncher_detail::startsWithNoCase(view, "mailto:") ? view.substr(7) : view);
}

bool openWebAddress(const char* address)
{
    if (!isOpenableWebAddress(address))
        return false;
    return platform::openWithDesktop(address);
}

bool sendMail(const char* address, const char* subject)
{
    if (!isMailAddress(address))
        return false;
    const std::string plain = stripMailScheme(address);
    if (uweblauncher_detail::hasBlankOrControl(plain) || plain.find_first_of("?&#<>\"'/\\%") != std::string::npos ||
        plain.find('@') != plain.rfind('@'))
        return false;
    std::string mail = "mailto:" + plain;
    if (subject && *subject)
        mail += "?subject=" + uweblauncher_detail::percentEncoded(subject);
    return platform::openWithDesktop(mail);
}
