#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "foundation/archive/fobjectarchive.h"
#include "foundation/message/fidset.h"
#include "foundation/message/fmessage.h"
#include "foundation/message/freceiver.h"
#include "foundation/message/imessageaccess.h"
#include "foundation/message/imessageposter.h"
#include "foundation/message/imessagereceiver.h"
#include "foundation/object/cmstring.h"
#include "foundation/object/fhostclasses.h"
#include "foundation/object/fuid.h"
#include "foundation/stream/fmemorystream.h"

namespace messages_test {

using Orvantide::IPtr;
using Orvantide::String;

namespace {

// Counts its destruction, so tests can see who released what.
class CountedThing : public CmObject {
public:
    explicit CountedThing(int32_t* destroyed) : m_destroyed(destroyed) {}
    ~CountedThing() override { ++*m_destroyed; }

private:
    int32_t* m_destroyed;
};

struct DefaultRuleGuard {
    explicit DefaultRuleGuard(bool caseSensitive) { String::setCaseSensitiveByDefault(caseSensitive); }
    ~DefaultRuleGuard() { String::setCaseSensitiveByDefault(saved); }
    bool saved = String::isCaseSensitiveByDefault();
};

IPtr<FMessage> makeMessage(const char* name)
{
    return IPtr<FMessage>::adopt(new FMessage(name));
}

std::vector<uint8_t> archived(FMessage* message)
{
    FMemoryStream stream;
    {
        FObjectArchive writer(&stream, true);
        EXPECT_TRUE(writer.writeObject(message));
    }
    return std::vector<uint8_t>(stream.getData(), stream.getData() + stream.getSize());
}

IPtr<FMessage> readBack(std::vector<uint8_t> bytes)
{
    FMemoryStream stream;
    stream.constructOnMemory(bytes.data(), static_cast<int32_t>(bytes.size()));
    FObjectArchive reader(&stream, false);
    return castTo<FMessage>(reader.readObject("FMessage"));
}

} // namespace

TEST(MessageArguments, AbsentArgumentsReadAsZeroAndNull)
{
    FMessage message("Empty");
    EXPECT_EQ(message.getInt64Arg("x"), 0);
    EXPECT_EQ(message.getFloatArg("x"), 0.0);
    EXPECT_EQ(message.getStringArg("x"), nullptr);
    EXPECT_EQ(message.getObjectArg("x"), nullptr);
    EXPECT_EQ(message.getPointerArg("x"), nullptr);
    EXPECT_FALSE(message.hasArg("x"));
    EXPECT_FALSE(message.removeArg("x"));
    EXPECT_EQ(message.getArgCount(), 0);
}

TEST(MessageArguments, StoreAndReadEachKind)
{
    FMessage message("Kinds");
    int32_t local = 0;
    message.setInt64Arg("big", int64_t(1) << 40);
    message.setFloatArg("ratio", 0.125);
    message.setStringArg("text", "hello");
    message.setPointerArg("raw", &local);
    EXPECT_EQ(message.getInt64Arg("big"), int64_t(1) << 40);
    EXPECT_EQ(message.getFloatArg("ratio"), 0.125);
    EXPECT_STREQ(message.getStringArg("text"), "hello");
    EXPECT_EQ(message.getPointerArg("raw"), &local);
    EXPECT_EQ(message.getArgCount(), 4);
    // Names are byte for byte.
    EXPECT_FALSE(message.hasArg("Big"));
    EXPECT_TRUE(message.removeArg("big"));
    EXPECT_FALSE(message.hasArg("big"));
}

TEST(MessageArguments, SettingAgainReplacesValueAndKind)
{
    FMessage message;
    message.setInt64Arg("value", 7);
    message.setStringArg("value", "seven");
    EXPECT_EQ(message.getArgCount(), 1);
    EXPECT_STREQ(message.getStringArg("value"), "seven");
    message.setFloatArg("value", 1.5);
    EXPECT_EQ(message.getStringArg("value"), nullptr);
    EXPECT_EQ(message.getFloatArg("value"), 1.5);
}

TEST(MessageArguments, TextArgumentsReadAsNumbers)
{
    struct Case {
        const char* text;
        int64_t integer;
        double real;
    };
    const Case cases[] = {
        {"42", 42, 42.0},
        {"2.5", 2, 2.5},
        {"-17", -17, -17.0},
        {"no number", 0, 0.0},
        {"", 0, 0.0},
    };
    for (const auto& c : cases) {
        FMessage message;
        message.setStringArg("n", c.text);
        EXPECT_EQ(message.getInt64Arg("n"), c.integer) << c.text;
        EXPECT_EQ(message.getFloatArg("n"), c.real) << c.text;
    }
}

TEST(MessageArguments, OwnedObjectsAreReleasedWithTheMessagePlainOnesAreNot)
{
    int32_t destroyed = 0;
    auto plain = IPtr<CountedThing>::adopt(new CountedThing(&destroyed));
    {
        FMessage message;
        message.setOwnedObjectArg("owned", Orvantide::IPtr<CmObject>::adopt(new CountedThing(&destroyed)));
        message.setObjectArg("plain", plain.get());
        EXPECT_EQ(message.getObjectArg("plain"), plain.get());
        EXPECT_EQ(plain->getRefCount(), 1);
        message.setObjectArg("plain", nullptr); // null removes
        EXPECT_FALSE(message.hasArg("plain"));
    }
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(plain->getRefCount(), 1);
}

TEST(MessageArguments, StringObjectArgumentReadsAsText)
{
    FMessage message;
    message.setOwnedObjectArg("s", Orvantide::IPtr<CmObject>::adopt(new CmString("inside")));
    EXPECT_STREQ(message.getStringArg("s"), "inside");
}

TEST(MessageName, ComparesUnderTheDefaultCaseRule)
{
    FMessage message("Update");
    {
        DefaultRuleGuard rule(true);
        EXPECT_TRUE(message.hasName("Update"));
        EXPECT_FALSE(message.hasName("update"));
    }
    {
        DefaultRuleGuard rule(false);
        EXPECT_TRUE(message.hasName("update"));
    }
    FMessage unnamed;
    EXPECT_TRUE(unnamed.hasName(""));
    EXPECT_TRUE(unnamed.hasName(nullptr));
    EXPECT_FALSE(unnamed.hasName("x"));
}

TEST(MessageCopy, LeavesOutCopyExcludedArgumentsAndClonesTheRest)
{
    FMessage source("Source");
    source.setInt64Arg("kept", 1);
    source.setInt64Arg("private", 2, FMessage::kArgNoCopy);
    source.setOwnedObjectArg("owned", Orvantide::IPtr<CmObject>::adopt(new CmString("text")));

    auto clone = IPtr<FMessage>::adopt(static_cast<FMessage*>(source.clone()));
    ASSERT_NE(clone.get(), nullptr);
    EXPECT_EQ(clone->getRefCount(), 1);
    EXPECT_TRUE(clone->hasName("Source"));
    EXPECT_EQ(clone->getInt64Arg("kept"), 1);
    EXPECT_FALSE(clone->hasArg("private"));
    // Owned objects are cloned, not shared.
    EXPECT_NE(clone->getObjectArg("owned"), source.getObjectArg("owned"));
    EXPECT_STREQ(clone->getStringArg("owned"), "text");

    // Assigning from a message without arguments drops the target's.
    FMessage empty("Empty");
    *clone = empty;
    EXPECT_EQ(clone->getArgCount(), 0);
    EXPECT_TRUE(clone->hasName("Empty"));
}

TEST(MessageArchive, RoundTripLeavesOutExcludedArgumentsAndPointers)
{
    int32_t local = 0;
    auto message = makeMessage("Stored");
    message->setInt64Arg("count", -5);
    message->setFloatArg("gain", 0.5);
    message->setStringArg("title", "Song");
    message->setInt64Arg("session", 9, FMessage::kArgNotStored);
    message->setPointerArg("raw", &local);

    auto read = readBack(archived(message.get()));
    ASSERT_NE(read.get(), nullptr);
    EXPECT_TRUE(read->hasName("Stored"));
    EXPECT_EQ(read->getInt64Arg("count"), -5);
    EXPECT_EQ(read->getFloatArg("gain"), 0.5);
    EXPECT_STREQ(read->getStringArg("title"), "Song");
    EXPECT_FALSE(read->hasArg("session"));
    EXPECT_FALSE(read->hasArg("raw"));
    EXPECT_EQ(read->getArgCount(), 3);
}

TEST(MessageArchive, StartsWithTheNameThenTheStoredCount)
{
    auto message = makeMessage("Tick");
    message->setInt64Arg("a", 1);
    message->setPointerArg("p", nullptr);
    FMemoryStream stream;
    FObjectArchive writer(&stream, true);
    ASSERT_TRUE(message->writeObject(writer));
    const uint8_t expected[] = {5, 0, 0, 0, 'T', 'i', 'c', 'k', 0, 1, 0, 0, 0};
    ASSERT_GE(stream.getSize(), int64_t(sizeof expected));
    EXPECT_EQ(std::memcmp(stream.getData(), expected, sizeof expected), 0);
}

TEST(MessageArchive, AStoredCountOfZeroKeepsTheArguments)
{
    // The name "New", then no arguments.
    uint8_t bytes[] = {4, 0, 0, 0, 'N', 'e', 'w', 0, 0, 0, 0, 0};
    FMemoryStream stream;
    stream.constructOnMemory(bytes, sizeof bytes);
    FObjectArchive reader(&stream, false);
    FMessage message("Old");
    message.setInt64Arg("kept", 3);
    ASSERT_TRUE(message.readObject(reader));
    EXPECT_TRUE(message.hasName("New"));
    EXPECT_EQ(message.getInt64Arg("kept"), 3);
}

TEST(MessageArchive, TruncatedInputIsRefusedWithoutHarm)
{
    auto message = makeMessage("Truncated");
    message->setStringArg("title", "A fairly long title");
    message->setInt64Arg("n", 12);
    const std::vector<uint8_t> good = archived(message.get());
    for (size_t cut = 0; cut < good.size(); ++cut) {
        auto read = readBack(std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(cut)));
        if (read.get()) {
            // Whatever came back is a well-formed message.
            EXPECT_LE(read->getArgCount(), 2) << "cut at " << cut;
        }
    }
    // A count far beyond what the input holds is refused before anything is allocated.
    uint8_t hostile[] = {2, 0, 0, 0, 'X', 0, 0xFF, 0xFF, 0xFF, 0x7F};
    FMemoryStream stream;
    stream.constructOnMemory(hostile, sizeof hostile);
    FObjectArchive reader(&stream, false);
    FMessage target("Before");
    target.setInt64Arg("kept", 1);
    EXPECT_FALSE(target.readObject(reader));
    EXPECT_TRUE(target.hasName("Before"));
    EXPECT_EQ(target.getInt64Arg("kept"), 1);
}

