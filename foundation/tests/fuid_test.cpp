#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/object/attributevariant.h"
#include "foundation/object/cmobject.h"
#include "foundation/object/fuid.h"
#include "platform/random.h"

namespace fuid_test {

namespace {

std::string bytesOf(const FUID& id)
{
    uint8_t raw[16];
    id.toRaw(raw);
    std::string hex;
    char pair[3];
    for (uint8_t byte : raw) {
        std::snprintf(pair, sizeof(pair), "%02X", byte);
        hex += pair;
    }
    return hex;
}

std::string textOf(const FUID& id)
{
    char text[FUID::kStringSize];
    id.toString(text);
    return text;
}

std::string registryTextOf(const FUID& id)
{
    char text[FUID::kRegistryStringSize];
    id.toRegistryString(text);
    return text;
}

// Runs a python3 program and answers its standard output.
std::string runPython(const std::string& program)
{
    const std::string command = "python3 -c '" + program + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe)
        return {};
    std::string output;
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof(buffer), pipe.get())) > 0)
        output.append(buffer, got);
    return output;
}

} // namespace

TEST(FUIDLayout, FourWordsGiveTheGuidMemoryOrder)
{
    const FUID id(0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B);
    EXPECT_EQ(bytesOf(id), "A26EBFC3993052479B6BF9901EE33E9B");
    EXPECT_EQ(id.getLong1(), 0xC3BF6EA2u);
    EXPECT_EQ(id.getLong2(), 0x30994752u);
    EXPECT_EQ(id.getLong3(), 0x9B6BF990u);
    EXPECT_EQ(id.getLong4(), 0x1EE33E9Bu);
    EXPECT_EQ(textOf(id), "C3BF6EA2309947529B6BF9901EE33E9B");
    EXPECT_EQ(registryTextOf(id), "{C3BF6EA2-3099-4752-9B6B-F9901EE33E9B}");
}

TEST(FUIDLayout, AgreesWithPythonUuidBytesLe)
{
    std::mt19937 random(7);
    std::vector<FUID> ids;
    ids.emplace_back(0, 0, 0xC0000000, 0x46);
    ids.emplace_back(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF);
    for (int i = 0; i < 30; ++i)
        ids.emplace_back(random(), random(), random(), random());

    // For each byte string: the uuid's 32 hex digits and its dashed form, one line each.
    std::string list;
    for (const auto& id : ids)
        list += "\"" + bytesOf(id) + "\",";
    const std::string program = "import uuid\n"
                                "for b in [" + list + "]:\n"
                                "    u = uuid.UUID(bytes_le=bytes.fromhex(b))\n"
                                "    print(u.hex.upper(), str(u).upper())\n";
    std::istringstream lines(runPython(program));
    for (const auto& id : ids) {
        std::string hex;
        std::string dashed;
        ASSERT_TRUE(lines >> hex >> dashed) << "python3 gave too few lines";
        EXPECT_EQ(textOf(id), hex);
        EXPECT_EQ(registryTextOf(id), "{" + dashed + "}");
        FUID words(id.getLong1(), id.getLong2(), id.getLong3(), id.getLong4());
        EXPECT_EQ(words, id);
    }
}

TEST(FUIDText, RoundTripsBothForms)
{
    std::mt19937 random(11);
    for (int i = 0; i < 100; ++i) {
        const FUID id(random(), random(), random(), random());
        FUID parsed;
        ASSERT_TRUE(parsed.fromString(textOf(id).c_str()));
        EXPECT_EQ(parsed, id);
        FUID registry;
        ASSERT_TRUE(registry.fromRegistryString(registryTextOf(id).c_str()));
        EXPECT_EQ(registry, id);
    }
    FUID lower;
    ASSERT_TRUE(lower.fromString("c3bf6ea2309947529b6bf9901ee33e9b"));
    EXPECT_EQ(lower, FUID(0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B));
    // Only the digits are read at their places.
    FUID loose;
    ASSERT_TRUE(loose.fromRegistryString("(C3BF6EA2:3099:4752:9B6B:F9901EE33E9B)"));
    EXPECT_EQ(loose, lower);
}

