#include <gtest/gtest.h>

#include "foundation/object/cminterfaces.h"
#include "foundation/object/cmobject.h"
#include "foundation/stream/fmemorystream.h"

namespace interfaceoffers_test {

namespace {

const Orvantide::TUID kFirst = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
const Orvantide::TUID kSecond = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 17}; // last byte differs

TEST(InterfaceOffers, AMatchHandsOutItsPointerWithOneReference)
{
    auto object = Orvantide::IPtr<CmObject>::adopt(new CmObject);
    int first = 0;
    int second = 0;
    void* found = nullptr;
    EXPECT_TRUE(
        Orvantide::offerInterface(kSecond, &found, object.get(), {{kFirst, &first}, {kSecond, &second}}));
    EXPECT_EQ(found, &second);
    EXPECT_EQ(object->getRefCount(), 2);
    object->release();

    found = &first;
    EXPECT_TRUE(Orvantide::offerInterface(kFirst, &found, Orvantide::kUncounted, {{kFirst, &second}}));
    EXPECT_EQ(found, &second);
    EXPECT_EQ(object->getRefCount(), 1);
}

TEST(InterfaceOffers, NoMatchLeavesTheAnswerToTheCaller)
{
    int value = 0;
    void* found = &value;
    EXPECT_FALSE(Orvantide::offerInterface(kSecond, &found, Orvantide::kUncounted, {{kFirst, &value}}));
    EXPECT_EQ(found, &value) << "untouched, so that a base class answers";
    EXPECT_FALSE(Orvantide::offerInterface(nullptr, &found, Orvantide::kUncounted, {{kFirst, &value}}));
    EXPECT_FALSE(Orvantide::offerInterface(kFirst, nullptr, Orvantide::kUncounted, {{kFirst, &value}}));

    struct Case {
        const uint8_t* iid;
        bool withOut;
        Orvantide::tresult result;
    };
    const Case cases[] = {
        {kFirst, true, Orvantide::kResultOk},
        {kSecond, true, Orvantide::kNoInterface},
        {nullptr, true, Orvantide::kInvalidArgument},
        {kFirst, false, Orvantide::kInvalidArgument},
    };
    for (const auto& c : cases) {
        found = &found;
        EXPECT_EQ(Orvantide::answerInterface(c.iid, c.withOut ? &found : nullptr, Orvantide::kUncounted,
                                             {{kFirst, &value}}),
                  c.result);
        if (c.withOut) {
            EXPECT_EQ(found, c.result == Orvantide::kResultOk ? static_cast<void*>(&value) : nullptr);
        }
    }
}

TEST(InterfaceOffers, AnInnerInterfaceSharesItsOwnersCountAndAnswers)
{
    auto stream = Orvantide::IPtr<FMemoryStream>::adopt(new FMemoryStream);
    Orvantide::IBStream* inner = stream->ibStream();
    EXPECT_EQ(inner->addRef(), 2u);
    EXPECT_EQ(stream->getRefCount(), 2);
    void* found = nullptr;
    ASSERT_EQ(inner->queryInterface(CmObject::cmObjectIid, &found), Orvantide::kResultOk);
    EXPECT_EQ(cmObjectOf(inner), stream.get());
    EXPECT_EQ(found, static_cast<CmObject*>(stream.get()));
    EXPECT_EQ(inner->release(), 1u);
    EXPECT_EQ(cmObjectOf(nullptr), nullptr);
}

} // namespace

}  // namespace interfaceoffers_test
