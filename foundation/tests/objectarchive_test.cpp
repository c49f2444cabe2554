#include "foundation/archive/fobjectarchive.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/stream/fmemorystream.h"

namespace objectarchive_test {

using Orvantide::IPtr;

namespace {

// An int32 and one nested object, written shared.
class ArchiveTestNode : public CmObject {
    CM_DECLARE_CLASS(ArchiveTestNode, CmObject)
public:
    ArchiveTestNode() = default;
    ArchiveTestNode(int32_t value, CmObject* child) : m_value(value), m_child(child)
    {
        if (m_child)
            m_child->addReference();
    }
    ArchiveTestNode(const ArchiveTestNode& other) : ArchiveTestNode(other.m_value, other.m_child) {}
    ~ArchiveTestNode() override
    {
        if (m_child)
            m_child->releaseReference();
    }

    bool writeObject(FObjectArchiveBase& archive) override
    {
        return archive.getStream()->writeInt32(m_value) && archive.writeObject(m_child);
    }
    bool readObject(FObjectArchiveBase& archive) override
    {
        readVersion = archive.getVersion();
        if (!archive.getStream()->readInt32(m_value))
            return false;
        m_child = archive.readObject(nullptr).take();
        return true;
    }

    int32_t m_value = 0;
    CmObject* m_child = nullptr;
    int16_t readVersion = -1;
};

class ArchiveTestLeaf : public ArchiveTestNode {
    CM_DECLARE_CLASS(ArchiveTestLeaf, ArchiveTestNode)
public:
    using ArchiveTestNode::ArchiveTestNode;
    ArchiveTestLeaf() = default;
};

// Written whole; its reader takes only the first of three numbers.
class ArchiveTestPartial : public CmObject {
    CM_DECLARE_CLASS(ArchiveTestPartial, CmObject)
public:
    bool writeObject(FObjectArchiveBase& archive) override
    {
        return archive.getStream()->writeInt32(1) && archive.getStream()->writeInt32(2)
               && archive.getStream()->writeInt32(3);
    }
    bool readObject(FObjectArchiveBase& archive) override
    {
        int32_t first = 0;
        return archive.getStream()->readInt32(first) && first == 1;
    }
};

class ArchiveTestRefuser : public CmObject {
    CM_DECLARE_CLASS(ArchiveTestRefuser, CmObject)
public:
    bool writeObject(FObjectArchiveBase& archive) override { return archive.getStream()->writeInt32(5); }
    bool readObject(FObjectArchiveBase&) override { return false; }
};

// Registered and creatable, but not persistent: files may not create it.
class ArchiveTestSingleton : public CmObject {
    CM_DECLARE_CLASS(ArchiveTestSingleton, CmObject)
public:
    bool writeObject(FObjectArchiveBase& archive) override { return archive.getStream()->writeInt32(9); }
};

} // namespace

CM_REGISTER_CLASS(ArchiveTestNode, 2)
CM_REGISTER_PERSISTENT(ArchiveTestNode)
CM_REGISTER_CLASS(ArchiveTestLeaf, 3)
CM_REGISTER_PERSISTENT(ArchiveTestLeaf)
CM_REGISTER_CLASS(ArchiveTestPartial, 0)
CM_REGISTER_PERSISTENT(ArchiveTestPartial)
CM_REGISTER_CLASS(ArchiveTestRefuser, 0)
CM_REGISTER_PERSISTENT(ArchiveTestRefuser)
CM_REGISTER_CLASS(ArchiveTestSingleton, 0)

namespace {

using Bytes = std::vector<uint8_t>;

Bytes contentOf(FMemoryStream& stream)
{
    return Bytes(stream.getData(), stream.getData() + stream.getSize());
}

template <class T>
IPtr<T> make(T* object)
{
    return IPtr<T>::adopt(object);
}

// Five top-level objects: a node holding a leaf, the leaf again, null, a second node, a leaf
// holding the first node.
Bytes writeSample(int16_t swap)
{
    auto leafB = make(new ArchiveTestLeaf(2, nullptr));
    auto nodeA = make(new ArchiveTestNode(1, leafB.get()));
    auto nodeC = make(new ArchiveTestNode(3, nullptr));
    auto leafD = make(new ArchiveTestLeaf(4, nodeA.get()));
    FMemoryStream stream;
    stream.setSwap(swap);
    FObjectArchive archive(&stream, true);
    EXPECT_TRUE(archive.writeObject(nodeA.get()));
    EXPECT_TRUE(archive.writeObject(leafB.get()));
    EXPECT_TRUE(archive.writeObject(nullptr));
    EXPECT_TRUE(archive.writeObject(nodeC.get()));
    EXPECT_TRUE(archive.writeObject(leafD.get()));
    EXPECT_EQ(archive.getError(), 0);
    return contentOf(stream);
}

std::string decodeWithPython(const Bytes& bytes, const char* order)
{
    char path[] = "/tmp/objectarchive_XXXXXX";
    const int fd = mkstemp(path);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(fd);
    const std::string command =
        std::string("python3 ") + WS_TEST_DATA + "/objectarchive_decode.py " + path + " '" + order + "'";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
            output.append(buffer, n);
        EXPECT_EQ(pclose(pipe), 0);
    }
    unlink(path);
    return output;
}

// Reads from a copy of the bytes, so that a reader can never touch memory past them.
struct Reader {
    explicit Reader(const Bytes& bytes, int16_t swap = 0) : copy(bytes)
    {
        stream.constructOnMemory(copy.data(), static_cast<int32_t>(copy.size()));
        stream.setSwap(swap);
        archive = std::make_unique<FObjectArchive>(&stream, false);
    }
    IPtr<CmObject> read(const char* className = nullptr) { return archive->readObject(className); }