TEST(MessageInterface, IdentifiersMatchTheirFourParts)
{
    struct Case {
        const uint8_t* iid;
        FUID parts;
    };
    const Case cases[] = {
        {IMessageAccess::iid, FUID(0x9B3554AA, 0x04E94449, 0x9034D05B, 0x61F454F0)},
        {IMessagePoster::iid, FUID(0xC3BB1A7E, 0x4A0042AB, 0x95143F8E, 0x6042499D)},
        {Orvantide::IMessageReceiver::iid, FUID(0x47082185, 0x6D5D4217, 0x928DE11D, 0xB0418A03)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FUID(c.iid), c.parts);
}

TEST(MessageInterface, ComponentsReadAndWriteThroughTheInterface)
{
    runStartupFunctions();
    auto access = IPtr<IMessageAccess>::adopt(static_cast<IMessageAccess*>(createHostClassObject(IMessageAccess::iid)));
    ASSERT_TRUE(access);
    EXPECT_STREQ(access->getName(), "");
    EXPECT_EQ(access->setName("Remote"), Orvantide::kResultOk);
    EXPECT_EQ(access->hasName("Remote"), Orvantide::kResultOk);
    EXPECT_EQ(access->hasName("Other"), Orvantide::kResultFalse);

    int64_t integer = 99;
    EXPECT_EQ(access->getInt("missing", &integer), Orvantide::kResultFalse);
    EXPECT_EQ(integer, 0);
    (void)access->setInt("i", 12);
    EXPECT_EQ(access->getInt("i", &integer), Orvantide::kResultOk);
    EXPECT_EQ(integer, 12);
    double real = 1;
    EXPECT_EQ(access->getFloat("missing", &real), Orvantide::kResultFalse);
    EXPECT_EQ(real, 0.0);
    (void)access->setString("s", "text");
    EXPECT_STREQ(access->getString("s"), "text");

    // The message behind the interface is the same object.
    FMessage* message = FMessage::fromUnknown(access.get());
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->getInt64Arg("i"), 12);

    // setObject adds a reference of its own; getObjectArg finds the CmObject behind it.
    int32_t destroyed = 0;
    auto thing = IPtr<CountedThing>::adopt(new CountedThing(&destroyed));
    (void)access->setObject("o", thing.get());
    EXPECT_EQ(thing->getRefCount(), 2);
    EXPECT_EQ(message->getObjectArg("o"), thing.get());
    EXPECT_EQ(access->getObject("o"), static_cast<Orvantide::FUnknown*>(thing.get()));
    (void)access->setObject("o", nullptr);
    EXPECT_EQ(thing->getRefCount(), 1);
}

