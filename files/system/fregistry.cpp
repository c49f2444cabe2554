#include "files/system/fregistry.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstring>
#include <limits>
#include <vector>

#include "files/path/fpath.h"
#include "platform/settings.h"

namespace {

std::atomic<platform::Settings*> s_registryUserStore{nullptr};

// The store a root reads; null for the roots kept empty.
platform::Settings* registryStoreOf(int32_t root)
{
    if (root != FRegistry::kUser)
        return nullptr;
    platform::Settings* store = s_registryUserStore.load(std::memory_order_acquire);
    return store ? store : &platform::Settings::user();
}

bool isRegistrySeparator(char c)
{
    return c == '\\' || c == '/';
}

// The key text of a path text: components joined by backslashes. Refuses ".", "..", empty
// components inside the text and too many levels; one separator at each end is allowed.
bool registryKeyText(const std::string& text, std::string& key)
{
    key.clear();
    size_t begin = 0, end = text.size();
    if (begin < end && isRegistrySeparator(text[begin]))
        ++begin;
    if (end > begin && isRegistrySeparator(text[end - 1]))
        --end;
    if (begin >= end)
        return false;
    int32_t depth = 0;
    for (size_t at = begin; at <= end;) {
        size_t next = at;
        while (next < end && !isRegistrySeparator(text[next]))
            ++next;
        const std::string part = text.substr(at, next - at);
        if (part.empty() || part == "." || part == ".." || ++depth > FRegistry::kMaxDepth)
            return false;
        if (!key.empty())
            key += '\\';
        key += part;
        at = next + 1;
    }
    return true;
}

std::string registryTextOf(const Orvantide::String& text)
{
    return std::string(text.getText() ? text.getText() : "");
}

bool registryKeyExists(platform::Settings& store, const std::string& key)
{
    return store.keyExists(key) || !store.subKeys(key).empty();
}

// A value's data in the stored kinds' byte form.
int32_t registryKindOf(const platform::Settings::Value& value)
{
    switch (value.kind) {
    case platform::Settings::Kind::Text:
        return FRegistry::kString;
    case platform::Settings::Kind::Number:
        return FRegistry::kDword;
    case platform::Settings::Kind::Bytes:
        return FRegistry::kBinary;
    }
    return FRegistry::kBinary;
}

std::vector<uint8_t> registryDataOf(const platform::Settings::Value& value)
{
    switch (value.kind) {
    case platform::Settings::Kind::Text: {
        std::vector<uint8_t> data(value.text.begin(), value.text.end());
        data.push_back(0);
        return data;
    }
    case platform::Settings::Kind::Number:
        return {static_cast<uint8_t>(value.number), static_cast<uint8_t>(value.number >> 8),
                static_cast<uint8_t>(value.number >> 16), static_cast<uint8_t>(value.number >> 24)};
    case platform::Settings::Kind::Bytes:
        return value.bytes;
    }
    return {};
}

// The value a path names, from an existing key of the root.
bool registryLookUp(int32_t root, const FPath& path, platform::Settings::Value& value)
{
    std::string key, name;
    platform::Settings* store = registryStoreOf(root);
    return store && FRegistry::splitKeyPath(path, key, name) && store->getValue(key, name, value);
}

// The leading decimal number of a text after white space and an optional plus sign.
const char* registryNumberStart(const std::string& text)
{
    const char* at = text.c_str();
    while (*at == ' ' || (*at >= '\t' && *at <= '\r'))
        ++at;
    if (at[0] == '+' && at[1] != '-')
        ++at;
    return at;
}

} // namespace

void FRegistry::setUserStore(platform::Settings* store)
{
    s_registryUserStore.store(store, std::memory_order_release);
}

