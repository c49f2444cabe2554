#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// The user's persistent key-value store, in place of a system registry: values (text, 32-bit number,
// bytes) under backslash-separated key paths ("Software\Orvantide\..."), kept in one text file under
// $XDG_CONFIG_HOME. Key paths and value names compare ignoring ASCII case, as registry keys do.
// Every change is written through at once, replacing the file safely. Any thread may call it.
namespace platform {

class Settings {
public:
    enum class Kind { Text, Number, Bytes };
    struct Value {
        Kind kind = Kind::Text;
        std::string text;     // Text
        uint32_t number = 0;  // Number
        std::vector<uint8_t> bytes;
    };

    // The store of the current user: "$XDG_CONFIG_HOME/Orvantide/settings.conf".
    static Settings& user();

    explicit Settings(std::string path);

    const std::string& path() const { return m_path; }

    bool getText(const std::string& key, const std::string& name, std::string& text);
    bool getNumber(const std::string& key, const std::string& name, uint32_t& number);
    bool getBytes(const std::string& key, const std::string& name, std::vector<uint8_t>& bytes);
    bool getValue(const std::string& key, const std::string& name, Value& value);

    [[nodiscard]] bool setText(const std::string& key, const std::string& name, const std::string& text);
    [[nodiscard]] bool setNumber(const std::string& key, const std::string& name, uint32_t number);
    [[nodiscard]] bool setBytes(const std::string& key, const std::string& name, const std::vector<uint8_t>& bytes);
    [[nodiscard]] bool setValue(const std::string& key, const std::string& name, const Value& value);

    [[nodiscard]] bool removeValue(const std::string& key, const std::string& name);
    // Removes the key with its values and every key below it.
    [[nodiscard]] bool removeKey(const std::string& key);
    bool keyExists(const std::string& key);
    std::vector<std::string> valueNames(const std::string& key);
    // Names of the keys one level below the key.
    std::vector<std::string> subKeys(const std::string& key);

    // Reads the file again (a missing file is an empty store; a damaged line is skipped).
    bool reload();

private:
    struct NoCase {
        bool operator()(const std::string& a, const std::string& b) const;
    };
    using Values = std::map<std::string, Value, NoCase>;

    bool loadLocked();
    bool saveLocked();
    static std::string normaliseKey(const std::string& key);

    std::mutex m_mutex;
    std::string m_path;
    bool m_loaded = false;
    std::map<std::string, Values, NoCase> m_keys;
};

} // namespace platform
