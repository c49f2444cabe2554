#pragma once

#include <cstdint>
#include <vector>

#include "foundation/object/cmobject.h"
#include "foundation/object/fstring.h"
#include "project/ukeycode.h"

class FAttributes;
class FMessage;
class GCommandManager;

// One command of the key-command table: a category and a name ("Transport", "Start"), a title for
// menus, the keys the program gives it by default, and its flags. Firing it turns it into an action
// that travels the dispatch chain of the program's command manager. A value whose target it is
// fires it when it changes to a value other than 0. Its category owns it. User-interface thread.
class GCommand : public CmObject {
    CM_DECLARE_CLASS(GCommand, CmObject)
public:
    static constexpr uint32_t kEnabled = 0x1;
    // Cleared for commands that plug-ins register.
    static constexpr uint32_t kOrdinary = 0x2;

    // A null title stands for the translated name.
    explicit GCommand(const char* category = nullptr, const char* name = nullptr, const char* title = nullptr);
    // The title is the translated name; a key that is not empty becomes the first default key.
    GCommand(const char* category, const char* name, const UKeyCode& key);
    GCommand(const GCommand& other) = default;
    // Category, name, title, default keys and flags.
    void copyFrom(const GCommand& other);

    // Runs the command along the dispatch chain; packedKey: the key that triggered it, or 0.
    // The first answer that is not 0 (positive: done, negative: refused); -1 while the command is
    // disabled; 0 when nobody handled it; 1 when it was posted because idle handlers run.
    virtual int32_t fire(int32_t packedKey);
    // Whether the chain would run it now; a "MenuItem" of the message joins the action as
    // "CommandMenuItem".
    virtual bool canFire(FMessage* message);
    // False for commands of plug-ins and for the program's standard file and edit commands.
    virtual bool isOrdinary() const;

    // A value that changed to anything but 0 fires the command.
    void update(CmObject* sender, int32_t message) override;
    // "MenuSelect" fires (1); "MenuCanSelect" answers 1 or -1.
    int32_t notify(FMessage& message) override;

    const FString& getCategory() const { return m_category; }
    const FString& getName() const { return m_name; }
    const FString& getTitle() const { return m_title; }
    uint32_t getFlags() const { return m_flags; }
    bool isEnabled() const { return (m_flags & kEnabled) != 0; }
    // Enabled := not ordinary, or on.
    void updateEnabled(bool on);
    void setOrdinary(bool on);
    // The new text as name and title.
    void rename(const char* name);

    // False for an empty code.
    bool addDefaultKey(const UKeyCode& key);
    int32_t countDefaultKeys() const { return static_cast<int32_t>(m_defaultKeys.size()); }
    // An empty code outside the list.
    UKeyCode getDefaultKey(int32_t index) const;
    // The settings entry: "Name", and the key texts of the manager's assignments of this command
    // under "Key" (one text) or as a "Key" text list (several).
    void storeKeys(const GCommandManager& manager, FAttributes& attributes) const;

private:
    FString m_category;
    FString m_name;
    FString m_title;
    std::vector<UKeyCode> m_defaultKeys;
    uint32_t m_flags = kEnabled | kOrdinary;
};