bool FRegistry::splitKeyPath(const FPath& path, std::string& subKey, std::string& valueName)
{
    subKey.clear();
    valueName.clear();
    Orvantide::String fullText;
    if (!path.getFullPath(fullText))
        return false;
    const std::string full = registryTextOf(fullText);
    if (path.isFolder())
        return registryKeyText(full, subKey);
    // Either separator ends the key: stored paths may carry backslashes.
    const size_t last = full.find_last_of("\\/");
    if (last == std::string::npos)
        return false;
    valueName = full.substr(last + 1);
    if (valueName == "." || valueName == "..") {
        valueName.clear();
        return false;
    }
    return registryKeyText(full.substr(0, last), subKey);
}

int32_t FRegistry::readValue(int32_t root, const FPath& path, void* buffer, int32_t size,
                             int32_t expectedKind)
{
    platform::Settings::Value value;
    if (!buffer || size <= 0 || !registryLookUp(root, path, value))
        return 0;
    if (expectedKind != kAnyKind && expectedKind != registryKindOf(value))
        return 0;
    const std::vector<uint8_t> data = registryDataOf(value);
    if (data.size() > static_cast<size_t>(size))
        return 0;
    if (!data.empty())
        std::memcpy(buffer, data.data(), data.size());
    return static_cast<int32_t>(data.size());
}

int32_t FRegistry::getMaxValueSize(int32_t root, const FPath& path)
{
    std::string key, name;
    platform::Settings* store = registryStoreOf(root);
    if (!store || !splitKeyPath(path, key, name))
        return 0;
    size_t largest = 0;
    for (const std::string& each : store->valueNames(key)) {
        platform::Settings::Value value;
        if (store->getValue(key, each, value))
            largest = std::max(largest, registryDataOf(value).size());
    }
    return static_cast<int32_t>(std::min<size_t>(largest, std::numeric_limits<int32_t>::max()));
}

int32_t FRegistry::writeValue(int32_t root, const FPath& path, const void* data, int32_t size, int32_t kind)
{
    std::string key, name;
    platform::Settings* store = registryStoreOf(root);
    if (!store || size < 0 || (size > 0 && !data) || !splitKeyPath(path, key, name))
        return 0;
    const auto* bytes = static_cast<const uint8_t*>(data);
    platform::Settings::Value value;
    switch (kind) {
    case kString:
        value.kind = platform::Settings::Kind::Text;
        value.text.assign(reinterpret_cast<const char*>(bytes),
                          size > 0 ? strnlen(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size))
                                   : 0);
        break;
    case kDword:
        if (size != 4)
            return 0;
        value.kind = platform::Settings::Kind::Number;
        value.number = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                       static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
        break;
    case kBinary:
        value.kind = platform::Settings::Kind::Bytes;
        value.bytes.assign(bytes, bytes + size);
        break;
    default:
        return 0;
    }
    return store->setValue(key, name, value) ? size : 0;
}

bool FRegistry::readDword(int32_t root, const FPath& path, int32_t& value)
{
    uint8_t bytes[4] = {};
    if (readValue(root, path, bytes, 4, kDword) != 4)
        return false;
    value =
        static_cast<int32_t>(static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                             static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24);
    return true;
}

bool FRegistry::writeDword(int32_t root, const FPath& path, int32_t value)
{
    const auto bits = static_cast<uint32_t>(value);
    const uint8_t bytes[4] = {static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8),
                              static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 24)};
    return writeValue(root, path, bytes, 4, kDword) == 4;
}

bool FRegistry::readString(int32_t root, const FPath& path, std::string& text)
{
    platform::Settings::Value value;
    if (!registryLookUp(root, path, value) || value.kind != platform::Settings::Kind::Text)
        return false;
    text = value.text;
    return true;
}