    Bytes copy;
    FMemoryStream stream;
    std::unique_ptr<FObjectArchive> archive;
};

// Little-endian archive bytes built by hand.
struct Builder {
    Bytes bytes;
    Builder& i32(int32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
        return *this;
    }
    Builder& i16(int16_t v)
    {
        bytes.push_back(static_cast<uint8_t>(v));
        bytes.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
        return *this;
    }
    Builder& name(const char* text)
    {
        i32(static_cast<int32_t>(std::strlen(text) + 1));
        bytes.insert(bytes.end(), text, text + std::strlen(text) + 1);
        return *this;
    }
    Builder& record(int32_t tag, const char* className, int16_t version) { return i32(tag).name(className).i16(version); }
};

void rename(Bytes& bytes, const char* from, const char* to)
{
    const size_t n = std::strlen(from);
    ASSERT_EQ(n, std::strlen(to));
    auto it = std::search(bytes.begin(), bytes.end(), from, from + n);
    ASSERT_NE(it, bytes.end());
    std::memcpy(&*it, to, n);
}

} // namespace

TEST(ObjectArchive, WritesRecordsVersionsAndBackReferencesAsTheDecoderReadsThem)
{
    const char* expected = "base CmObject 0 @0\n"
                           "class ArchiveTestNode 2 @19\n"
                           "object ArchiveTestNode size 42 @45\n"
                           "int 1\n"
                           "class ArchiveTestLeaf 3 @53\n"
                           "object ArchiveTestLeaf size 8 @79\n"
                           "int 2\n"
                           "null\n"
                           "ref @79\n"
                           "null\n"
                           "known @19 ArchiveTestNode\n"
                           "object ArchiveTestNode size 8 @103\n"
                           "int 3\n"
                           "null\n"
                           "known @53 ArchiveTestLeaf\n"
                           "object ArchiveTestLeaf size 8 @119\n"
                           "int 4\n"
                           "ref @45\n";
    EXPECT_EQ(decodeWithPython(writeSample(0), "<"), expected);
    EXPECT_EQ(decodeWithPython(writeSample(1), ">"), expected);
}

TEST(ObjectArchive, ReadsBackSharedObjectsOnceWithTheirWrittenVersions)
{
    for (int16_t swap : {0, 1}) {
        Reader reader(writeSample(swap), swap);
        auto a = reader.read("ArchiveTestNode");
        auto b = reader.read();
        auto none = reader.read();
        auto c = reader.read("ArchiveTestNode");
        auto d = reader.read("ArchiveTestLeaf");
        ASSERT_EQ(reader.archive->getError(), 0);
        auto* nodeA = castTo<ArchiveTestNode>(a.get());
        ASSERT_NE(nodeA, nullptr);
        EXPECT_EQ(nodeA->m_value, 1);
        EXPECT_EQ(nodeA->readVersion, 2);
        EXPECT_EQ(nodeA->m_child, b.get()) << "the second occurrence is the same object";
        EXPECT_TRUE(b->isClass("ArchiveTestLeaf"));
        EXPECT_EQ(static_cast<ArchiveTestNode*>(b.get())->readVersion, 3);
        EXPECT_EQ(none.get(), nullptr);
        EXPECT_EQ(static_cast<ArchiveTestNode*>(c.get())->m_value, 3);
        EXPECT_EQ(static_cast<ArchiveTestNode*>(d.get())->m_child, a.get());
        EXPECT_EQ(reader.archive->getClassVersion("ArchiveTestLeaf"), 3);
        EXPECT_EQ(reader.archive->getClassVersion("CmObject"), 0);
        EXPECT_EQ(reader.archive->getClassVersion("Unknown"), 0);
    }
}