TEST(Receiver, TakesTheLowestFreeNumberAndGivesItBack)
{
    auto first = IPtr<FReceiver>::adopt(new FReceiver(5));
    auto second = IPtr<FReceiver>::adopt(new FReceiver);
    EXPECT_GE(first->getNumber(), FReceiver::kFirstNumber);
    EXPECT_EQ(second->getNumber(), first->getNumber() + 1);
    EXPECT_EQ(first->getValue(), 5);
    EXPECT_EQ(first->compare(second.get()), -1);
    EXPECT_EQ(second->compare(first.get()), 1);
    const int32_t number = first->getNumber();
    first = IPtr<FReceiver>();
    auto third = IPtr<FReceiver>::adopt(new FReceiver);
    EXPECT_EQ(third->getNumber(), number);
}

TEST(Receiver, ACopyTakesANumberOfItsOwn)
{
    auto original = IPtr<FReceiver>::adopt(new FReceiver(8));
    auto copy = IPtr<FReceiver>::adopt(static_cast<FReceiver*>(original->clone()));
    EXPECT_NE(copy->getNumber(), original->getNumber());
    EXPECT_EQ(copy->getValue(), 8);
    const int32_t originalNumber = original->getNumber();
    copy = IPtr<FReceiver>();
    // The original's number was not given back by the copy: a new receiver cannot share it.
    auto next = IPtr<FReceiver>::adopt(new FReceiver);
    EXPECT_NE(next->getNumber(), originalNumber);
    EXPECT_NE(next->compare(original.get()), 0);
}

TEST(IDSet, HandsOutLowestFirstAndGrowsByItsStep)
{
    FIDSet set(1000, 2);
    EXPECT_EQ(set.takeID(), 1000);
    EXPECT_EQ(set.takeID(), 1001);
    EXPECT_EQ(set.takeID(), 1002); // grown by the step
    set.releaseID(1001);
    set.releaseID(1001); // twice: ignored
    set.releaseID(5);    // never handed out: ignored
    EXPECT_EQ(set.getUsedCount(), 2);
    EXPECT_EQ(set.takeID(), 1001);
    EXPECT_EQ(set.takeID(), 1003);
    EXPECT_TRUE(set.isUsed(1003));
    EXPECT_FALSE(set.isUsed(1004));
}

TEST(IDSet, StopsAtTheEndOfTheRange)
{
    FIDSet set(INT32_MAX - 1, 128);
    EXPECT_EQ(set.takeID(), INT32_MAX - 1);
    EXPECT_EQ(set.takeID(), INT32_MAX);
    EXPECT_EQ(set.takeID(), -1);
    set.releaseID(INT32_MAX);
    EXPECT_EQ(set.takeID(), INT32_MAX);
}

}  // namespace messages_test
