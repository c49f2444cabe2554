#pragma once

#include <cstdint>
#include <string>

#include "foundation/object/cmobject.h"

class FObjectArchiveBase;

// Texts of the project's records in binary archives: a 32-bit length with the terminator counted,
// then the characters; length 0 is the empty text. Reading checks the length against the bytes left
// before anything is allocated.
namespace storedtext {
[[nodiscard]] bool write(FObjectArchiveBase& archive, const std::string& text);
[[nodiscard]] bool read(FObjectArchiveBase& archive, std::string& text);
} // namespace storedtext

// Which program wrote a project file: the first entry of every project file. A record whose internal
// number is below kUpgradeBelow asks the reader to upgrade the project that follows.
class PAppVersion : public CmObject {
    CM_DECLARE_CLASS(PAppVersion, CmObject)
public:
    static constexpr int32_t kInternalNumber = 310;
    static constexpr int32_t kUpgradeBelow = 200;
    static constexpr const char* kAliasName = "Application Version";

    PAppVersion() = default;
    // Build date, platform, flavour, language and encoding come from the running program.
    PAppVersion(const char* application, const char* version, int32_t internalNumber);
    PAppVersion(const PAppVersion& other) = default;

    const std::string& getApplication() const { return m_application; }
    const std::string& getVersion() const { return m_version; }
    const std::string& getBuildDate() const { return m_buildDate; }
    int32_t getInternalNumber() const { return m_internalNumber; }
    const std::string& getPlatform() const { return m_platform; }
    const std::string& getFlavour() const { return m_flavour; }
    const std::string& getLanguage() const { return m_language; }
    const std::string& getEncoding() const { return m_encoding; }
    void setFlavour(const char* flavour) { m_flavour = flavour ? flavour : ""; }
    bool needsUpgrade() const { return m_internalNumber < kUpgradeBelow; }

    // "Mmm d yyyy" from the compiler's "Mmm dd yyyy" (a day below 10 is padded with a space there).
    static std::string buildDateText(const char* compilerDate);

    bool writeObject(FObjectArchiveBase& archive) override;
    bool readObject(FObjectArchiveBase& archive) override;
    bool storeAttributes(FAttributes& attributes) override;
    // False without "Application" or "Version".
    bool restoreAttributes(FAttributes& attributes) override;

private:
    std::string m_application;
    std::string m_version;
    std::string m_buildDate;
    int32_t m_internalNumber = 0;
    std::string m_platform;
    std::string m_flavour;
    std::string m_language;
    std::string m_encoding;
};