TEST(ObjectArchive, KeepsSharedObjectsAliveForLaterReferences)
{
    auto node = make(new ArchiveTestNode(7, nullptr));
    FMemoryStream stream;
    {
        FObjectArchive writer(&stream, true);
        ASSERT_TRUE(writer.writeObject(node.get()));
        ASSERT_TRUE(writer.writeObject(node.get()));
    }
    Reader reader(contentOf(stream));
    Orvantide::IPtr<CmObject> first = reader.archive->readObject(nullptr);
    ASSERT_NE(first, nullptr);
    first = nullptr;   // the caller is done with it before the reference is read
    auto second = reader.read();
    ASSERT_NE(second.get(), nullptr);
    EXPECT_EQ(static_cast<ArchiveTestNode*>(second.get())->m_value, 7);
    EXPECT_TRUE(reader.archive->retainObject(second.get()));
    second.take();   // handed to the archive, which releases it at its end
    auto stranger = make(new ArchiveTestNode);
    EXPECT_FALSE(reader.archive->retainObject(stranger.get()));
}

TEST(ObjectArchive, ResynchronisesAfterAReaderThatReadsLess)
{
    auto partial = make(new ArchiveTestPartial);
    auto node = make(new ArchiveTestNode(11, nullptr));
    FMemoryStream stream;
    {
        FObjectArchive writer(&stream, true);
        ASSERT_TRUE(writer.writeObject(partial.get()));
        ASSERT_TRUE(writer.writeObject(node.get()));
    }
    Reader reader(contentOf(stream));
    EXPECT_NE(reader.read("ArchiveTestPartial").get(), nullptr);
    auto next = reader.read("ArchiveTestNode");
    ASSERT_NE(next.get(), nullptr);
    EXPECT_EQ(static_cast<ArchiveTestNode*>(next.get())->m_value, 11);
    EXPECT_EQ(reader.archive->getError(), 0);
}

TEST(ObjectArchive, SkipsUnknownClassesAndFindsClassRecordsWrittenInsideThem)
{
    // The partial object's class becomes unknown; the node inside the leaf is the first object of
    // its class, so the node written afterwards refers to a record inside the skipped object.
    auto inner = make(new ArchiveTestNode(5, nullptr));
    auto outer = make(new ArchiveTestLeaf(4, inner.get()));
    auto later = make(new ArchiveTestNode(6, nullptr));
    FMemoryStream stream;
    {
        FObjectArchive writer(&stream, true);
        ASSERT_TRUE(writer.writeObject(outer.get()));
        ASSERT_TRUE(writer.writeObject(later.get()));
    }
    Bytes bytes = contentOf(stream);
    rename(bytes, "ArchiveTestLeaf", "ArchiveTestLeaX");
    Reader reader(bytes);
    EXPECT_EQ(reader.read().get(), nullptr);
    EXPECT_EQ(reader.archive->getError(), 0) << "unknown classes are skipped silently";
    auto node = reader.read("ArchiveTestNode");
    ASSERT_NE(node.get(), nullptr);
    EXPECT_EQ(static_cast<ArchiveTestNode*>(node.get())->m_value, 6);
    EXPECT_EQ(static_cast<ArchiveTestNode*>(node.get())->readVersion, 2);
    EXPECT_EQ(reader.archive->getError(), 0);
}

TEST(ObjectArchive, RefusesObjectsOfAnotherClassAndClassesNotPersistent)
{
    auto node = make(new ArchiveTestNode(1, nullptr));
    auto other = make(new ArchiveTestNode(2, nullptr));
    auto singleton = make(new ArchiveTestSingleton);
    auto refuser = make(new ArchiveTestRefuser);
    FMemoryStream stream;
    {
        FObjectArchive writer(&stream, true);
        CmObject* const objects[] = {node.get(),    other.get(), singleton.get(), refuser.get(),
                                     refuser.get(), node.get(),  node.get()};
        for (CmObject* object : objects)
            ASSERT_TRUE(writer.writeObject(object));
    }
    ASSERT_FALSE(FPersistentClasses::contains("ArchiveTestSingleton"));
    struct Step {
        const char* asked;
        bool found;
        int32_t error;
        const char* what;
    };
    const Step steps[] = {
        {"ArchiveTestNode", true, 0, "a node"},
        {"ArchiveTestLeaf", false, FObjectArchiveBase::kClassError, "a node asked as leaf"},
        {nullptr, false, FObjectArchiveBase::kRecordError, "a class not persistent"},
        {nullptr, false, FObjectArchiveBase::kObjectRefused, "an object refusing to read"},
        {nullptr, false, FObjectArchiveBase::kRecordError, "a reference to the refused object"},
        {"ArchiveTestLeaf", false, FObjectArchiveBase::kClassError, "a reference asked as leaf"},
        {"ArchiveTestNode", true, 0, "a reference to the node"},
    };
    Reader reader(contentOf(stream));
    for (const Step& step : steps) {
        EXPECT_EQ(reader.read(step.asked).get() != nullptr, step.found) << step.what;
        EXPECT_EQ(reader.archive->getError(), step.error) << step.what;
        reader.archive->clearError();
    }
}

