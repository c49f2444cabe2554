#include "platform/settings.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

#include "platform/file.h"
#include "platform/folders.h"
#include "platform/ascii.h"

namespace platform {

namespace {

constexpr int64_t kMaxFileSize = 64 * 1024 * 1024;

// Bytes that would break the line format are written as \xHH.
std::string escape(const std::string& text, const char* special)
{
    std::string out;
    for (unsigned char c : text) {
        if (c < 0x20 || c == '\\' || c == 0x7F || std::strchr(special, c)) {
            char buf[5];
            std::snprintf(buf, sizeof(buf), "\\x%02X", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

bool unescape(const std::string& text, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (i + 3 >= text.size() || text[i + 1] != 'x')
            return false;
        const int hi = platform::asciiHexValue(text[i + 2]);
        const int lo = platform::asciiHexValue(text[i + 3]);
        if (hi < 0 || lo < 0)
            return false;
        out += static_cast<char>(hi * 16 + lo);
        i += 3;
    }
    return true;
}


} // namespace

bool Settings::NoCase::operator()(const std::string& a, const std::string& b) const
{
    // Registry keys fold ASCII letters only, whatever the process locale.
    return asciiCompareIgnoreCase(a.c_str(), b.c_str()) < 0;
}

Settings& Settings::user()
{
    static Settings s_user(joinPath(joinPath(configHome(), "Orvantide"), "settings.conf"));
    return s_user;
}

Settings::Settings(std::string path) : m_path(std::move(path)) {}

std::string Settings::normaliseKey(const std::string& key)
{
    std::string out;
    for (char c : key) {
        if (c == '\\' && (out.empty() || out.back() == '\\'))
            continue;
        out += c;
    }
    while (!out.empty() && out.back() == '\\')
        out.pop_back();
    return out;
}

bool Settings::loadLocked()
{
    if (m_loaded)
        return true;
    m_loaded = true;
    m_keys.clear();
    std::string contents;
    if (!fileExists(m_path))
        return true;
    if (!readWholeFile(m_path, contents, kMaxFileSize))
        return false;
    std::string section;
    bool inSection = false;
    size_t start = 0;
    while (start < contents.size()) {
        size_t end = contents.find('\n', start);
        if (end == std::string::npos)
            end = contents.size();
        const std::string line = contents.substr(start, end - start);
        start = end + 1;
        if (line.empty() || line[0] == '#')
            continue;
        if (line.front() == '[' && line.back() == ']') {
            inSection = unescape(line.substr(1, line.size() - 2), section);
            if (inSection)
                m_keys[normaliseKey(section)];
            continue;
        }
        const size_t eq = line.find('=');
        if (!inSection || eq == std::string::npos || eq + 2 >= line.size() || line[eq + 2] != ':')
            continue;
        std::string name;
        std::string payload;
        if (!unescape(line.substr(0, eq), name) || !unescape(line.substr(eq + 3), payload))
            continue;
        Value value;
        switch (line[eq + 1]) {
        case 's':
            value.kind = Kind::Text;
            value.text = payload;
            break;
        case 'd': {
            char* endp = nullptr;
            const unsigned long n = std::strtoul(payload.c_str(), &endp, 10);
            if (payload.empty() || *endp != 0 || n > 0xFFFFFFFFul)
                continue;
            value.kind = Kind::Number;
            value.number = static_cast<uint32_t>(n);
            break;
        }
        case 'b': {
            if (payload.size() % 2 != 0)
                continue;
            value.kind = Kind::Bytes;
            bool ok = true;
            for (size_t i = 0; i < payload.size(); i += 2) {
                const int hi = platform::asciiHexValue(payload[i]);
                const int lo = platform::asciiHexValue(payload[i + 1]);
                ok = ok && hi >= 0 && lo >= 0;
                value.bytes.push_back(static_cast<uint8_t>(hi * 16 + lo));
            }
            if (!ok)
                continue;
            break;
        }
        default:
            continue;
        }
        m_keys[normaliseKey(section)][name] = std::move(value);
    }
    return true;
}

bool Settings::saveLocked()
{
    std::string out = "# Written by the program; edit only while it is not running.\n";
    for (const auto& [key, values] : m_keys) {
        out += "[" + escape(key, "[]") + "]\n";
        for (const auto& [name, value] : values) {
            out += escape(name, "=");
            switch (value.kind) {
            case Kind::Text: out += "=s:" + escape(value.text, ""); break;
            case Kind::Number: out += "=d:" + std::to_string(value.number); break;
            case Kind::Bytes: {
                out += "=b:";
                static const char digits[] = "0123456789ABCDEF";
                for (uint8_t b : value.bytes) {
                    out += digits[b >> 4];
                    out += digits[b & 15];
                }
                break;
            }
            }
            out += "\n";
        }
    }
    return makeFolders(parentFolder(m_path)) && writeFileReplacing(m_path, out.data(), static_cast<int64_t>(out.size()));
}

bool Settings::reload()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_loaded = false;
    return loadLocked();
}

bool Settings::getValue(const std::string& key, const std::string& name, Value& value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    loadLocked();
    const auto k = m_keys.find(normaliseKey(key));
    if (k == m_keys.end())
        return false;
    const auto v = k->second.find(name);
    if (v == k->second.end())
        return false;
    value = v->second;
    return true;
}

bool Settings::getText(const std::string& key, const std::string& name, std::string& text)
{
    Value value;
    if (!getValue(key, name, value) || value.kind != Kind::Text)
        return false;
    text = value.text;
    return true;
}

bool Settings::getNumber(const std::string& key, const std::string& name, uint32_t& number)
{
    Value value;
    if (!getValue(key, name, value) || value.kind != Kind::Number)
        return false;
    number = value.number;
    return true;
}

bool Settings::getBytes(const std::string& key, const std::string& name, std::vector<uint8_t>& bytes)
{
    Value value;
    if (!getValue(key, name, value) || value.kind != Kind::Bytes)
        return false;
    bytes = value.bytes;
    return true;
}

bool Settings::setValue(const std::string& key, const std::string& name, const Value& value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    loadLocked();
    const std::string k = normaliseKey(key);
    if (k.empty())
        return false;
    m_keys[k][name] = value;
    return saveLocked();
}

bool Settings::setText(const std::string& key, const std::string& name, const std::string& text)
{
    Value value;
    value.kind = Kind::Text;
    value.text = text;
    return setValue(key, name, value);
}

bool Settings::setNumber(const std::string& key, const std::string& name, uint32_t number)
{
    Value value;
    value.kind = Kind::Number;
    value.number = number;
    return setValue(key, name, value);
}

bool Settings::setBytes(const std::string& key, const std::string& name, const std::vector<uint8_t>& bytes)
{
    Value value;
    value.kind = Kind::Bytes;
    value.bytes = bytes;
    return setValue(key, name, value);
}

bool Settings::removeValue(const std::string& key, const std::string& name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    loadLocked();
    const auto k = m_keys.find(normaliseKey(key));
    if (k == m_keys.end() || k->second.erase(name) == 0)
        return false;
    return saveLocked();
}

namespace {

bool isBelow(const std::string& key, const std::string& parent)
{
    return key.size() > parent.size() && key[parent.size()] == '\\' &&
           asciiCompareIgnoreCase(key.substr(0, parent.size()).c_str(), parent.c_str()) == 0;
}

} // namespace

bool Settings::removeKey(const std::string& key)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    loadLocked();
    const std::string k = normaliseKey(key);
    bool removed = m_keys.erase(k) > 0;
    for (auto it = m_keys.begin(); it != m_keys.end();) {
        if (isBelow(it->first, k)) {
            it = m_keys.erase(it);
            removed = true;
        } else {
            ++it;
        }
    }
    return removed && saveLocked();
}

bool Settings::keyExists(const std::string& key)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    loadLocked();
    return m_keys.count(normaliseKey(key)) > 0;
}

std::vector<std::string> Settings::valueNames(const std::string& key)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    loadLocked();
    std::vector<std::string> names;
    const auto k = m_keys.find(normaliseKey(key));
    if (k != m_keys.end())
        for (const auto& entry : k->second)
            names.push_back(entry.first);
    return names;
}

std::vector<std::string> Settings::subKeys(const std::string& key)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    loadLocked();
    const std::string k = normaliseKey(key);
    std::set<std::string, NoCase> found;
    for (const auto& entry : m_keys) {
        if (!isBelow(entry.first, k))
            continue;
        const std::string rest = entry.first.substr(k.size() + 1);
        found.insert(rest.substr(0, rest.find('\\')));
    }
    return std::vector<std::string>(found.begin(), found.end());
}

} // namespace platform
