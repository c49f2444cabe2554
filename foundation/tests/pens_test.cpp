#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fattributesxmlarchive.h"
#include "foundation/archive/fobjectarchive.h"
#include "foundation/graphics/ufont.h"
#include "foundation/graphics/ufontdesc.h"
#include "foundation/graphics/upen.h"
#include "foundation/graphics/upolygon.h"
#include "foundation/object/cmclassdictionary.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/stream/fmemorystream.h"
#include "foundation/text/cmbuffer.h"
#include "foundation/text/cmbufferpool.h"
#include "foundation/text/ulanguageinfo.h"

namespace pens_test {

using Bytes = std::vector<uint8_t>;

Bytes stored(CmObject& object)
{
    FMemoryStream stream;
    FObjectArchive archive(&stream, true);
    EXPECT_TRUE(object.writeObject(archive));
    return Bytes(stream.getData(), stream.getData() + stream.getSize());
}

bool readBack(Bytes bytes, CmObject& into)
{
    FMemoryStream in;
    in.constructOnMemory(bytes.data(), int32_t(bytes.size()));
    FObjectArchive reader(&in, false);
    return into.readObject(reader);
}

// The archive's byte order is the machine's here.
template <typename T>
void put(Bytes& bytes, T value)
{
    const auto* p = reinterpret_cast<const uint8_t*>(&value);
    bytes.insert(bytes.end(), p, p + sizeof value);
}

// Puts the language record back as it was when the test ends.
struct LanguageGuard {
    ULanguageInfo::Record saved = ULanguageInfo::instance();
    ~LanguageGuard() { ULanguageInfo::instance() = saved; }
};

TEST(Pens, DefaultsCopiesAndTheStoredForm)
{
    UPen pen;
    EXPECT_EQ(pen.drawMode, 0);
    EXPECT_EQ(pen.lineStyle, 0);
    EXPECT_EQ(pen.width, 1);
    EXPECT_EQ(pen.factor, 1.0f);
    EXPECT_EQ(pen.flag, 0);
    EXPECT_TRUE(pen.color == UColor::UColorFromTable(0));
    EXPECT_TRUE(UPen(3).color == UColor::UColorFromTable(3));

    UPen styled(UColor::UColorWithChannels(0x1200, 0x3400, 0x5600));
    styled.drawMode = UPen::kNotXor;
    styled.lineStyle = 1;
    styled.width = 70000;
    styled.factor = 0.25f;
    styled.flag = 1;
    UPen copy(styled);
    EXPECT_TRUE(copy.equals(styled));
    EXPECT_EQ(copy.getRefCount(), 1) << "the count is not copied";

    Bytes expected;
    put<uint16_t>(expected, 0x1200);   // red, blue, green
    put<uint16_t>(expected, 0x5600);
    put<uint16_t>(expected, 0x3400);
    put<int16_t>(expected, 2);
    put<int16_t>(expected, 1);
    put<int32_t>(expected, 70000);
    put<float>(expected, 0.25f);
    put<int16_t>(expected, 1);
    const Bytes bytes = stored(styled);
    EXPECT_EQ(bytes, expected);

    UPen back;
    ASSERT_TRUE(readBack(bytes, back));
    EXPECT_TRUE(back.equals(styled)) << "every field comes back, factor and flag too";

    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        UPen kept(5);
        EXPECT_FALSE(readBack(Bytes(bytes.begin(), bytes.begin() + ptrdiff_t(cut)), kept)) << cut;
        EXPECT_TRUE(kept.equals(UPen(5))) << "a short record changes nothing, cut at " << cut;
    }
}

TEST(Fonts, FamiliesFacesAndStyles)
{
    UFont plain;
    EXPECT_EQ(plain.getSize(), 12);
    EXPECT_EQ(plain.getFaceName(), nullptr) << "a default font has no face";
    EXPECT_EQ(plain.getFaceCode(), 0);

    struct Row {
        int32_t index;
        const char* face;
        int16_t code;
    };
    for (const Row& row : {Row{0, "System", 0x0020}, Row{1, "Arial", 0x0022}, Row{2, "Helv", 0x0022},
                           Row{3, "Courier New", 0x0030}, Row{4, "Times New Roman", 0x0012},
                           Row{5, "Wingdings", 0x0250}, Row{7, "System", 0x0020}, Row{-1, "System", 0x0020}}) {
        UFont font(row.index, 10);
        EXPECT_STREQ(font.getFaceName(), row.face) << row.index;
        EXPECT_EQ(font.getFaceCode(), row.code) << row.index;
    }
    EXPECT_EQ(UFont::findFontFamily("cOuRiEr"), 3);
    EXPECT_EQ(UFont::findFontFamily("COURIER"), 3);
    EXPECT_EQ(UFont::findFontFamily("Arial"), -1) << "only generic names";
    EXPECT_EQ(UFont::findFontFamily(nullptr), -1);
    EXPECT_STREQ(UFont::fontFamilyName(4), "Times");
    EXPECT_EQ(UFont::fontFamilyName(6), nullptr);

    UFont font(1, 14, UFont::kBold);
    font.addStyle(UFont::kItalic | UFont::kUnderline);
    font.removeStyle(UFont::kBold);
    EXPECT_EQ(font.getStyle(), UFont::kItalic | UFont::kUnderline);
    UFont bigger(font, 30);
    EXPECT_EQ(bigger.getSize(), 30);
    EXPECT_STREQ(bigger.getFaceName(), "Arial");
}

