#pragma once

#include "foundation/value/uvalue.h"

// Looks a command up in the program's command table by category and name (default text
// comparison); null when either is unknown. The command library installs it at start-up.
using FCommandFinder = CmObject* (*)(const char* category, const char* name);
void setCommandFinder(FCommandFinder finder);
// Null when no finder is installed or it finds nothing.
CmObject* findCommandObject(const char* category, const char* name);

// An on/off value whose target is a command of the key-command table: sending the change calls the
// command's update with the value. The command is not held (no reference), tag 0.
// User-interface thread.
class GCommandValue : public UValue {
    CM_DECLARE_CLASS(GCommandValue, UValue)
public:
    // No command.
    GCommandValue() = default;
    explicit GCommandValue(CmObject* command);
    // Looked up in the command table; nothing found leaves no target.
    GCommandValue(const char* category, const char* name);
    GCommandValue(const GCommandValue& other) = default;

    // The target when it is a "GCommand", else null.
    CmObject* getCommand() const;
};
