#include <gtest/gtest.h>

#include "files/path/ffiletyperegistry.h"
#include "foundation/component/fcomponentregistry.h"
#include "foundation/startup/fpreinitializer.h"
#include "foundation/stream/ffiletype.h"

namespace componentfiletype_test {

TEST(ComponentRegistryStartup, EntersTheModuleFileTypeAmongTheKnownTypes)
{
    EXPECT_EQ(findFileType("dll"), nullptr);
    ASSERT_TRUE(FPreInitializer::runAll());
    const FFileType& module = FComponentRegistry::global().getModuleFileType();
    for (const char* key : {"so", "dll"}) {
        const FFileType* found = findFileType(key);
        ASSERT_NE(found, nullptr) << key;
        EXPECT_EQ(found, &module) << key;
    }
    EXPECT_STREQ(module.getDescription(), "Module");
    EXPECT_EQ(module.getMacType(), FFileType("", "shlb", nullptr, nullptr, nullptr, nullptr).getMacType());
}

} // namespace componentfiletype_test
