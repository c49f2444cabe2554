#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/object/cmobject.h"

class IController;
class UValue;

// Values that descriptions make by name alone. "ctrl:" names give a value private to the
// controller that builds the view (the same name under one controller gives the same value);
// "glob:" names give one value for the whole program. The rest says type, range and start:
// "bool[:true]" a two-state value, "int[:min[:max[:value]]]" an integer value. Names that describe
// no value (another type, an unreadable number, a maximum below the minimum) give null.
// One program-wide registry, made on first use, gone at the end of the program. UI thread.
class UNamedValueRegistry : public CmObject {
    CM_DECLARE_CLASS(UNamedValueRegistry, CmObject)
public:
    UNamedValueRegistry() = default;
    UNamedValueRegistry(const UNamedValueRegistry&) = delete;
    UNamedValueRegistry& operator=(const UNamedValueRegistry&) = delete;
    ~UNamedValueRegistry() override;

    static UNamedValueRegistry& instance();
    // Releases the global values and forgets the registry (the shutdown step calls it).
    static void destroyInstance();

    // The answer carries one reference for the caller; null for names that give no value.
    UValue* findValue(const char* name, IController* controller);
    // A controller value announcing its end (message 2) leaves the registry.
    void update(CmObject* sender, int32_t message) override;

    // The value a name describes, with its creation reference; null when it describes none.
    static UValue* makeValue(const std::string& name);

    int32_t countControllerValues() const { return static_cast<int32_t>(m_controllerValues.size()); }
    int32_t countGlobalValues() const { return static_cast<int32_t>(m_globalValues.size()); }

private:
    struct Record {
        std::string name;
        IController* controller = nullptr;
        UValue* value = nullptr;
    };
    std::vector<Record> m_controllerValues;   // values not held: they announce their end
    std::vector<Record> m_globalValues;       // one reference each
};

// Asks the registry (made on first use); see UNamedValueRegistry::findValue.
UValue* findNamedValue(const char* name, IController* controller);
