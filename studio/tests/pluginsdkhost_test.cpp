// The host objects that cross the plug-in interface: attribute lists, messages and streams.
#include <gtest/gtest.h>

#include <string>

#include "files/path/fpath.h"
#include "foundation/object/fhostclasses.h"
#include "studio/pluginhost/zykattributelist.h"
#include "studio/pluginhost/zykmessage.h"
#include "studio/pluginhost/zykstream.h"
#include "studio/pluginhost/zyktext.h"

namespace pluginsdkhost_test {

using namespace Orvantide;

template <class T, class... A> IPtr<T> makeHostObject(A... a) { return IPtr<T>::adopt(new T(a...)); }

TEST(PluginHostAttributes, KindsAreNotConverted)
{
    auto list = makeHostObject<ZykAttributeList>();
    ASSERT_EQ(list->setInt("n", 42), kResultOk);
    ASSERT_EQ(list->setFloat("f", 0.5), kResultOk);
    double d = -1;
    int64_t i = -1;
    EXPECT_EQ(list->getFloat("n", &d), kResultOk);
    EXPECT_EQ(d, 0.0);
    EXPECT_EQ(list->getInt("f", &i), kResultOk);
    EXPECT_EQ(i, 0);
    EXPECT_EQ(list->getInt("n", &i), kResultOk);
    EXPECT_EQ(i, 42);
    EXPECT_EQ(list->getInt("missing", &i), kResultFalse);
    EXPECT_EQ(list->setInt("", 1), kResultFalse); // an empty name is refused
    EXPECT_EQ(list->setInt(nullptr, 1), kResultFalse);
}

TEST(PluginHostAttributes, StringsGoThroughTheCodePageAndRespectTheBuffer)
{
    auto list = makeHostObject<ZykAttributeList>();
    ASSERT_EQ(list->setString("t", u"5 \u20ac caf\u00e9 \u4e2d"), kResultOk);
    char16_t out[64];
    ASSERT_EQ(list->getString("t", out, 64), kResultOk);
    EXPECT_EQ(std::u16string(out), u"5 \u20ac caf\u00e9 ?"); // "€" stays "€"; a missing character is '?'

    struct Row {
        const char* name;
        uint32_t size;
        tresult result;
        std::u16string expected;
    };
    const Row rows[] = {{"t", 1, kResultOk, u""},      {"t", 3, kResultOk, u"5 "},
                        {"missing", 8, kResultOk, u""}, {"t", 0, kResultFalse, u"x"}};
    for (const Row& r : rows) {
        char16_t buffer[8] = {u'x', 0};
        EXPECT_EQ(list->getString(r.name, buffer, r.size), r.result) << r.name << r.size;
        EXPECT_EQ(std::u16string(buffer), r.expected) << r.name << r.size;
    }
    EXPECT_EQ(list->getString("t", nullptr, 8), kResultFalse);
}

TEST(PluginHostAttributes, BinariesAreCopiedAndEmptyOnesAnswerFalse)
{
    auto list = makeHostObject<ZykAttributeList>();
    uint8_t bytes[] = {1, 2, 3};
    ASSERT_EQ(list->setBinary("b", bytes, 3), kResultOk);
    bytes[0] = 9;
    const void* data = nullptr;
    uint32_t size = 0;
    ASSERT_EQ(list->getBinary("b", &data, &size), kResultOk);
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(static_cast<const uint8_t*>(data)[0], 1);
    list->setBinary("e", bytes, 0);
    EXPECT_EQ(list->getBinary("e", &data, &size), kResultFalse);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(list->getBinary("missing", &data, &size), kResultFalse);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(list->setBinary("n", nullptr, 4), kResultFalse);
}

TEST(PluginHostAttributes, CopyFromTakesNumbersAndTextsAndSkipsObjects)
{
    FAttributes meta;
    meta.setInt64("Rating", 3);
    meta.setText("Author", "Ann");
    meta.setDouble("Tempo", 120.5);
    meta.setObject("Thing", IPtr<CmObject>::adopt(new FAttributes));
    meta.setText("Author", "Bea");
    auto list = makeHostObject<ZykAttributeList>();
    list->copyFrom(meta);
    int64_t rating = 0;
    double tempo = 0;
    char16_t author[16];
    EXPECT_EQ(list->getInt("Rating", &rating), kResultOk);
    EXPECT_EQ(rating, 3);
    EXPECT_EQ(list->getFloat("Tempo", &tempo), kResultOk);
    EXPECT_EQ(tempo, 120.5);
    ASSERT_EQ(list->getString("Author", author, 16), kResultOk);
    EXPECT_EQ(std::u16string(author), u"Bea");
    EXPECT_FALSE(list->attributes().contains("Thing"));
}

TEST(PluginHostMessages, IdentifierIsAnAttributeOfTheMessage)
{
    auto empty = makeHostObject<ZykMessage>("");
    EXPECT_EQ(empty->getMessageID(), nullptr);
    auto message = makeHostObject<ZykMessage>("TextMessage");
    EXPECT_STREQ(message->getMessageID(), "TextMessage");
    char16_t out[32];
    ASSERT_EQ(message->getAttributes()->getString("ZykMessageID", out, 32), kResultOk);
    EXPECT_EQ(std::u16string(out), u"TextMessage");
    message->getAttributes()->setString("ZykMessageID", u"Other");
    EXPECT_STREQ(message->getMessageID(), "Other");
    void* p = nullptr;
    EXPECT_NE(message->queryInterface(Zyk::IAttributeList::iid, &p), kResultOk);
}

TEST(PluginHostMessages, PlugInsCanCreateThemByIdentifier)
{
    runStartupFunctions();
    FUnknown* made = createHostClassObject(Zyk::IMessage::iid);
    ASSERT_NE(made, nullptr);
    void* p = nullptr;
    ASSERT_EQ(made->queryInterface(Zyk::IMessage::iid, &p), kResultOk);
    EXPECT_EQ(static_cast<Zyk::IMessage*>(p)->getMessageID(), nullptr);
    static_cast<Zyk::IMessage*>(p)->release();
    made->release();
}

class MemoryStream : public IBStream {
public:
    int64_t position = 0;
    tresult queryInterface(const TUID, void**) override { return kNoInterface; }
    uint32_t addRef() override { return ++refs; }
    uint32_t release() override { return --refs; }
    tresult read(void*, int32_t n, int32_t* done) override { return note(n, done); }
    tresult write(const void*, int32_t n, int32_t* done) override { return note(n, done); }
    tresult seek(int64_t to, int32_t, int64_t* now) override
    {
        position = to;
        if (now)
            *now = to;
        return kResultOk;
    }
    tresult tell(int64_t* now) override
    {
        *now = position;
        return kResultOk;
    }
    uint32_t refs = 1;

private:
    tresult note(int32_t n, int32_t* done)
    {
        position += n;
        if (done)
            *done = n;
        return kResultOk;
    }
};

TEST(PluginHostStreams, ForwardsAndNamesTheFileCutTo127)
{
    MemoryStream inner;
    auto attributes = makeHostObject<ZykAttributeList>();
    const std::string longName(200, 'p');
    auto location = IPtr<FPath>::adopt(new FPath(longName.c_str(), "/presets/", FPath::kFile));
    {
        auto stream = makeHostObject<ZykStream>(static_cast<IBStream*>(&inner), location.get(),
                                                static_cast<Zyk::IAttributeList*>(attributes.get()));
        EXPECT_EQ(inner.refs, 2u);
        int32_t done = 0;
        char buffer[10];
        ASSERT_EQ(stream->read(buffer, 10, &done), kResultOk);
        int64_t at = 0;
        stream->tell(&at);
        EXPECT_EQ(at, 10);
        char16_t name[128];
        ASSERT_EQ(stream->getFileName(name), kResultOk);
        EXPECT_EQ(std::u16string(name).size(), 127u);
        EXPECT_EQ(stream->getAttributes(), static_cast<Zyk::IAttributeList*>(attributes.get()));
        void* p = nullptr;
        ASSERT_EQ(stream->queryInterface(Zyk::IStreamAttributes::iid, &p), kResultOk);
        static_cast<Zyk::IStreamAttributes*>(p)->release();

        auto bare = makeHostObject<ZykStream>(static_cast<IBStream*>(&inner), nullptr, nullptr);
        name[0] = u'x';
        EXPECT_EQ(bare->getFileName(name), kResultFalse);
        EXPECT_EQ(name[0], u'x');
    }
    EXPECT_EQ(inner.refs, 1u);
}

TEST(PluginHostTexts, ConversionKeepsThe127CharacterCut)
{
    char16_t out[128];
    zykStringToText(std::string(300, 'a'), out, 128);
    EXPECT_EQ(std::u16string(out).size(), 127u);
    zykStringToText("\x80", out, 128);
    EXPECT_EQ(out[0], u'\u20ac');
    EXPECT_EQ(zykTextToString(u"\u20ac\u4e2d"), "\x80?");
    const char16_t unterminated[4] = {u'a', u'b', u'c', u'd'};
    EXPECT_EQ(zykTextToString(unterminated, 4), "abcd"); // never past the given length
}

} // namespace pluginsdkhost_test
