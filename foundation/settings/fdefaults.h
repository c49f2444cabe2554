#pragma once

#include <cstdint>
#include <memory>

#include "foundation/object/cmobject.h"
#include "foundation/object/fstring.h"

class FStringIDAttributeList;

// One named, versioned set of remembered settings ("Transport", "MarkerPanel", ...): integers,
// doubles, texts and objects under attribute names. The version is the owner's layout version; the
// pool drops a stored set whose version differs from the one asked for. Setters create a value or
// replace it; init operations put factory values in without overwriting stored ones.
//
// Sets equal and order by name ignoring case. Stored as "Group", "Version" (left out when 0) and
// "Values". Owned by the pool; user-interface thread only.
class FDefaults : public CmObject {
    CM_DECLARE_CLASS(FDefaults, CmObject)
public:
    explicit FDefaults(const char* name = nullptr, int32_t version = 0);
    // Copies name, version and every value (objects cloned).
    FDefaults(const FDefaults& other);
    FDefaults& operator=(const FDefaults&) = delete;
    ~FDefaults() override;

    const Orvantide::String& getName() const { return m_name; }
    int32_t getVersion() const { return m_version; }

    bool setInt(const char* name, int32_t value);
    bool setInt64(const char* name, int64_t value);
    // False, and nothing changed, when a value of the name exists.
    bool initInt(const char* name, int32_t value);
    bool initInt64(const char* name, int64_t value);
    // 0 when missing; a text value is read as a decimal number.
    int32_t getInt(const char* name) const;
    int64_t getInt64(const char* name) const;
    // The low 32 bits; false when missing.
    [[nodiscard]] bool tryGetInt(const char* name, int32_t& value) const;
    [[nodiscard]] bool tryGetInt64(const char* name, int64_t& value) const;

    bool setFloat(const char* name, double value);
    bool initFloat(const char* name, double value);
    double getFloat(const char* name) const;
    [[nodiscard]] bool tryGetFloat(const char* name, double& value) const;

    // The text is copied.
    bool setString(const char* name, const char* text);
    bool initString(const char* name, const char* text);
    // A stored text or a CmString object's text, owned by the set; null when missing.
    const char* getString(const char* name) const;

    // The set keeps the holder's reference; a null object removes the value.
    bool setObject(const char* name, Orvantide::IPtr<CmObject> object);
    // The interface is kept with a reference of its own.
    bool setInterface(const char* name, Orvantide::FUnknown* object);
    // The object (any class when className is null), borrowed; null otherwise.
    CmObject* getObject(const char* name, const char* className = nullptr) const;
    // The stored object, else the stored interface; null when missing.
    Orvantide::FUnknown* getUnknown(const char* name) const;

    // False when there is no value of the name.
    bool remove(const char* name);
    bool isEmpty() const;
    bool contains(const char* name) const;

    bool isEqual(const CmObject* other) const override;
    int32_t compare(const CmObject* other) const override;
    // Answers what storing "Values" answers.
    bool storeAttributes(FAttributes& attributes) override;
    // Always true: a set read without values is an empty set.
    bool restoreAttributes(FAttributes& attributes) override;

private:
    FStringIDAttributeList& values();

    Orvantide::String m_name;
    std::unique_ptr<FStringIDAttributeList> m_values; // null until the first value is stored
    int32_t m_version = 0;
};
