#include "files/path/fcontenturl.h"

#include <cstdint>
#include <string>

#include "files/path/fpath.h"
#include "foundation/object/fstring.h"

namespace {

bool isUrlSeparator(char c)
{
    return c == '/' || c == '\\';
}

// The parts of a content URL text: scheme [0, colon), name [nameStart, nameEnd), rest from nameEnd.
struct UrlParts {
    int32_t colon = -1;
    int32_t nameStart = 0;
    int32_t nameEnd = 0;
};

bool splitUrl(const char* text, UrlParts& parts)
{
    const std::string s(text ? text : "");
    for (size_t i = 0; i < s.size(); ++i) {
        if (isUrlSeparator(s[i]))
            return false;   // a separator before the scheme's colon: no URL
        if (s[i] != ':')
            continue;
        if (i + 2 >= s.size() || !isUrlSeparator(s[i + 1]) || !isUrlSeparator(s[i + 2]))
            return false;
        size_t end = i + 3;
        while (end < s.size() && !isUrlSeparator(s[end]))
            ++end;
        parts.colon = static_cast<int32_t>(i);
        parts.nameStart = static_cast<int32_t>(i + 3);
        parts.nameEnd = static_cast<int32_t>(end);
        return true;
    }
    return false;
}

FString urlText(const FPath& path)
{
    FString text;
    path.getFullPath(text);
    return text;
}

} // namespace

bool FContentUrl::isContentUrl(const FPath& path)
{
    const FString text = urlText(path);
    return text.compareN("zyksound:", 9, Orvantide::kCompareByDefault) == 0 ||
           text.compareN("vorlantise:", 11, Orvantide::kCompareByDefault) == 0;
}

bool FContentUrl::getScheme(const FPath& path, Orvantide::String& scheme)
{
    const FString& folder = path.folderText();
    const char* text = folder.isEmpty() ? path.getName().getText() : folder.getText();
    UrlParts parts;
    if (!splitUrl(text, parts) || parts.colon <= 0)
        return false;
    scheme.assign(text, parts.colon);
    return true;
}

bool FContentUrl::getArchiveName(const FPath& path, Orvantide::String& name)
{
    const FString text = urlText(path);
    UrlParts parts;
    if (!splitUrl(text.getText(), parts) || parts.nameEnd <= parts.nameStart)
        return false;
    name.assign(text.getText() + parts.nameStart, parts.nameEnd - parts.nameStart);
    name.toUpper();
    return true;
}

bool FContentUrl::getRootText(const FPath& path, Orvantide::String& text)
{
    FString scheme;
    FString name;
    if (!getScheme(path, scheme) || !getArchiveName(path, name))
        return false;
    text.assignString(scheme);
    text.append("://");
    text.appendString(name);
    return true;
}

Orvantide::IPtr<FPath> FContentUrl::getInnerPath(const FPath& path)
{
    const FString text = urlText(path);
    UrlParts parts;
    if (!isContentUrl(path) || !splitUrl(text.getText(), parts) || parts.nameEnd <= parts.nameStart)
        return {};
    std::string inner = "/";
    std::string component;
    bool safe = true;
    auto flush = [&]() {
        if (component == "." || component == "..")
            safe = false;
        else if (!component.empty()) {
            if (inner.size() > 1)
                inner += '/';
            inner += component;
        }
        component.clear();
    };
    for (const char* p = text.getText() + parts.nameEnd; *p; ++p) {
        if (isUrlSeparator(*p))
            flush();
        else
            component.push_back(*p);
    }
    flush();
    if (!safe)
        return {};
    if (inner == "/")
        return Orvantide::IPtr<FPath>::adopt(new FPath("/", FPath::kFolder));
    return Orvantide::IPtr<FPath>::adopt(new FPath(inner.c_str(), path.getKind()));
}

bool FContentUrl::isArchiveRoot(const FPath& path)
{
    const FString text = urlText(path);
    UrlParts parts;
    if (!splitUrl(text.getText(), parts) || parts.nameEnd <= parts.nameStart)
        return false;
    return parts.nameEnd == text.length() || parts.nameEnd + 1 == text.length();
}

bool FContentUrl::findArchiveName(const char* text, int32_t& start, int32_t& end)
{
    UrlParts parts;
    if (!text || !splitUrl(text, parts) || parts.nameEnd <= parts.nameStart)
        return false;
    start = parts.nameStart;
    end = parts.nameEnd;
    return true;
}