TEST(FUIDText, BadTextFailsAndChangesNothing)
{
    const FUID original(0x01234567, 0x89ABCDEF, 0x02468ACE, 0x13579BDF);
    const char* plain[] = {
        "C3BF6EA2309947529B6BF9901EE33E9",   // 31
        "C3BF6EA2309947529B6BF9901EE33E9B0", // 33
        "",
        "C3BF6EA2309947529B6BF9901EE33E9G",
        "C3BF6EA2 09947529B6BF9901EE33E9B",
        "-3BF6EA2309947529B6BF9901EE33E9B",
        "C3BF6EA2309947529B6BF9901EE33E+B",
        nullptr,
    };
    for (const char* text : plain) {
        FUID id = original;
        EXPECT_FALSE(id.fromString(text)) << (text ? text : "(null)");
        EXPECT_EQ(id, original) << (text ? text : "(null)");
    }
    const char* registry[] = {
        "{C3BF6EA2-3099-4752-9B6B-F9901EE33E9}",   // 37
        "{C3BF6EA2-3099-4752-9B6B-F9901EE33E9B}}", // 39
        "{C3BF6EA2-3099-4752-9B6B-F9901EE33EXB}",
        "{C3BF6EA2-3099-4752-9B6BF-9901EE33E9B}",
        "C3BF6EA2309947529B6BF9901EE33E9B",
        nullptr,
    };
    for (const char* text : registry) {
        FUID id = original;
        EXPECT_FALSE(id.fromRegistryString(text)) << (text ? text : "(null)");
        EXPECT_EQ(id, original) << (text ? text : "(null)");
    }
}

TEST(FUIDText, PrintStyles)
{
    const FUID id(0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B);
    struct Case {
        int32_t style;
        const char* text;
    };
    const Case cases[] = {
        {0, "INLINE_UID (0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B)"},
        {1, "DECLARE_UID (0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B)"},
        {2, "FUID (0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B)"},
        {3, "DECLARE_CLASS_IID (Interface, 0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B)"},
        {-1, "DECLARE_CLASS_IID (Interface, 0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B)"},
    };
    for (const auto& c : cases) {
        char text[FUID::kPrintSize];
        id.print(text, c.style);
        EXPECT_STREQ(text, c.text) << c.style;
    }
    testing::internal::CaptureStderr();
    id.print(nullptr, 2);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string(cases[2].text) + "\n");
}

TEST(FUIDValue, RawBytesValidityAndCopies)
{
    FUID empty;
    EXPECT_FALSE(empty.isValid());
    EXPECT_EQ(bytesOf(empty), std::string(32, '0'));
    EXPECT_FALSE(FUID(nullptr).isValid());

    uint8_t raw[16];
    for (int i = 0; i < 16; ++i)
        raw[i] = static_cast<uint8_t>(i + 1);
    const FUID fromBytes(raw);
    EXPECT_TRUE(fromBytes.isValid());
    EXPECT_EQ(std::memcmp(fromBytes.data(), raw, 16), 0);
    FUID replaced;
    replaced.fromRaw(raw);
    EXPECT_EQ(replaced, fromBytes);
    replaced.fromRaw(nullptr);
    EXPECT_EQ(replaced, fromBytes);
    FUID copy(fromBytes);
    EXPECT_EQ(copy, fromBytes);
    FUID assigned;
    assigned = copy;
    EXPECT_EQ(assigned, fromBytes);
    EXPECT_NE(assigned, empty);
    uint8_t single[16] = {};
    single[15] = 1;
    EXPECT_TRUE(FUID(single).isValid());
}

TEST(FUIDGenerate, MakesValidDistinctIdentifiers)
{
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i) {
        FUID id;
        ASSERT_TRUE(id.generate());
        EXPECT_TRUE(id.isValid());
        seen.insert(bytesOf(id));
    }
    EXPECT_EQ(seen.size(), 1000u);
}

TEST(FUIDGenerate, FailingSourceLeavesTheIdentifierUnchanged)
{
    platform::setRandomSource([](void* buffer, int32_t count) {
        std::memset(buffer, 0xAB, static_cast<size_t>(count) / 2); // a partial fill, then failure
        return false;
    });
    FUID id(1, 2, 3, 4);
    EXPECT_FALSE(id.generate());
    platform::setRandomSource(nullptr);
    EXPECT_EQ(id, FUID(1, 2, 3, 4));
    EXPECT_TRUE(id.generate());
}

// ---------------------------------------------------------------------------------------------

namespace {

class Counted : public CmObject {
public:
    ~Counted() override { ++s_destroyed; }
    static int s_destroyed;
};
int Counted::s_destroyed = 0;

} // namespace

TEST(AttributeVariantLayout, SixteenBytesWithTheValueAtByteEight)
{
    AttributeVariant variant;
    variant.setInt(0x0102030405060708);
    uint8_t bytes[16];
    std::memcpy(bytes, &variant, sizeof(bytes));
    uint16_t type;
    std::memcpy(&type, bytes, 2);
    int64_t value;
    std::memcpy(&value, bytes + 8, 8);
    EXPECT_EQ(type, AttributeVariant::kInteger);
    EXPECT_EQ(value, 0x0102030405060708);
    variant.clear();
    std::memcpy(bytes, &variant, sizeof(bytes));
    EXPECT_EQ(std::memcmp(bytes + 8, "\0\0\0\0\0\0\0\0", 8), 0);
    EXPECT_EQ(variant.getType(), 0);
}

