// A borrowed-text string: found in containers of strings by its text, never freeing the caller's
// characters, and cloned into an ordinary string that owns its copy.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "foundation/object/cmhashtable.h"
#include "foundation/object/cmstring.h"
#include "foundation/object/cmtmpstring.h"

namespace cmtmpstring_test {

TEST(CmTmpString, FindsStringsByTextAndLeavesTheCharactersToTheirOwner)
{
    CmHashTable table(20);
    (void)table.setOwnership(CmContainer::kOwned);
    ASSERT_TRUE(table.add(new CmString("keyword")));
    // The caller's block on the heap: the sanitizer would see a free or a write into it.
    auto text = std::make_unique<char[]>(8);
    std::memcpy(text.get(), "keyword", 8);
    {
        const CmTmpString probe(text.get());
        EXPECT_TRUE(probe.isA("CmTmpString"));
        EXPECT_TRUE(probe.isA("CmString"));
        EXPECT_EQ(probe.getText(), text.get());
        EXPECT_TRUE(table.containsEqual(&probe));
        CmObject* copy = probe.clone();
        ASSERT_NE(copy, nullptr);
        EXPECT_STREQ(copy->getClassName(), "CmString");
        EXPECT_NE(static_cast<CmString*>(copy)->getText(), text.get());
        EXPECT_TRUE(table.containsEqual(copy));
        copy->release();
    }
    EXPECT_STREQ(text.get(), "keyword");
    const CmTmpString other("other");
    EXPECT_FALSE(table.containsEqual(&other));
}

} // namespace cmtmpstring_test