TEST(Fonts, TheFontOwnsItsFaceNameAndFaceObject)
{
    std::string name = "Own Face";
    UFont font(int16_t(0x0022), name.c_str(), 12);
    name.assign(40, 'x');   // the caller's text changes or goes away
    EXPECT_STREQ(font.getFaceName(), "Own Face");

    auto object = Orvantide::IPtr<CmObject>::adopt(new CmObject);
    font.setFaceObject(object.get());
    {
        UFont copy(font);
        EXPECT_EQ(copy.getFaceObject(), object.get());
        EXPECT_EQ(object->getRefCount(), 3);
        copy = copy;   // assigning to itself keeps the reference
        EXPECT_EQ(copy.getFaceObject(), object.get());
        EXPECT_EQ(object->getRefCount(), 3);
    }
    EXPECT_EQ(object->getRefCount(), 2);
    font.setFaceIndex(3);
    EXPECT_EQ(font.getFaceObject(), nullptr) << "changing the face releases it";
    EXPECT_EQ(object->getRefCount(), 1);

    ULogFont description;
    description.faceName = "Held Face";
    description.height = -17;
    font.setLogFace(description);
    description.faceName = "changed";
    EXPECT_EQ(font.getFaceCode(), UFont::kLogFontFace);
    EXPECT_STREQ(font.getFaceName(), "Held Face") << "face code -1 holds a description of its own";
    UFont copy(font);
    font.setFaceIndex(0);
    EXPECT_STREQ(copy.getFaceName(), "Held Face");
    EXPECT_EQ(copy.createFont().pixelSize, 17);
}

TEST(Fonts, SystemDescriptionsBothWays)
{
    LanguageGuard guard;
    ULanguageInfo::instance().systemLanguage = 0;
    ULanguageInfo::setLanguage(0);

    ULogFont out;
    UFont(1, 15, UFont::kBold | UFont::kStrikeOut).toLogFont(out);
    EXPECT_EQ(out.height, -15);
    EXPECT_EQ(out.weight, 700);
    EXPECT_EQ(out.strikeOut, 1);
    EXPECT_EQ(out.italic, 0);
    EXPECT_EQ(out.charSet, 0);
    EXPECT_EQ(out.pitchAndFamily, 0x22);
    EXPECT_EQ(out.faceName, "Arial");
    EXPECT_EQ(out.quality, 4);
    EXPECT_EQ(out.outPrecision, 1);
    EXPECT_EQ(out.clipPrecision, 2);

    struct Row {
        int32_t system;
        int32_t user;
        int32_t family;
        uint8_t charSet;
        uint8_t quality;
    };
    for (const Row& row : {Row{3, 0, 0, 128, 4}, Row{0, 23, 0, 204, 4}, Row{3, 23, 0, 128, 4},
                           Row{3, 0, 5, 2, 3}, Row{0, 23, 5, 2, 3}}) {
        ULanguageInfo::instance().systemLanguage = row.system;
        ULanguageInfo::setLanguage(row.user);
        UFont(row.family, 12).toLogFont(out);
        EXPECT_EQ(out.charSet, row.charSet) << row.system << " " << row.user << " " << row.family;
        EXPECT_EQ(out.quality, row.quality) << row.system << " " << row.user << " " << row.family;
    }

    const UFont listed(int16_t(0x0030), "Courier New", 12);
    auto lookup = [&](const char* face) -> const UFont* {
        return face && std::strstr("courier new", face) ? &listed : nullptr;
    };
    ULogFont chosen;
    chosen.faceName = "courier new";
    chosen.charSet = 1;
    chosen.pitchAndFamily = 0x31;
    chosen.weight = 600;
    chosen.height = -20;
    chosen.underline = 1;
    UFont font;
    font.fromLogFont(chosen, lookup);
    EXPECT_STREQ(font.getFaceName(), "Courier New") << "the list's own face name";
    EXPECT_EQ(font.getFaceCode(), 0x0131);
    EXPECT_EQ(font.getSize(), 20);
    EXPECT_EQ(font.getStyle(), UFont::kUnderline) << "weight 600 is not bold";
    chosen.weight = 700;
    font.fromLogFont(chosen, lookup);
    EXPECT_EQ(font.getStyle(), UFont::kUnderline | UFont::kBold);
    chosen.faceName = "Unlisted";
    font.fromLogFont(chosen, lookup);
    EXPECT_STREQ(font.getFaceName(), "System");
    EXPECT_EQ(font.getFaceCode(), 0x0020);
}

