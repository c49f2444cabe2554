#pragma once

#include <cstdint>

#include "foundation/object/cmobject.h"
#include "foundation/object/fstring.h"
#include "project/ukeycode.h"

// One key assignment of the command manager's key table: a key and the command (category, name)
// it fires. The table keeps several assignments of one command side by side: two assignments are
// equal when they name the same command, and sort by category, then name. The binary record is
// category, name (string binary form), character, key index, modifiers. User-interface thread.
class GKeyCommand : public CmObject {
    CM_DECLARE_CLASS(GKeyCommand, CmObject)
public:
    explicit GKeyCommand(const char* category = nullptr, const char* name = nullptr, const UKeyCode& key = {});
    GKeyCommand(const GKeyCommand& other) = default;

    const FString& getCategory() const { return m_category; }
    const FString& getName() const { return m_name; }
    void setName(const char* name) { m_name = name ? name : ""; }
    // A copy of the three key bytes (a capital letter is kept in lower case).
    UKeyCode getKeyCode() const { return m_keyCode; }
    // The normalised key packed; 0 for an empty key.
    int32_t getPackedKey() const { return m_packedKey; }
    bool isCommand(const char* category, const char* name) const;

    bool isEqual(const CmObject* other) const override;
    int32_t compare(const CmObject* other) const override;
    bool readObject(FObjectArchiveBase& archive) override;
    bool writeObject(FObjectArchiveBase& archive) override;

private:
    void setKey(const UKeyCode& key);

    UKeyCode m_keyCode;
    int32_t m_packedKey = 0;
    FString m_category;
    FString m_name;
};
