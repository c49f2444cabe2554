#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The names of the classes that binary archives may create while reading. A file names the classes
// to create; only these are made, so a crafted file cannot create singletons or objects whose
// construction has effects beyond themselves. Aliases are entered under their own names.
// A class with a stored form that is not entered here is restored only in place, into an object its
// owner made, and its header says so.
//
// Filled during static initialisation (CM_REGISTER_PERSISTENT in a class's .cpp, beside its
// CM_REGISTER_CLASS), read afterwards from any thread without a lock.
class FPersistentClasses {
public:
    // Enters a class name (a static text). Answers false for null or a name already entered.
    static bool add(const char* className);
    static bool contains(const char* className);
    static int32_t count();
    // Every entered name, sorted.
    static std::vector<std::string> names();
};

// One registration made during static initialisation.
struct FPersistentClassEntry {
    explicit FPersistentClassEntry(const char* className) { (void)FPersistentClasses::add(className); }
};

#define CM_REGISTER_PERSISTENT(Name) static FPersistentClassEntry s_##Name##Persistent(#Name);