TEST(Fonts, TheFacesWeShipAndHostileSizes)
{
    struct Row {
        const char* face;
        const char* ours;
    };
    for (const Row& row : {Row{"System", "DejaVu Sans"}, Row{"helv", "DejaVu Sans"}, Row{"Arial", "Liberation Sans"},
                           Row{"Courier New", "Liberation Mono"}, Row{"Times New Roman", "Liberation Serif"},
                           Row{"Unknown Face", "Unknown Face"}, Row{"", "DejaVu Sans"}})
        EXPECT_EQ(UFont::mapFace(row.face), row.ours) << row.face;
    EXPECT_NE(UFont::mapFace("Wingdings"), "Wingdings");

    UFont font(4, 18, UFont::kBold | UFont::kItalic);
    platform::FontDescription wanted = font.createFont();
    EXPECT_EQ(wanted.face, "Liberation Serif");
    EXPECT_EQ(wanted.pixelSize, 18);
    EXPECT_EQ(wanted.weight, 700);
    EXPECT_TRUE(wanted.italic);
    for (int32_t size : {0, -5, 1 << 30}) {
        font.setSize(size);
        wanted = font.createFont();
        EXPECT_GE(wanted.pixelSize, 1) << size;
        EXPECT_LE(wanted.pixelSize, 1000) << size;
    }
    FMemoryStream stream;
    FObjectArchive archive(&stream, true);
    UFont stored(1, 12);
    EXPECT_TRUE(stored.writeObject(archive));
    EXPECT_EQ(stream.getSize(), 0) << "fonts are not kept in object archives";
}

TEST(Fonts, FaceDescriptionsCompareStoreAndRenameTheOldNotationFace)
{
    UFontDesc a(0x0022, "Arial"), b(0x0030, "Courier New");
    EXPECT_TRUE(a.isA("UFontDesc"));
    EXPECT_TRUE(a.isA("UFont"));
    EXPECT_TRUE(a.isA("CmObject"));
    EXPECT_EQ(a.compare(&b), -1);
    EXPECT_EQ(b.compare(&a), 1);
    const UFont sameFace(int16_t(0x0123), "Arial", 30);
    EXPECT_TRUE(a.isEqual(&sameFace));
    EXPECT_FALSE(a.isEqual(&b));
    CmObject other;
    EXPECT_EQ(a.compare(&other), -1);

    Bytes expected;
    put<int32_t>(expected, 0x0022);
    put<int32_t>(expected, 6);
    for (char c : std::string("Arial"))
        expected.push_back(uint8_t(c));
    expected.push_back(0);
    const Bytes bytes = stored(a);
    EXPECT_EQ(bytes, expected);
    UFontDesc back;
    ASSERT_TRUE(readBack(bytes, back));
    EXPECT_TRUE(back.isEqual(&a));
    EXPECT_EQ(back.getFaceCode(), 0x0022);

    UFontDesc old(0xABCD, "Orvantide Notation");
    Bytes oldBytes = stored(old);
    oldBytes[2] = 0x7F;   // only the low 16 bits of the face word count
    UFontDesc renamed;
    ASSERT_TRUE(readBack(oldBytes, renamed));
    EXPECT_STREQ(renamed.getFaceName(), "Orvantide Vemli Legacy");
    EXPECT_EQ(uint16_t(renamed.getFaceCode()), 0xABCD);

    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        UFontDesc kept(0x0022, "Kept");
        EXPECT_FALSE(readBack(Bytes(bytes.begin(), bytes.begin() + ptrdiff_t(cut)), kept)) << cut;
        EXPECT_STREQ(kept.getFaceName(), "Kept") << cut;
    }
}