TEST(AttributeVariantOwnership, CopiedStringsAreIndependent)
{
    AttributeVariant owned;
    owned.setOwnedString("level");
    AttributeVariant copy(owned);
    EXPECT_TRUE(copy.isOwned());
    EXPECT_NE(copy.getString(), owned.getString());
    EXPECT_STREQ(copy.getString(), "level");
    owned.clear();
    EXPECT_STREQ(copy.getString(), "level");
    EXPECT_EQ(owned.getString(), nullptr);

    // A borrowed text becomes an owned copy.
    char text[] = "pan";
    AttributeVariant borrowed;
    borrowed.setString(text);
    EXPECT_FALSE(borrowed.isOwned());
    AttributeVariant fromBorrowed;
    fromBorrowed = borrowed;
    text[0] = 'x';
    EXPECT_STREQ(fromBorrowed.getString(), "pan");
    EXPECT_TRUE(fromBorrowed.isOwned());
    EXPECT_STREQ(borrowed.getString(), "xan");

    // Assigning over an owned text frees the old one (the leak checker watches).
    fromBorrowed = copy;
    EXPECT_STREQ(fromBorrowed.getString(), "level");
    fromBorrowed = fromBorrowed;
    EXPECT_STREQ(fromBorrowed.getString(), "level");
    fromBorrowed.setOwnedString(fromBorrowed.getString());
    EXPECT_STREQ(fromBorrowed.getString(), "level");
}

TEST(AttributeVariantOwnership, ObjectsAreCounted)
{
    Counted::s_destroyed = 0;
    auto* object = new Counted;
    {
        AttributeVariant borrowed;
        borrowed.setObject(object);
        EXPECT_EQ(object->getRefCount(), 1);
        AttributeVariant copy(borrowed);
        EXPECT_EQ(object->getRefCount(), 2);
        EXPECT_TRUE(copy.isOwned());
        AttributeVariant another;
        another = copy;
        EXPECT_EQ(object->getRefCount(), 3);
        another.clear();
        EXPECT_EQ(object->getRefCount(), 2);
        copy = copy;
        EXPECT_EQ(object->getRefCount(), 2);
    }
    EXPECT_EQ(object->getRefCount(), 1);
    object->release();
    EXPECT_EQ(Counted::s_destroyed, 1);
}

TEST(AttributeVariantOwnership, AssigningABorrowedObjectOverItsOnlyOwnerKeepsItAlive)
{
    Counted::s_destroyed = 0;
    AttributeVariant owner;
    {
        auto* object = new Counted;
        owner.setOwnedObject(object);
        object->release(); // the variant now holds the only reference
    }
    AttributeVariant borrowed;
    borrowed.setObject(owner.getObject());
    owner = borrowed; // clearing first would destroy the object before it is shared
    EXPECT_EQ(Counted::s_destroyed, 0);
    ASSERT_NE(owner.getObject(), nullptr);
    EXPECT_TRUE(owner.isOwned());
    borrowed.clear();
    owner.clear();
    EXPECT_EQ(Counted::s_destroyed, 1);
}

TEST(AttributeVariantOwnership, NumbersCopyAsTheirBytes)
{
    AttributeVariant number;
    number.setFloat(-2.5);
    AttributeVariant copy(number);
    EXPECT_EQ(copy.getType(), AttributeVariant::kFloat);
    EXPECT_EQ(copy.getFloat(), -2.5);
    EXPECT_FALSE(copy.isOwned());
    AttributeVariant nullText;
    nullText.setOwnedString(nullptr);
    AttributeVariant nullCopy(nullText);
    EXPECT_EQ(nullCopy.getString(), nullptr);
    EXPECT_FALSE(nullCopy.isOwned());
}

// ---------------------------------------------------------------------------------------------

TEST(Counters, AtomicAddAnswersTheNewValueAcrossThreads)
{
    int32_t count = 5;
    EXPECT_EQ(atomicAdd(&count, 3), 8);
    EXPECT_EQ(atomicAdd(&count, -8), 0);
    EXPECT_EQ(atomicAdd(nullptr, 1), 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&count] {
            for (int i = 0; i < 20000; ++i)
                atomicAdd(&count, 1);
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(count, 80000);
}

TEST(Counters, InterfaceObjectCounterRisesAndFalls)
{
    const int32_t before = interfaceObjectCount();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([] {
            for (int i = 0; i < 10000; ++i) {
                interfaceObjectCreated();
                interfaceObjectDestroyed();
            }
            interfaceObjectCreated();
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(interfaceObjectCount(), before + 4);
    for (int t = 0; t < 4; ++t)
        interfaceObjectDestroyed();
    EXPECT_EQ(interfaceObjectCount(), before);
}

}  // namespace fuid_test
