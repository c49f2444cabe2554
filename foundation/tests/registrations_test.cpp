// The program-wide registrations made during static initialisation: class records with their
// parents, versions, stored names and creators; identifiers and their bytes; host classes.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/iattributes.h"
#include "foundation/archive/iobjectcopy.h"
#include "foundation/archive/iplugstate.h"
#include "foundation/component/iplugcontroller.h"
#include "foundation/component/iuidescriptionservice.h"
#include "foundation/message/fdependencies.h"
#include "foundation/message/imessageaccess.h"
#include "foundation/message/imessageposter.h"
#include "foundation/message/imessagereceiver.h"
#include "foundation/object/cmclassdictionary.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/fhostclasses.h"
#include "foundation/object/fuid.h"
#include "foundation/object/ihostclasses.h"
#include "foundation/object/itextsink.h"
#include "foundation/settings/idefaults.h"
#include "foundation/settings/idefaultsstorage.h"
#include "foundation/stream/fmemorystream.h"
#include "foundation/stream/ibstream.h"
#include "foundation/text/idate.h"
#include "foundation/text/itime.h"
#include "foundation/text/itranslationtable.h"
#include "foundation/thread/imemoryallocator.h"
#include "foundation/value/ifloatvalue.h"
#include "foundation/value/istringlist.h"
#include "foundation/value/ivalue2.h"
#include "foundation/value/ivalueeditlistener.h"
#include "foundation/value/ivalueproxy.h"
#include "foundation/value/ivaluetransform.h"
#include "foundation/xml/ixmlreader.h"
#include "foundation/xml/ixmlwriter.h"