TEST(Buffers, EqualityAndTheStoredForm)
{
    CmBuffer a("abcd", 4), b("abcd", 4);
    ASSERT_TRUE(b.getBuffer().setLength(3));
    EXPECT_TRUE(a.isEqual(&b)) << "fill lengths are not compared";
    CmBuffer c("abce", 4);
    EXPECT_FALSE(a.isEqual(&c));
    CmObject plain;
    EXPECT_FALSE(a.isEqual(&plain));
    CmBuffer filled(3, 0x5A);
    EXPECT_EQ(filled.getBuffer().getCapacity(), 3u);
    EXPECT_EQ(filled.getBuffer().getData()[2], 0x5A);

    Bytes expected;
    put<uint32_t>(expected, 4);
    put<uint32_t>(expected, 3);
    for (char ch : std::string("abcd"))
        expected.push_back(uint8_t(ch));
    const Bytes bytes = stored(b);
    EXPECT_EQ(bytes, expected);
    CmBuffer back;
    ASSERT_TRUE(readBack(bytes, back));
    EXPECT_TRUE(back.isEqual(&b));
    EXPECT_EQ(back.getBuffer().getLength(), 3u);

    CmBuffer none;
    CmBuffer noneBack("zz", 2);
    ASSERT_TRUE(readBack(stored(none), noneBack));
    EXPECT_EQ(noneBack.getBuffer().getCapacity(), 0u);
}

TEST(Buffers, StoredCountsAreCheckedAgainstTheBytesLeft)
{
    auto record = [](uint32_t capacity, uint32_t length, size_t bytes) {
        Bytes out;
        put<uint32_t>(out, capacity);
        put<uint32_t>(out, length);
        out.resize(out.size() + bytes, 0x11);
        return out;
    };
    struct Row {
        uint32_t capacity;
        uint32_t length;
        size_t bytes;
    };
    for (const Row& row : {Row{5, 0, 4}, Row{0xFFFFFFFFu, 0, 8}, Row{0x80000000u, 0, 8}, Row{4, 5, 4}, Row{4, 0xFFFFFFFFu, 4}}) {
        CmBuffer kept("keep", 4);
        EXPECT_FALSE(readBack(record(row.capacity, row.length, row.bytes), kept)) << row.capacity << " " << row.length;
        EXPECT_EQ(kept.getBuffer().getCapacity(), 4u);
        EXPECT_EQ(std::memcmp(kept.getBuffer().getData(), "keep", 4), 0) << "a refused record changes nothing";
    }
    const Bytes good = record(4, 4, 4);
    for (size_t cut = 0; cut < good.size(); ++cut) {
        CmBuffer kept("keep", 4);
        EXPECT_FALSE(readBack(Bytes(good.begin(), good.begin() + ptrdiff_t(cut)), kept)) << cut;
        EXPECT_EQ(std::memcmp(kept.getBuffer().getData(), "keep", 4), 0) << cut;
    }
}

TEST(Pens, ClassRecordsCreateTheDefaultObjects)
{
    auto& dictionary = CmClassDictionary::registry();
    Orvantide::IPtr<CmObject> polygon = dictionary.createObject("UPolygon");
    ASSERT_NE(polygon, nullptr);
    EXPECT_EQ(static_cast<UPolygon*>(polygon.get())->capacity(), 48);
    Orvantide::IPtr<CmObject> font = dictionary.createObject("UFontDesc");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(static_cast<UFont*>(font.get())->getSize(), 12);
    EXPECT_TRUE(font->isA("UFont"));
}

TEST(Buffers, TheXmlWriterWorksInAPooledBlockAndItsArchiveTrimsThePool)
{
    CmBufferPool& pool = CmBufferPool::shared();
    pool.trim(0);
    auto stream = Orvantide::IPtr<FMemoryStream>::adopt(new FMemoryStream);
    FAttributes tree;
    ASSERT_TRUE(tree.setInt64("Answer", 42));
    {
        FAttributesXmlArchive archive(stream.get(), true);
        ASSERT_TRUE(archive.writeAttributes("Settings", tree));
        EXPECT_EQ(pool.count(), 1) << "the writer's block goes back to the pool when it ends";
        ASSERT_TRUE(archive.writeAttributes("Settings", tree));
        EXPECT_EQ(pool.count(), 1) << "the next writer takes the same block again";
    }
    EXPECT_EQ(pool.count(), 0) << "destroying an XML archive trims the shared pool";
    const std::string text(reinterpret_cast<const char*>(stream->getData()), size_t(stream->getSize()));
    EXPECT_NE(text.find("Answer"), std::string::npos);
    EXPECT_NE(text.find("42"), std::string::npos);
}

} // namespace pens_test