TEST(ObjectArchive, WritesAClassOnceWhenItsParentWasWritten)
{
    auto node = make(new ArchiveTestNode(1, nullptr));
    auto leaf = make(new ArchiveTestLeaf(2, nullptr));
    FMemoryStream stream;
    FObjectArchive writer(&stream, true);
    ASSERT_TRUE(writer.writeObject(node.get()));
    const int64_t before = stream.tell();
    ASSERT_TRUE(writer.writeObject(leaf.get()));
    Builder expected;
    expected.record(-1, "ArchiveTestLeaf", 3).i32(8).i32(2).i32(0);
    EXPECT_EQ(Bytes(stream.getData() + before, stream.getData() + stream.getSize()), expected.bytes);
    EXPECT_TRUE(writer.writeClassOnly(ArchiveTestLeaf::ownClassInfo()));

    Reader reader(contentOf(stream));
    EXPECT_NE(reader.read().get(), nullptr);
    EXPECT_NE(reader.read().get(), nullptr);
    EXPECT_EQ(reader.archive->readClassOnly(), ArchiveTestLeaf::ownClassInfo());
    EXPECT_EQ(reader.archive->getVersion(), 3);
    EXPECT_EQ(reader.archive->getError(), 0);
}

TEST(ObjectArchive, RefusesMalformedInputWithAClearError)
{
    const int32_t kKnown = static_cast<int32_t>(0x80000000u);
    auto validNode = [] {
        Builder b;
        b.record(-2, "CmObject", 0).record(-1, "ArchiveTestNode", 2).i32(8).i32(1).i32(0);
        return b;   // the node's class record lies at 19, its size field at 45
    };
    struct Case {
        const char* what;
        Bytes bytes;
        int32_t error;
    };
    const Case cases[] = {
        {"back reference to an unknown offset", Builder().i32(12).bytes, -98},
        {"class offset pointing at itself", Builder().i32(kKnown).i32(0).bytes, -98},
        {"class offset pointing forward", validNode().i32(kKnown | 200).i32(0).bytes, -98},
        {"class offset pointing into a record", validNode().i32(kKnown | 45).i32(4).i32(0).i32(0).bytes, -98},
        {"negative size", Builder().record(-1, "ArchiveTestNode", 2).i32(-5).bytes, -98},
        {"size beyond the input", Builder().record(-1, "ArchiveTestNode", 2).i32(1000).i32(1).i32(0).bytes, -98},
        {"name longer than the input", Builder().i32(-1).i32(0x7FFFFFFF).i32(0).bytes, -100},
        {"negative name length", Builder().i32(-1).i32(-3).i32(0).bytes, -100},
        {"empty name", Builder().i32(-1).i32(0).i16(0).i32(0).bytes, -100},
        {"base record followed by null", Builder().record(-2, "CmObject", 0).i32(0).bytes, -98},
        {"missing version", Builder().i32(-1).name("ArchiveTestNode").bytes, -98},
    };
    for (const Case& c : cases) {
        Reader reader(c.bytes);
        IPtr<CmObject> object;
        for (int i = 0; i < 3 && reader.archive->getError() == 0; ++i)
            object = reader.read();
        EXPECT_EQ(reader.archive->getError(), c.error) << c.what;
    }
    Reader reader(validNode().bytes);   // the fixture itself is sound
    EXPECT_NE(reader.read().get(), nullptr);
    EXPECT_EQ(reader.archive->getError(), 0);
}

TEST(ObjectArchive, RefusesTruncatedInputAtEveryOffset)
{
    const Bytes good = writeSample(0);
    for (size_t cut = 0; cut < good.size(); ++cut) {
        Reader reader(Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut)));
        for (int i = 0; i < 5; ++i)
            (void)reader.read();
        EXPECT_NE(reader.archive->getError(), 0) << "cut at " << cut;
    }
}

TEST(ObjectArchive, ReportsObjectsThatRefuseToWrite)
{
    class Failing : public ArchiveTestNode {
    public:
        bool writeObject(FObjectArchiveBase&) override { return false; }
    };
    auto failing = make(new Failing);
    auto node = make(new ArchiveTestNode(1, nullptr));
    FMemoryStream stream;
    FObjectArchive writer(&stream, true);
    EXPECT_FALSE(writer.writeObject(failing.get()));
    EXPECT_EQ(writer.getError(), FObjectArchiveBase::kRecordError);
    EXPECT_FALSE(writer.writeObject(node.get())) << "an archive with an error writes nothing more";
    EXPECT_EQ(writer.readObject(nullptr), nullptr) << "a writing archive does not read";
}

}  // namespace objectarchive_test