namespace registrations_test {

namespace {

const CmClassInfo* findClass(const char* name)
{
    return CmClassDictionary::registry().findClass(name);
}

struct ClassCase {
    const char* name;
    const char* parent; // null: no parent
    bool creatable;
    uint16_t version;
    const char* storedName;
};

// The foundation's records. Two differ on purpose from a plain registration: CmTime carries
// version 1 (it stores 64-bit times; version 0 data still reads), and the program-wide messenger
// and dependency manager have no creator, since one made by name would never be freed.
const ClassCase kFoundationClasses[] = {
    {"CmObject", nullptr, true, 0, "CmObject"},
    {"CmContainer", "CmObject", false, 0, "CmContainer"},
    {"CmLinkedList", "CmContainer", true, 0, "CmLinkedList"},
    {"FAttributes", "CmObject", true, 0, "Attributes"},
    {"FMessage", "CmObject", true, 0, "FMessage"},
    {"FMessenger", "CmObject", false, 0, "FMessenger"},
    {"FReceiver", "CmObject", true, 0, "FReceiver"},
    {"FTree", "CmObject", true, 0, "FTree"},
    {"FNode", "CmObject", true, 0, "FNode"},
    {"GModel", "CmObject", true, 0, "GModel"},
    {"FNodeID", "FMemoryStream", true, 0, "FNodeID"},
    {"CmString", "CmObject", true, 0, "CmString"},
    {"FAttributeValue", "CmObject", true, 0, "FAttributeValue"},
    {"FStringIDAttribute", "FAttributeValue", true, 0, "FStringIDAttribute"},
    {"FIntIDAttribute", "FAttributeValue", true, 0, "FIntIDAttribute"},
    {"UValue", "CmObject", true, 0, "UValue"},
    {"UIntValue", "UValue", true, 0, "UIntValue"},
    {"UIntDefValue", "UIntValue", true, 0, "UIntDefValue"},
    {"UFloatValue", "UValue", true, 0, "UFloatValue"},
    {"UFloatDefValue", "UFloatValue", true, 0, "UFloatDefValue"},
    {"UStringValue", "UValue", true, 0, "UStringValue"},
    {"UStringListValue", "UIntDefValue", true, 0, "UStringListValue"},
    {"URecentStringListValue", "UStringListValue", true, 0, "URecentStringListValue"},
    {"URationalValue", "UValue", true, 0, "URationalValue"},
    {"USecondsValue", "UIntValue", true, 0, "USecondsValue"},
    {"UDateValue", "UIntValue", true, 0, "UDateValue"},
    {"UColorValue", "UIntValue", true, 0, "UColorValue"},
    {"UPoint", "CmObject", true, 0, "UPoint"},
    {"URect", "CmObject", true, 0, "URect"},
    {"UColor", "CmObject", true, 0, "UColor"},
    {"UBrush", "CmObject", true, 2, "UBrush"},
    {"UPen", "CmObject", true, 0, "UPen"},
    {"UPolygon", "CmObject", true, 0, "UPolygon"},
    {"UFont", "CmObject", true, 0, "UFont"},
    {"UFontDesc", "UFont", true, 0, "UFontDesc"},
    {"FInitializer", "CmObject", true, 0, "FInitializer"},
    {"FTerminator", "CmObject", true, 0, "FTerminator"},
    {"GCommandValue", "UValue", true, 0, "GCommandValue"},
    {"UValueProxy", "UValue", true, 0, "UValueProxy"},
    {"UAliasValue", "UValueProxy", true, 0, "UAliasValue"},
    {"FViewComponent", "CmObject", true, 0, "FViewComponent"},
    {"FMemoryStream", "FStream", true, 0, "FMemoryStream"},
    {"FBufferStream", "FStream", true, 0, "FBufferStream"},
    {"FStream", "CmObject", false, 0, "FStream"},
    {"CmArray", "CmContainer", true, 0, "CmArray"},
    {"FDependencies", "CmObject", false, 0, "FDependencies"},
    {"CmIDLink", "CmObject", true, 0, "CmIDLink"},
    {"CmIDLinkedList", "CmContainer", true, 0, "CmIDLinkedList"},
    {"CmDate", "CmObject", true, 0, "CmDate"},
    {"CmTime", "CmObject", true, 1, "CmTime"},
    {"FAllocator", "CmObject", true, 0, "FAllocator"},
    {"FSharedAllocator", "FAllocator", true, 0, "FSharedAllocator"},
    {"FLockedAllocator", "FAllocator", true, 0, "FLockedAllocator"},
    {"CmHashDictionary", "CmHashTable", true, 0, "CmHashDictionary"},
    {"CmDelegatingUnknown", "CmObject", true, 0, "CmDelegatingUnknown"},
    {"CmUID", "CmObject", true, 0, "CmUID"},
    {"CmVariant", "CmObject", true, 0, "CmVariant"},
    {"CmHashTable", "CmContainer", true, 0, "CmHashTable"},
    // Records of the wider stretch whose classes live in the foundation.
    {"FFileType", "CmObject", true, 0, "FFileType"},
    {"FFileStream", "FStream", true, 0, "FFileStream"},
    {"FStreamCounter", "FStream", true, 0, "FStreamCounter"},
    {"CmAssociation", "CmObject", true, 0, "CmAssociation"},
    {"CmBuffer", "CmObject", true, 0, "CmBuffer"},
    // The alias: no parent, the target's creator.
    {"Attributes", nullptr, true, 0, "Attributes"},
};

TEST(ClassRecords, MatchTheRegistrationTable)
{
    for (const auto& c : kFoundationClasses) {
        SCOPED_TRACE(c.name);
        const CmClassInfo* record = findClass(c.name);
        ASSERT_NE(record, nullptr);
        EXPECT_STREQ(record->getName(), c.name);
        EXPECT_STREQ(record->getStoredName(), c.storedName);
        EXPECT_EQ(record->getClassVersion(), c.version);
        if (c.parent) {
            ASSERT_NE(record->getParent(), nullptr);
            EXPECT_STREQ(record->getParent()->getName(), c.parent);
        } else {
            EXPECT_EQ(record->getParent(), nullptr);
        }
        EXPECT_EQ(record->getCreator() != nullptr, c.creatable);
    }
}

TEST(ClassRecords, CreateByNameOnlyWhenTheyHaveACreator)
{
    auto& dictionary = CmClassDictionary::registry();
    for (const auto& c : kFoundationClasses) {
        SCOPED_TRACE(c.name);
        Orvantide::IPtr<CmObject> object = dictionary.createObject(c.name);
        if (!c.creatable) {
            EXPECT_EQ(object, nullptr);
            continue;
        }
        ASSERT_NE(object, nullptr);
        // An alias makes an object of its target class.
        const CmClassInfo* record = findClass(c.name);
        const char* expected = record->getAliasTarget() ? record->getAliasTarget()->getName() : c.name;
        EXPECT_STREQ(object->getClassName(), expected);
        EXPECT_TRUE(object->isA(c.name) || record->getAliasTarget());
    }
    EXPECT_EQ(dictionary.createObject("NoSuchClass"), nullptr);
}

TEST(ClassRecords, AttributesAliasCreatesAndStoresUnderTheAlias)
{
    Orvantide::IPtr<CmObject> viaAlias = CmClassDictionary::registry().createObject("Attributes");
    ASSERT_NE(viaAlias, nullptr);
    EXPECT_STREQ(viaAlias->getClassName(), "FAttributes");
    // Binary archives write the class name, the XML form the stored name.
    EXPECT_STREQ(viaAlias->getClassInfo()->getName(), "FAttributes");
    EXPECT_STREQ(viaAlias->getClassInfo()->getStoredName(), "Attributes");
    EXPECT_EQ(findClass("Attributes")->getAliasTarget(), findClass("FAttributes"));
}

TEST(ClassRecords, ParentChainsHoldWhateverOrderTheRecordsWereMadeIn)
{
    const struct {
        const char* name;
        const char* ancestors[4];
    } chains[] = {
        {"FNodeID", {"FMemoryStream", "FStream", "CmObject"}},
        {"CmHashDictionary", {"CmHashTable", "CmContainer", "CmObject"}},
        {"UAliasValue", {"UValueProxy", "UValue", "CmObject"}},
        {"URecentStringListValue", {"UStringListValue", "UIntDefValue", "UIntValue"}},
        {"FLockedAllocator", {"FAllocator", "CmObject"}},
    };
    for (const auto& chain : chains) {
        SCOPED_TRACE(chain.name);
        const CmClassInfo* record = findClass(chain.name);
        ASSERT_NE(record, nullptr);
        for (const char* ancestor : chain.ancestors) {
            if (!ancestor)
                break;
            EXPECT_TRUE(record->isA(ancestor)) << ancestor;
        }
        EXPECT_FALSE(record->isA("FAttributes"));
    }
}

// --- identifiers

// The oracle: four words and the 16 bytes Python's uuid module lays out for them.
std::map<std::string, std::string> loadIdentifierTable()
{
    std::map<std::string, std::string> table;
    std::ifstream file(std::string(WS_TEST_DATA) + "/registration_identifiers.txt");
    std::string line;
    while (std::getline(file, line)) {
        if (line.size() < 36 + 32)
            continue;
        table[line.substr(0, 35)] = line.substr(36, 32);
    }
    return table;
}

std::string hexOf(const uint8_t* bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (int i = 0; i < 16; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

std::string wordsOf(const FUID& id)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%08X %08X %08X %08X", id.getLong1(), id.getLong2(), id.getLong3(),
                  id.getLong4());
    return text;
}

TEST(IdentifierLayout, FourWordsGiveTheBytesOfTheIdentifierLayout)
{
    const auto table = loadIdentifierTable();
    ASSERT_EQ(table.size(), 138u);
    for (const auto& [words, bytes] : table) {
        uint32_t w[4] = {};
        std::istringstream(words) >> std::hex >> w[0] >> w[1] >> w[2] >> w[3];
        const FUID id(w[0], w[1], w[2], w[3]);
        EXPECT_EQ(hexOf(id.data()), bytes) << words;
        EXPECT_EQ(wordsOf(id), words);
    }
}

TEST(IdentifierLayout, TheProgramsConstantsCarryTheirListedWords)
{
    const struct {
        const char* words;
        const uint8_t* bytes;
    } cases[] = {
        {"00000000 00000000 C0000000 00000046", Orvantide::FUnknown::iid},
        {"FA1E32F9 CA6D46F5 A982F956 B1191B58", Orvantide::IAttributes::iid},
        {"BA1A4637 3C9F46D0 A65DBA0E B85DA829", Orvantide::IPlugState::iid},
        {"9B3554AA 04E94449 9034D05B 61F454F0", IMessageAccess::iid},
        {"47082185 6D5D4217 928DE11D B0418A03", Orvantide::IMessageReceiver::iid},
        {"C3BB1A7E 4A0042AB 95143F8E 6042499D", IMessagePoster::iid},
        {"7996D80C 0C444221 BD9EA6D8 79F33A3E", Orvantide::IValue2::iid},
        {"5220E2C6 4521450E AF2381AF 28BD2208", Orvantide::IParameter::iid},
        {"0466B780 A08611D5 BECC00A0 C9A636BC", Orvantide::IValue::iid},
        {"DF8E5839 0F8549C9 90CF0650 359F5176", Orvantide::IStringList::iid},
        {"86F79E00 9B904F30 AA215FA9 FE4724BE", Orvantide::IFloatValue::iid},
        {"ACA107D0 C45E49F8 A7D3B51B AB303194", IValueTransformHolder::iid},
        {"FD4E5827 C8984306 B49DF0B7 8A80AF22", IValueEditListener::iid},
        {"1D74987E F8264BC9 80E50A02 85D0B774", Orvantide::IValueProxy::iid},
        {"BAA3B8AD 4C64430A 96965596 F49206ED", Orvantide::ITranslationTable::iid},
        {"739A30DB 22644812 8FE9297A 89EEF4FC", Orvantide::ITranslationTable::secondIid},
        {"0E7533ED 80DA4E2B 9DC36529 C304A5DF", FMemoryStream::classIid},
        {"C3BF6EA2 30994752 9B6BF990 1EE33E9B", Orvantide::IBStream::iid},
        {"EEC89683 80DB4336 9177273E 138A763B", Orvantide::IHostClasses::iid},
        {"F5246D56 86544D60 B026AFB5 7B697B37", IDependencyService::iid},
        {"F52B7AAE DE72416D 8AF18ACE 9DD7BD5E", Orvantide::IDependent::iid},
        {"16F53ECD F4CC455A B765DA9F 70E53E53", IDefaultsStorage::classIid},
        {"14960B00 A15411D5 BECC00A0 C9A636BC", IDefaults::iid},
        {"6A534E7E FB5C424C 8FA86035 6CAA9C13", IDefaults::iid2},
        {"C7C3FC58 10D14FD0 923DBFF3 6627C573", Orvantide::IDate::iid},
        {"AB108A08 4C06492A B99ED679 43466024", Orvantide::ITime::iid},
        {"550798BC 872049DB 84920A15 3B50B7A8", Orvantide::ITextSink::iid},
        {"D45406B9 3A2D4443 9DAD9BA9 85A1454B", IObjectCopy::iid},
        {"8BC2E9B8 99104B12 AB3540EA 0F9DD7E1", Orvantide::INewXmlHandler::iid},
        {"F36C8ED3 96534BCC B627E1B8 4951078F", Orvantide::IXmlReader::iid},
        {"B17ED555 CA824F33 AF3AE93C 6B7260B7", Orvantide::IXmlWriter::iid},
        {"306627A6 94D04879 828E0215 647EA9A3", Orvantide::IMemoryAllocator::iid},
        {"31554188 3023454A A3CCDDFA EB024D1B", Orvantide::IUIDescriptionService::classId1},
        {"E31B24EB 95854378 A66D1827 83280BB5", Orvantide::IUIDescriptionService::classId2},
        {"1CE35326 B01C4525 8C65338A C7C39C52", Orvantide::IUIDescriptionService::classId3},
        {"0466B781 A08611D5 BECC00A0 C9A636BC", Orvantide::IPlugController::iid},
        {"4C9BD1A4 68FB4D77 8DEDCCF9 4F01415D", Orvantide::IPlugCondition::iid},
        {"E9E38A1D BFA84FBF A35B5F00 907B66E1", Orvantide::IPlugSubControllers::iid},
    };
    const auto table = loadIdentifierTable();
    for (const auto& c : cases) {
        const auto row = table.find(c.words);
        ASSERT_NE(row, table.end()) << c.words;
        EXPECT_EQ(hexOf(c.bytes), row->second) << c.words;
    }
}

// --- host classes

class HostClassRegistry : public ::testing::Test {
protected:
    static void SetUpTestSuite() { runStartupFunctions(); }
};

FUID fromWords(const char* words)
{
    uint32_t w[4] = {};
    std::istringstream(words) >> std::hex >> w[0] >> w[1] >> w[2] >> w[3];
    return FUID(w[0], w[1], w[2], w[3]);
}

TEST_F(HostClassRegistry, CreateByIdentifierThroughTheNamedInterface)
{
    // shared: the program-wide object, answered without a reference of the caller's.
    const struct {
        const char* words;
        const uint8_t* answers; // an interface the object must give on query
        bool shared;
    } cases[] = {
        {"FA1E32F9 CA6D46F5 A982F956 B1191B58", Orvantide::IAttributes::iid, false},
        {"9B3554AA 04E94449 9034D05B 61F454F0", IMessageAccess::iid, false},
        {"C3BB1A7E 4A0042AB 95143F8E 6042499D", IMessagePoster::iid, true},
        {"6F1A9248 4D0548A6 88FCF26A AF46D307", Orvantide::IValue2::iid, false},
        {"5ABBE926 A52F4F46 93593657 5562669A", Orvantide::IValue2::iid, false},
        {"20042660 62E44B3C 9384A3AA 1968EF4B", Orvantide::IValue2::iid, false},
        {"FDD71653 030545AD 95DBBBB8 46E2BD74", Orvantide::IValue2::iid, false},
        {"220D8C5A F2FE42E9 B8B0EBC0 9CC2DE74", Orvantide::IValue2::iid, false},
        {"1B8853E2 A7C14F2E 9D2B1945 86D0735E", Orvantide::IValue2::iid, false},
        {"4A39457E 7C154E89 8A43A5D6 CFD77664", Orvantide::IValue2::iid, false},
        {"0E7533ED 80DA4E2B 9DC36529 C304A5DF", Orvantide::IBStream::iid, false},
        {"C7C3FC58 10D14FD0 923DBFF3 6627C573", Orvantide::IDate::iid, false},
        {"AB108A08 4C06492A B99ED679 43466024", Orvantide::ITime::iid, false},
        {"F36C8ED3 96534BCC B627E1B8 4951078F", Orvantide::IXmlReader::iid, false},
        {"B17ED555 CA824F33 AF3AE93C 6B7260B7", Orvantide::IXmlWriter::iid, false},
        {"16F53ECD F4CC455A B765DA9F 70E53E53", IDefaultsStorage::classIid, false},
        {"14960B00 A15411D5 BECC00A0 C9A636BC", IDefaults::iid, true},
        {"6A534E7E FB5C424C 8FA86035 6CAA9C13", IDefaults::iid, true},
        {"BAA3B8AD 4C64430A 96965596 F49206ED", Orvantide::ITranslationTable::iid, true},
        {"739A30DB 22644812 8FE9297A 89EEF4FC", Orvantide::ITranslationTable::iid, true},
        {"306627A6 94D04879 828E0215 647EA9A3", Orvantide::IMemoryAllocator::iid, true},
        {"F5246D56 86544D60 B026AFB5 7B697B37", IDependencyService::iid, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words);
        Orvantide::FUnknown* object = createHostClassObject(fromWords(c.words).data());
        ASSERT_NE(object, nullptr);
        void* asked = nullptr;
        ASSERT_EQ(object->queryInterface(c.answers, &asked), Orvantide::kResultOk);
        ASSERT_NE(asked, nullptr);
        static_cast<Orvantide::FUnknown*>(asked)->release();
        if (!c.shared)
            object->release(); // the one reference: the sanitizer reports a leak when it was more
    }
}

TEST_F(HostClassRegistry, AttributesComeNewAndEmptyWithOneReference)
{
    Orvantide::FUnknown* first = createHostClassObject(Orvantide::IAttributes::iid);
    Orvantide::FUnknown* second = createHostClassObject(Orvantide::IAttributes::iid);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    auto* attributes = static_cast<FAttributes*>(static_cast<Orvantide::IAttributes*>(first));
    EXPECT_EQ(attributes->countValues(), 0);
    EXPECT_EQ(first->release(), 0u);
    EXPECT_EQ(second->release(), 0u);
}

TEST_F(HostClassRegistry, UnknownIdentifiersCreateNothing)
{
    EXPECT_EQ(createHostClassObject(fromWords("2F0E2EE3 01CB4B5E 9548EDEA C4200FE0").data()), nullptr);
    EXPECT_EQ(createHostClassObject(nullptr), nullptr);
}

} // namespace

}  // namespace registrations_test
