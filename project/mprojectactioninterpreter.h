#pragma once

#include <cstdint>

class CmObject;
class GAction;

// Lets a subsystem above the project model (the MIDI model) answer project actions the model itself
// does not know. Interpreters are asked in the order they were registered; the first non-zero
// answer wins. The registry owns them and deletes them at exit. User-interface thread.
class MProjectActionInterpreter {
public:
    MProjectActionInterpreter() = default;
    MProjectActionInterpreter(const MProjectActionInterpreter&) = delete;
    MProjectActionInterpreter& operator=(const MProjectActionInterpreter&) = delete;
    virtual ~MProjectActionInterpreter() = default;

    // 0: not handled.
    virtual int32_t interpretAction(CmObject* target, GAction* action, int32_t argument) = 0;

    // Takes ownership; null is refused.
    static bool registerInterpreter(MProjectActionInterpreter* interpreter);
    // The first non-zero answer in registration order; 0 when none answers or none is registered.
    static int32_t runInterpreters(CmObject* target, GAction* action, int32_t argument);
    static int32_t countInterpreters();
    // Deletes every registered interpreter.
    static void deleteAll();
};