bool FRegistry::writeString(int32_t root, const FPath& path, const char* text)
{
    const char* written = text ? text : "";
    const size_t length = std::strlen(written);
    if (length >= static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        return false;
    const auto size = static_cast<int32_t>(length + 1);
    return writeValue(root, path, written, size, kString) == size;
}

bool FRegistry::readInt(int32_t root, const FPath& path, int32_t& value)
{
    std::string text;
    if (!readString(root, path, text))
        return false;
    const char* start = registryNumberStart(text);
    int64_t parsed = 0;
    const auto result = std::from_chars(start, text.c_str() + text.size(), parsed);
    if (result.ec == std::errc::invalid_argument)
        return true;
    // Read wide, so that a number past 32 bits is refused instead of cut.
    if (result.ec != std::errc() || parsed < std::numeric_limits<int32_t>::min() ||
        parsed > std::numeric_limits<int32_t>::max())
        return false;
    value = static_cast<int32_t>(parsed);
    return true;
}

bool FRegistry::writeInt(int32_t root, const FPath& path, int32_t value)
{
    char text[16] = {};
    const auto result = std::to_chars(text, text + sizeof text - 1, value);
    *result.ptr = 0;
    return writeString(root, path, text);
}

bool FRegistry::readFloat(int32_t root, const FPath& path, double& value)
{
    std::string text;
    if (!readString(root, path, text))
        return false;
    const char* start = registryNumberStart(text);
    double parsed = 0.0;
    const auto result = std::from_chars(start, text.c_str() + text.size(), parsed);
    value = result.ec == std::errc() ? parsed : 0.0;
    return true;
}

bool FRegistry::writeFloat(int32_t root, const FPath& path, double value)
{
    // The C locale's form, whatever locale the process runs in, so that a point is always read back.
    char text[400] = {};
    const auto result = std::to_chars(text, text + sizeof text - 1, value, std::chars_format::fixed, 6);
    if (result.ec != std::errc())
        return false;
    *result.ptr = 0;
    return writeString(root, path, text);
}

int32_t FRegistry::readBinary(int32_t root, const FPath& path, void* buffer, int32_t size)
{
    return readValue(root, path, buffer, size, kBinary);
}

int32_t FRegistry::writeBinary(int32_t root, const FPath& path, const void* data, int32_t size)
{
    return writeValue(root, path, data, size, kBinary);
}

bool FRegistry::deleteValue(int32_t root, const FPath& path)
{
    std::string key, name;
    platform::Settings* store = registryStoreOf(root);
    return store && splitKeyPath(path, key, name) && store->removeValue(key, name);
}

bool FRegistry::deleteKey(int32_t root, const FPath& path)
{
    if (!path.isFolder())
        return deleteValue(root, path);
    std::string key, name;
    platform::Settings* store = registryStoreOf(root);
    if (!store || !splitKeyPath(path, key, name) || !registryKeyExists(*store, key))
        return false;
    (void)store->removeKey(key);
    return !registryKeyExists(*store, key);
}

int32_t FRegistry::countEntries(int32_t root, const FPath& path, bool values)
{
    Orvantide::String full;
    std::string key;
    platform::Settings* store = registryStoreOf(root);
    if (!store || !path.getFullPath(full) || !registryKeyText(registryTextOf(full), key))
        return 0;
    const size_t count = values ? store->valueNames(key).size() : store->subKeys(key).size();
    return static_cast<int32_t>(std::min<size_t>(count, std::numeric_limits<int32_t>::max()));
}

bool FRegistry::getEntryPath(FPath& out, int32_t root, const FPath& keyPath, int32_t index, bool values)
{
    Orvantide::String full;
    std::string key;
    platform::Settings* store = registryStoreOf(root);
    if (!store || index < 0 || !keyPath.getFullPath(full) || !registryKeyText(registryTextOf(full), key))
        return false;
    const std::vector<std::string> names = values ? store->valueNames(key) : store->subKeys(key);
    if (static_cast<size_t>(index) >= names.size() || names[static_cast<size_t>(index)].size() > 1023)
        return false;
    FPath folder(keyPath);
    folder.setKind(FPath::kFolder);
    out = FPath(names[static_cast<size_t>(index)].c_str(), folder, values ? FPath::kFile : FPath::kFolder);
    return true;
}

bool FRegistry::isKeyEmpty(int32_t root, const FPath& path)
{
    std::string key, name;
    platform::Settings* store = registryStoreOf(root);
    if (!store || !splitKeyPath(path, key, name) || !registryKeyExists(*store, key))
        return true;
    return store->subKeys(key).empty() && store->valueNames(key).size() <= 1;
}
