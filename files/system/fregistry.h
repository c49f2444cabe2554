#pragma once

#include <cstdint>
#include <string>

class FPath;
namespace platform {
class Settings;
}

// The program's registry: values under backslash-separated key paths, named by a root and a path.
// A folder path names a key (and its default value, the value without a name); any other path names
// the value called like its last component inside the key of its folders. Only the user's root (1)
// is kept, in the user's settings store; the machine root (0) and the classes root (2) read as empty
// and refuse writes, so nothing here changes settings beyond the user's own. Paths with "." or ".."
// components, empty components inside, or more than kMaxDepth levels name nothing.
// Every call reports failure by its result. Any thread (the store locks).
class FRegistry {
public:
    enum Root : int32_t { kMachine = 0, kUser = 1, kClasses = 2 };
    // Value kinds, numbered as the stored kinds of the registry format callers know.
    enum Kind : int32_t { kAnyKind = -1, kString = 1, kBinary = 3, kDword = 4 };
    static constexpr int32_t kMaxDepth = 512;

    // The key text and value name a path names; false when the key would be empty or the path is
    // refused. A value path's folder may end in a separator.
    static bool splitKeyPath(const FPath& path, std::string& subKey, std::string& valueName);

    // Bytes read into the buffer (0: missing, another kind than expected, or larger than the buffer).
    // Strings read with their terminating zero; dwords as 4 little-endian bytes.
    static int32_t readValue(int32_t root, const FPath& path, void* buffer, int32_t size,
                             int32_t expectedKind);
    // The largest data size among the key's values; 0 on failure.
    static int32_t getMaxValueSize(int32_t root, const FPath& path);
    // Creates the key when needed; answers size on success, else 0. A string is taken up to its
    // first zero; a dword needs exactly 4 bytes.
    static int32_t writeValue(int32_t root, const FPath& path, const void* data, int32_t size, int32_t kind);

    [[nodiscard]] static bool readDword(int32_t root, const FPath& path, int32_t& value);
    [[nodiscard]] static bool writeDword(int32_t root, const FPath& path, int32_t value);
    [[nodiscard]] static bool readString(int32_t root, const FPath& path, std::string& text);
    // A null text writes an empty string.
    [[nodiscard]] static bool writeString(int32_t root, const FPath& path, const char* text);
    // A decimal string. True when the string was read and holds no number (value unchanged) or a
    // number that fits 32 bits; a number outside that range is refused (false, value unchanged).
    [[nodiscard]] static bool readInt(int32_t root, const FPath& path, int32_t& value);
    [[nodiscard]] static bool writeInt(int32_t root, const FPath& path, int32_t value);
    // The string's leading decimal number with a point, whatever the process's locale; 0 when it
    // starts with none. Written with six decimals.
    [[nodiscard]] static bool readFloat(int32_t root, const FPath& path, double& value);
    [[nodiscard]] static bool writeFloat(int32_t root, const FPath& path, double value);
    static int32_t readBinary(int32_t root, const FPath& path, void* buffer, int32_t size);
    static int32_t writeBinary(int32_t root, const FPath& path, const void* data, int32_t size);

    [[nodiscard]] static bool deleteValue(int32_t root, const FPath& path);
    // A folder path deletes the key with every key below it; another path deletes the value.
    [[nodiscard]] static bool deleteKey(int32_t root, const FPath& path);
    // Values (or subkeys) of the key named by the path's full text; 0 on failure.
    static int32_t countEntries(int32_t root, const FPath& path, bool values);
    // The index-th value or subkey name, as a path inside keyPath; false when there is none.
    [[nodiscard]] static bool getEntryPath(FPath& out, int32_t root, const FPath& keyPath, int32_t index,
                                           bool values);
    // True when the key is missing, or has no subkeys and at most one value.
    static bool isKeyEmpty(int32_t root, const FPath& path);

    // The store behind the user's root; null goes back to the user's settings file.
    static void setUserStore(platform::Settings* store);
};
