#pragma once

#include <cstdint>
#include <vector>

#include "foundation/object/cmobject.h"
#include "foundation/object/fstring.h"

class GCommand;

// A group of commands under one name ("File", "Macro"), in order of registration; owns them. The
// title is the translated name. User-interface thread.
class GCommandCategory : public CmObject {
    CM_DECLARE_CLASS(GCommandCategory, CmObject)
public:
    explicit GCommandCategory(const char* name = nullptr);
    GCommandCategory(const GCommandCategory& other) = delete;
    GCommandCategory& operator=(const GCommandCategory&) = delete;
    ~GCommandCategory() override;

    const FString& getName() const { return m_name; }
    const FString& getTitle() const { return m_title; }
    // Adopts the caller's reference.
    void addCommand(GCommand* command);
    // Takes the command out; the caller receives the category's reference. False when not held.
    bool takeCommand(GCommand* command);
    GCommand* getCommand(int32_t index) const;
    int32_t countCommands() const { return static_cast<int32_t>(m_commands.size()); }
    // The first command of that name, or null.
    GCommand* findCommand(const char* name) const;
    const std::vector<GCommand*>& commands() const { return m_commands; }

private:
    FString m_name;
    FString m_title;
    std::vector<GCommand*> m_commands; // one reference each
};
