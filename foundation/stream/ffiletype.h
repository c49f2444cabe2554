#pragma once

#include <cstdint>

#include "foundation/object/cmobject.h"
#include "foundation/object/fstring.h"

// A kind of file, by the keys under which systems and the web know it: a four-character Mac type, a
// DOS and a Unix extension, a MIME type and an alternative one, and a description for the user.
// Extensions and MIME types are kept in lower case, the description as given. Every stream and every
// path carries one, empty until set; the program-wide registry of known types is in files/path.
// Plain value, no locking.
class FFileType : public CmObject {
    CM_DECLARE_CLASS(FFileType, CmObject)
public:
    // The 76-byte record in which components exchange a type: Mac type in the machine's byte order,
    // then two zero-terminated texts.
    struct ComponentRecord {
        uint32_t macType;
        char dosExtension[8];
        char description[64];
    };
    static_assert(sizeof(ComponentRecord) == 76);

    FFileType() = default;
    // Any text may be null. The Mac type is given as its characters ("TEXT"); three characters take
    // a zero as the fourth byte ("BMP" is 0x424D5000); null or fewer characters give 0.
    FFileType(const char* description, const char* macType, const char* dosExtension,
              const char* unixExtension, const char* mimeType, const char* alternativeMimeType);
    explicit FFileType(uint32_t macType);
    FFileType(const FFileType&) = default;
    FFileType& operator=(const FFileType&) = default;
    ~FFileType() override = default;

    void assign(const FFileType& other) { *this = other; }
    void clear();

    // The texts answer null when empty.
    const char* getDescription() const { return textOrNull(m_description); }
    // The four characters packed first character highest.
    uint32_t getMacType() const { return m_macType; }
    const char* getDosExtension() const { return textOrNull(m_dosExtension); }
    const char* getUnixExtension() const { return textOrNull(m_unixExtension); }
    const char* getMimeType() const { return textOrNull(m_mimeType); }
    const char* getAlternativeMimeType() const { return textOrNull(m_alternativeMimeType); }
    const char* getAltMimeType() const { return getAlternativeMimeType(); }

    void setDescription(const char* description) { m_description = description; }
    void setMacType(uint32_t macType) { m_macType = macType; }
    // The setters of extensions and MIME types lower-case their texts.
    void setDosExtension(const char* extension);
    void setUnixExtension(const char* extension);
    void setMimeTypes(const char* mimeType, const char* alternativeMimeType);

    // Known when an extension or the MIME type is set, or the Mac type is not 0.
    bool isKnown() const;
    // True when a pair of non-empty keys is equal (program default compare mode): the DOS
    // extensions, the Unix extensions, the MIME types, the alternative MIME types, or either MIME type
    // with the other's alternative one. Mac type and description never decide.
    bool isSameType(const FFileType& other) const;
    bool isEqual(const CmObject* other) const override;

    // Texts longer than the fields are cut; both always end with a zero byte.
    void toComponentRecord(ComponentRecord& record) const;
    // Takes Mac type, extension (lower-cased) and description; clears the Unix extension and the
    // MIME types. Texts are read only within their fields.
    void fromComponentRecord(const ComponentRecord& record);

    // Binary form: Mac type (32-bit), DOS extension, Unix extension, description. MIME types are
    // not stored.
    bool writeObject(FObjectArchiveBase& archive) override;
    bool readObject(FObjectArchiveBase& archive) override;
    // "MacType", "DosType", "UnixType", "Name", each only when set; restoring leaves missing keys.
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

    static uint32_t makeMacType(const char* fourCharacters);

private:
    static const char* textOrNull(const FString& text) { return text.isEmpty() ? nullptr : text.getText(); }

    uint32_t m_macType = 0;
    FString m_dosExtension;
    FString m_unixExtension;
    FString m_mimeType;
    FString m_alternativeMimeType;
    FString m_description;
};
