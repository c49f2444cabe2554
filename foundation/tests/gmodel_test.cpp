// The model base: its name in binary archives and attributes, and what it reads from a damaged
// archive.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchive.h"
#include "foundation/stream/fmemorystream.h"
#include "foundation/value/gmodel.h"

namespace gmodel_test {

TEST(GModel, TheNameTravelsThroughArchivesAndAttributes)
{
    for (const char* name : {"Song 1", ""}) {
        GModel model(name);
        FMemoryStream stream;
        {
            FObjectArchive out(&stream, true);
            ASSERT_TRUE(model.writeObject(out));
        }
        stream.rewind();
        GModel back("something else");
        FObjectArchive in(&stream, false);
        ASSERT_TRUE(back.readObject(in)) << name;
        EXPECT_STREQ(back.getName().isEmpty() ? "" : back.getName().getText(), name);

        FAttributes attributes;
        ASSERT_TRUE(model.storeAttributes(attributes));
        GModel restored("other");
        ASSERT_TRUE(restored.restoreAttributes(attributes));
        EXPECT_STREQ(restored.getName().isEmpty() ? "" : restored.getName().getText(), name);
    }
    GModel unnamed(nullptr);
    EXPECT_TRUE(unnamed.getName().isEmpty());
    EXPECT_FALSE(unnamed.isModified());
    unnamed.setModified(true);
    EXPECT_FALSE(unnamed.isModified()) << "the base is never modified";
    EXPECT_EQ(unnamed.getAspect("any"), nullptr);
}

TEST(GModel, ATruncatedArchiveLeavesTheNameAlone)
{
    GModel model("A long enough name");
    FMemoryStream stream;
    {
        FObjectArchive out(&stream, true);
        ASSERT_TRUE(model.writeObject(out));
    }
    const int64_t size = stream.getSize();
    ASSERT_GT(size, 6);
    std::string bytes(static_cast<size_t>(size), '\0');
    stream.rewind();
    ASSERT_EQ(stream.read(bytes.data(), size), size);
    FMemoryStream cut;
    ASSERT_EQ(cut.write(bytes.data(), size - 5), size - 5);
    cut.rewind();
    GModel back("kept");
    FObjectArchive in(&cut, false);
    EXPECT_FALSE(back.readObject(in));
    EXPECT_STREQ(back.getName().getText(), "kept");
}

} // namespace gmodel_test
