#include "foundation/archive/fpersistentclasses.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>

namespace {

// Made on first use, so that registrations work whichever object file initialises first.
std::unordered_set<std::string_view>& entered()
{
    static std::unordered_set<std::string_view> s_names;
    return s_names;
}

} // namespace

bool FPersistentClasses::add(const char* className)
{
    if (!className)
        return false;
    return entered().insert(std::string_view(className)).second;
}

bool FPersistentClasses::contains(const char* className)
{
    if (!className)
        return false;
    return entered().count(std::string_view(className)) != 0;
}

int32_t FPersistentClasses::count()
{
    return static_cast<int32_t>(entered().size());
}

std::vector<std::string> FPersistentClasses::names()
{
    std::vector<std::string> sorted(entered().begin(), entered().end());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}
