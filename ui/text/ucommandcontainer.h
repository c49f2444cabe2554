#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/object/cmobject.h"
#include "foundation/object/fstring.h"

class UControl;
class UValue;

// What a strip of controls asks of the values it binds to key commands.
class ICommandContainer {
public:
    virtual ~ICommandContainer() = default;
    virtual void add(UValue* value, const char* category, const char* name, int32_t flags) = 0;
    // The first entry with both names (the program's default comparison); its flags through the
    // pointer. Null (flags 0) when none.
    virtual UValue* findByName(const char* category, const char* name, int32_t* flags) = 0;
    virtual bool findByValue(const UValue* value, Orvantide::String* category, Orvantide::String* name) = 0;
    // Steps the bound value by one, from its maximum back to its minimum; false when there is no
    // such entry or its value triggers a command itself.
    virtual bool stepCommand(const char* category, const char* name) = 0;
    // The control's title, four blanks and the command's keys ("!" without keys).
    virtual bool commandToolTipText(UControl* control, Orvantide::String* result) = 0;
};

// One binding of a value to a command.
class UCommandEntry : public CmObject {
    CM_DECLARE_CLASS(UCommandEntry, CmObject)
public:
    // The value triggers a command itself.
    static constexpr int32_t kTriggersCommand = 0x01;

    // Retains the value. A value whose target is a command takes that command's names and flag 0x01.
    UCommandEntry(UValue* value, const char* category, const char* name, int32_t flags);
    UCommandEntry(const UCommandEntry&) = delete;
    UCommandEntry& operator=(const UCommandEntry&) = delete;
    ~UCommandEntry() override;

    const FString& getCategory() const { return m_category; }
    const FString& getName() const { return m_name; }
    UValue* getValue() const { return m_value; }
    int32_t getFlags() const { return m_flags; }

private:
    FString m_category;
    FString m_name;
    UValue* m_value = nullptr;   // one reference
    int32_t m_flags = 0;
};

// Binds values of controls to commands of the key-command manager, so that a strip can step a
// value by command and show a control's keys in its tooltip. UI thread.
class UCommandContainer : public CmObject, public ICommandContainer {
    CM_DECLARE_CLASS(UCommandContainer, CmObject)
public:
    UCommandContainer() = default;
    UCommandContainer(const UCommandContainer&) = delete;
    UCommandContainer& operator=(const UCommandContainer&) = delete;

    void add(UValue* value, const char* category, const char* name, int32_t flags) override;
    UValue* findByName(const char* category, const char* name, int32_t* flags) override;
    bool findByValue(const UValue* value, Orvantide::String* category, Orvantide::String* name) override;
    bool stepCommand(const char* category, const char* name) override;
    bool commandToolTipText(UControl* control, Orvantide::String* result) override;

    int32_t countEntries() const { return static_cast<int32_t>(m_entries.size()); }

private:
    const UCommandEntry* findEntry(const char* category, const char* name) const;

    std::vector<Orvantide::IPtr<UCommandEntry>> m_entries;
};
