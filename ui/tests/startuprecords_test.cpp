// The start-up records of the libraries below the user interface survive linking: a program linked
// as the workstation is (every library's objects, used or not) carries each library's records in its
// lists before anything runs them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/startup/finitializer.h"
#include "foundation/startup/fpreinitializer.h"
#include "foundation/startup/fstartuplist.h"
#include "foundation/startup/fterminator.h"

namespace startuprecords_test {

namespace {

template <class Record> std::vector<std::string> namesOf()
{
    std::vector<std::string> names;
    if (const auto& list = FStartupList<Record>::list())
        for (const Record* record : *list)
            names.emplace_back(record->getName() ? record->getName() : "");
    return names;
}

bool has(const std::vector<std::string>& names, const char* name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

TEST(StartupRecordsOfTheProgram, EveryLibraryLeavesItsRecordsInTheLists)
{
    const auto initializers = namesOf<FInitializer>();
    // One record from each library that has start-up work, none of them referred to by name.
    for (const char* name : {"AudioFile", "WaveFileHandler", "MAutoFadeSetting", "MTrackEventConstructor",
                             "TransportDevice", "TMetronome", "ZykLinkDevice"})
        EXPECT_TRUE(has(initializers, name)) << name;
    // Predecessors name records that are there.
    EXPECT_TRUE(has(initializers, "TransportDevice"));
    const auto pre = namesOf<FPreInitializer>();
    EXPECT_TRUE(has(pre, "FComponentRegistry"));
    const auto terminators = namesOf<FTerminator>();
    EXPECT_TRUE(has(terminators, "AudioFile"));
    EXPECT_TRUE(has(terminators, "MProjectActionInterpreter"));
}

} // namespace startuprecords_test
