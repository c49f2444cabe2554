#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/object/cmstring.h"
#include "foundation/stream/ffiletype.h"
#include "foundation/stream/fstream.h"
#include "foundation/text/iobjectexporter.h"
#include "foundation/util/uclipboard.h"
#include "platform/clipboard.h"

namespace clipboard_test {

namespace {

// Exports CmStrings as their text; everything else has no filter.
class StringExporter : public IObjectExporter {
public:
    bool canExport(const CmObject* object, const FFileType& fileType) override
    {
        seenMimeType = fileType.getMimeType() ? fileType.getMimeType() : "";
        return object && object->isA(CmString::kClassName);
    }
    bool exportToStream(CmObject* object, FStream& stream) override
    {
        if (failExport)
            return false;
        const char* text = static_cast<CmString*>(object)->getText();
        const int64_t n = text ? static_cast<int64_t>(std::strlen(text)) : 0;
        return stream.write(text ? text : "", n) == n;
    }
    std::string seenMimeType;
    bool failExport = false;
};

class Clipboard : public ::testing::Test {
protected:
    void SetUp() override
    {
        setObjectExporter(&m_exporter);
        UClipboard::instance().clear();
    }
    void TearDown() override
    {
        UClipboard::instance().clear();
        setObjectExporter(nullptr);
    }
    static std::string systemText()
    {
        std::string bytes;
        return platform::clipboard().getData(platform::kClipboardText, bytes) ? bytes : "<none>";
    }

    StringExporter m_exporter;
};

} // namespace

TEST_F(Clipboard, AddOfAConvertibleObjectPutsItsTextAsUtf8)
{
    UClipboard& clipboard = UClipboard::instance();
    auto* text = new CmString("Gr\xFC\xDF" "e \x80"); // "Grüße €" in the program's code page
    ASSERT_TRUE(clipboard.add(text));
    EXPECT_EQ(m_exporter.seenMimeType, "text/plain");
    EXPECT_EQ(systemText(), "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC");
    EXPECT_EQ(text->getRefCount(), 2) << "the package holds its own reference";
    text->release();

    ASSERT_EQ(clipboard.count(), 1);
    EXPECT_EQ(clipboard.getAt(0, "CmString"), text);
    EXPECT_EQ(clipboard.getAt(0, nullptr), text);
    EXPECT_EQ(clipboard.getAt(0, "FStream"), nullptr);
    EXPECT_EQ(clipboard.getAt(1, nullptr), nullptr);
    EXPECT_TRUE(clipboard.isA("UDataPackage"));
}

TEST_F(Clipboard, AddOfAnObjectWithoutTextLeavesTheSystemClipboardAsItWas)
{
    ASSERT_TRUE(platform::clipboard().setData(platform::kClipboardText, "before"));
    ASSERT_TRUE(platform::clipboard().setData(platform::kClipboardRichText, "{\\rtf1 before}"));
    auto* plain = new CmObject;
    ASSERT_TRUE(UClipboard::instance().add(plain));
    plain->release();
    EXPECT_EQ(systemText(), "before");
    EXPECT_TRUE(hasClipboardFormat(ClipboardKind::RichText));
    EXPECT_EQ(UClipboard::instance().count(), 1) << "the object is in the package all the same";

    // A filter that fails counts as no filter.
    m_exporter.failExport = true;
    auto* text = new CmString("lost");
    ASSERT_TRUE(UClipboard::instance().add(text));
    text->release();
    EXPECT_EQ(systemText(), "before");
    EXPECT_EQ(UClipboard::instance().count(), 2);
}

TEST_F(Clipboard, LaterAddsReplaceTheTextAndClearEmptiesBoth)
{
    UClipboard& clipboard = UClipboard::instance();
    ASSERT_TRUE(platform::clipboard().setData(platform::kClipboardRichText, "{\\rtf1 old}"));
    auto* first = new CmString("first");
    auto* second = new CmString("second");
    ASSERT_TRUE(clipboard.add(first));
    ASSERT_TRUE(clipboard.add(second));
    EXPECT_EQ(systemText(), "second");
    EXPECT_FALSE(hasClipboardFormat(ClipboardKind::RichText)) << "each text copy empties the clipboard first";

    clipboard.clear();
    EXPECT_EQ(clipboard.count(), 0);
    EXPECT_EQ(first->getRefCount(), 1) << "clear releases the package's references";
    EXPECT_FALSE(hasClipboardFormat(ClipboardKind::PlainText));
    first->release();
    second->release();
    EXPECT_FALSE(clipboard.add(nullptr));
}

TEST_F(Clipboard, TextFunctionsConvertAtTheSystemBoundary)
{
    auto* text = new CmString("caf\xE9");
    ASSERT_TRUE(putClipboard(text, ClipboardKind::PlainText));
    EXPECT_EQ(systemText(), "caf\xC3\xA9");
    ASSERT_TRUE(putClipboard(text, ClipboardKind::RichText));
    EXPECT_EQ(systemText(), "caf\xC3\xA9") << "putting one kind leaves the others";
    EXPECT_TRUE(hasClipboardFormat(ClipboardKind::PlainText));
    EXPECT_TRUE(hasClipboardFormat(ClipboardKind::RichText));
    EXPECT_FALSE(hasClipboardFormat(ClipboardKind::Bitmap));
    EXPECT_FALSE(putClipboard(text, ClipboardKind::Bitmap));
    text->release();

    auto* notText = new CmObject;
    EXPECT_FALSE(putClipboard(notText, ClipboardKind::PlainText));
    EXPECT_FALSE(putClipboard(nullptr, ClipboardKind::PlainText));
    notText->release();

    ASSERT_TRUE(platform::clipboard().setData(platform::kClipboardText, std::string("na\xC3\xAFve\0tail", 10)));
    Orvantide::IPtr<CmString> read = getClipboardText(ClipboardKind::PlainText);
    ASSERT_NE(read, nullptr);
    EXPECT_STREQ(read->getText(), "na\xEFve") << "UTF-8 back to the code page, ending at a zero byte";
    Orvantide::IPtr<CmString> rich = getClipboardText(ClipboardKind::RichText);
    ASSERT_NE(rich, nullptr);
    EXPECT_STREQ(rich->getText(), "caf\xE9");
    EXPECT_EQ(getClipboardText(ClipboardKind::Bitmap), nullptr);

    UClipboard::instance().clear();
    EXPECT_EQ(getClipboardText(ClipboardKind::PlainText), nullptr);
}

}  // namespace clipboard_test
