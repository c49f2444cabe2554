#include <gtest/gtest.h>

#include <string>

#include "foundation/archive/fattributes.h"
#include "foundation/object/cmclassdictionary.h"
#include "studio/ports/paliasport.h"
#include "studio/ports/pconndesc.h"
#include "studio/ports/pportdescriptor.h"
#include "studio/ports/pportdescriptorlist.h"
#include "studio/ports/pportid.h"
#include "studio/ports/pportidmapping.h"
#include "studio/ports/tests/registryfixtures.h"

namespace portid_test {

namespace {

std::string deviceOf(const PPortID& id)
{
    FString out("untouched");
    return id.extractDeviceName(out) ? out.getText() : "<none>";
}

std::string portOf(const PPortID& id)
{
    FString out("untouched");
    return id.extractPortName(out) ? out.getText() : "<none>";
}

using DescriptorPtr = Orvantide::IPtr<PPortDescriptor>;

DescriptorPtr makeDescriptor(const char* id, const char* type, const char* subtype = "",
                             const char* sysName = "", const char* userName = "", const char* role = "")
{
    auto descriptor = DescriptorPtr::adopt(new PPortDescriptor);
    descriptor->setID(id);
    descriptor->setType(type);
    descriptor->setSubtype(subtype);
    descriptor->setSystemName(sysName);
    descriptor->setUserName(userName);
    descriptor->setRole(role);
    return descriptor;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Port IDs

TEST(PortID, ComposesTheStoredFormAndReadsTheNamesBack)
{
    struct Case {
        const char* device;
        const char* port;
        bool isInput;
        const char* id; // exact text
    };
    const Case cases[] = {
        {"Synth", "Out 1", true, "I|Synth|Out 1"},
        {"Synth", "Out 1", false, "O|Synth|Out 1"},
        {"C:\\Drivers\\Box", "Port\\1", true, "I|C:\\Drivers\\Box|Port\\1"}, // backslashes alone stay
        {"A|B", "C", true, "I|A|B|C"},           // a device "|" reads back from the plain form
        {"A\\", "B", false, "O|A\\|B"},          // a trailing backslash before the separator
        {"A", "B|C", true, "I|A|B\\|C"},         // a port "|" would read as part of the device
        {"A|B", "C|D", false, "O|A\\|B|C\\|D"},
        {"A\\|B", "C", true, "I|A\\\\\\|B|C"},   // plain form would read back as "A|B"
        {"X", "|", true, "I|X|\\|"},
        {"X", "a\\|b", true, "I|X|a\\\\\\|b"},
    };
    for (const auto& c : cases) {
        PPortID id;
        ASSERT_TRUE(id.compose(c.device, c.port, c.isInput)) << c.id;
        EXPECT_STREQ(id.getText(), c.id);
        EXPECT_TRUE(id.isValid()) << c.id;
        EXPECT_EQ(id.isInputID(), c.isInput) << c.id;
        EXPECT_EQ(deviceOf(id), c.device) << c.id;
        EXPECT_EQ(portOf(id), c.port) << c.id;
    }
}

TEST(PortID, NamesWithSeparatorsNeverShareAnID)
{
    PPortID a;
    PPortID b;
    ASSERT_TRUE(a.compose("A|B", "C", true));
    ASSERT_TRUE(b.compose("A", "B|C", true));
    EXPECT_NE(a.compare(b.getText(), Orvantide::kCompareIgnoreCase), 0);
}

TEST(PortID, RefusesMissingNames)
{
    const char* const names[][2] = {{"", "P"}, {"D", ""}, {nullptr, "P"}, {"D", nullptr}};
    for (const auto& n : names) {
        PPortID id("I|old|id");
        EXPECT_FALSE(id.compose(n[0], n[1], true));
        EXPECT_TRUE(id.isEmpty());
        EXPECT_FALSE(id.isValid());
    }
}

TEST(PortID, ParsesStoredTexts)
{
    struct Case {
        const char* text;
        bool valid;
        bool input;
        const char* device;
        const char* port;
    };
    const Case cases[] = {
        {"I|MIDI Interface|Port 1", true, true, "MIDI Interface", "Port 1"},
        {"O|Synth|Out 1", true, false, "Synth", "Out 1"},
        {"I|A|B|C", true, true, "A|B", "C"},          // device runs from the first to the last "|"
        {"I|AB", true, true, "<none>", "<none>"},
        {"i|A|B", false, false, "A", "B"},            // lower-case letter: not an ID, names still split
        {"X|A|B", false, false, "A", "B"},
        {"I", false, false, "<none>", "<none>"},
        {"", false, false, "<none>", "<none>"},
        {"I|D\\ev|P", true, true, "D\\ev", "P"},      // two "|": never unescaped
        {"I|A\\|B|C|D", true, true, "A\\|B|C", "D"},  // three unescaped "|": the plain reading
    };
    for (const auto& c : cases) {
        const PPortID id(c.text);
        EXPECT_EQ(id.isValid(), c.valid) << c.text;
        EXPECT_EQ(id.isInputID(), c.input) << c.text;
        EXPECT_EQ(deviceOf(id), c.device) << c.text;
        EXPECT_EQ(portOf(id), c.port) << c.text;
    }
}

TEST(PortID, FollowsThePortsDirectionAndTheAddressKind)
{
    auto synth = makeDevice("Synth");
    auto output = makePort(synth.get(), "Out 1", false); // gives data out of its device
    auto input = makePort(synth.get(), "Out 1", true);
    auto orphan = makePort(nullptr, "Out 1", false);

    PPortID id;
    EXPECT_TRUE(id.setFromPort(output.get()));
    EXPECT_STREQ(id.getText(), "I|Synth|Out 1");
    EXPECT_TRUE(id.setFromPort(input.get()));
    EXPECT_STREQ(id.getText(), "O|Synth|Out 1");
    EXPECT_FALSE(id.setFromPort(orphan.get()));
    EXPECT_TRUE(id.isEmpty());

    EXPECT_TRUE(id.setFromAddress(PConnDesc("Box", "In 2"), false));
    EXPECT_STREQ(id.getText(), "O|Box|In 2");
    PPortID untouched("I|kept|id");
    EXPECT_FALSE(untouched.setFromAddress(PConnDesc("Box"), true));
    EXPECT_FALSE(untouched.setFromAddress(PConnDesc("Box", 3), true));
    EXPECT_STREQ(untouched.getText(), "I|kept|id");
}

// ---------------------------------------------------------------------------------------------------
// Descriptors

TEST(PortDescriptor, MatchesLivePorts)
{
    auto synth = makeDevice("Synth");
    auto other = makeDevice("Other");
    struct PortShape {
        PDeviceNode* owner;
        const char* name;
        bool deviceInput;
        const char* media;
        const char* subtype;
        const char* userName;
        const char* systemName;
        const char* role;
    };
    struct Case {
        const char* what;
        DescriptorPtr descriptor;
        PortShape port;
        bool allowRole;
        bool matches;
    };
    const Case cases[] = {
        {"same name", makeDescriptor("I|Synth|Out 1", "midi"),
         {synth.get(), "Out 1", false, "midi", "system", "", "", nullptr}, false, true},
        {"names compare by the default rule", makeDescriptor("I|Synth|OUT 1", "MIDI"),
         {synth.get(), "Out 1", false, "midi", "system", "", "", nullptr}, false,
         !Orvantide::String::isCaseSensitiveByDefault()},
        {"other direction", makeDescriptor("O|Synth|Out 1", "midi"),
         {synth.get(), "Out 1", false, "midi", "system", "", "", nullptr}, false, false},
        {"other media type", makeDescriptor("I|Synth|Out 1", "audio"),
         {synth.get(), "Out 1", false, "midi", "system", "", "", nullptr}, false, false},
        {"empty type, typed port", makeDescriptor("I|Synth|Out 1", ""),
         {synth.get(), "Out 1", false, "midi", "system", "", "", nullptr}, false, false},
        {"empty type, port with empty type", makeDescriptor("I|Synth|Out 1", ""),
         {synth.get(), "Out 1", false, "", "system", "", "", nullptr}, false, true},
        {"empty type, port without type", makeDescriptor("I|Synth|Out 1", ""),
         {synth.get(), "Out 1", false, nullptr, "system", "", "", nullptr}, false, false},
        {"subtype differs", makeDescriptor("I|Synth|Out 1", "midi", "extern"),
         {synth.get(), "Out 1", false, "midi", "system", "", "", nullptr}, false, false},
        {"subtype equal", makeDescriptor("I|Synth|Out 1", "midi", "system"),
         {synth.get(), "Out 1", false, "midi", "system", "", "", nullptr}, false, true},
        {"renamed, by user name", makeDescriptor("I|Synth|Old", "midi", "", "", "Keys"),
         {synth.get(), "New", false, "midi", "system", "Keys", "", nullptr}, false, true},
        {"empty port name part, by user name", makeDescriptor("I|Synth|", "midi", "", "", "Keys"),
         {synth.get(), "New", false, "midi", "system", "Keys", "", nullptr}, false, true},
        {"empty port name part, by system name", makeDescriptor("I|Synth|", "midi", "", "Front L"),
         {synth.get(), "New", false, "midi", "system", "", "Front L", nullptr}, false, true},
        {"nothing in common", makeDescriptor("I|Synth|Old", "midi", "", "Sys", "Keys"),
         {synth.get(), "New", false, "midi", "system", "Pads", "Other", nullptr}, false, false},
        {"role on another device", makeDescriptor("I|Synth|In 1", "audio", "", "", "", "Left"),
         {other.get(), "Capture 1", false, "audio", "system", "", "", "Left"}, true, true},
        {"role not allowed", makeDescriptor("I|Synth|In 1", "audio", "", "", "", "Left"),
         {other.get(), "Capture 1", false, "audio", "system", "", "", "Left"}, false, false},
        {"role on the same device", makeDescriptor("I|Synth|In 1", "audio", "", "", "", "Left"),
         {synth.get(), "Capture 1", false, "audio", "system", "", "", "Left"}, true, false},
        {"role on a port without device", makeDescriptor("I|Synth|In 1", "audio", "", "", "", "Left"),
         {nullptr, "Capture 1", false, "audio", "system", "", "", "Left"}, true, true},
        {"other role", makeDescriptor("I|Synth|In 1", "audio", "", "", "", "Left"),
         {other.get(), "Capture 1", false, "audio", "system", "", "", "Right"}, true, false},
        {"role of a MIDI descriptor", makeDescriptor("I|Synth|In 1", "midi", "", "", "", "Left"),
         {other.get(), "Capture 1", false, "midi", "system", "", "", "Left"}, true, false},
        {"invalid ID", makeDescriptor("i|Synth|Out 1", "midi"),
         {synth.get(), "Out 1", false, "midi", "system", "", "", nullptr}, false, false},
    };
    for (const auto& c : cases) {
        auto port = makePort(c.port.owner, c.port.name, c.port.deviceInput, c.port.media, c.port.subtype);
        port->setUserName(c.port.userName);
        port->m_systemName = c.port.systemName;
        port->m_role = c.port.role;
        EXPECT_EQ(c.descriptor->matches(port.get(), c.allowRole), c.matches) << c.what;
    }
    EXPECT_FALSE(makeDescriptor("I|Synth|Out 1", "midi")->matches(nullptr, true));
}

TEST(PortDescriptor, IsFilledFromAPort)
{
    auto synth = makeDevice("Synth");
    auto port = makePort(synth.get(), "Out 1", false, "audio", "system");
    port->m_systemName = "Front Left";
    port->m_role = "Left";
    port->setUserName("Main");

    PPortDescriptor descriptor;
    descriptor.setFromPort(port.get());
    EXPECT_STREQ(descriptor.getID().getText(), "I|Synth|Out 1");
    EXPECT_STREQ(descriptor.getType().getText(), "audio");
    EXPECT_STREQ(descriptor.getSubtype().getText(), "system");
    EXPECT_STREQ(descriptor.getSystemName().getText(), "Front Left");
    EXPECT_STREQ(descriptor.getUserName().getText(), "Main");
    EXPECT_STREQ(descriptor.getRole().getText(), "Left");

    // A display name equal to the name, and no audio interface: both texts stay empty.
    auto plain = makePort(synth.get(), "Out 2", true, "midi", "extern");
    descriptor.setFromPort(plain.get());
    EXPECT_STREQ(descriptor.getID().getText(), "O|Synth|Out 2");
    EXPECT_TRUE(descriptor.getSystemName().isEmpty());
    EXPECT_TRUE(descriptor.getRole().isEmpty());
    EXPECT_TRUE(descriptor.getUserName().isEmpty());

    // An alias reports the subtype of the port it stands for.
    auto recorded = makeDescriptor("I|Gone|Out 3", "midi", "virtual");
    auto alias = Orvantide::IPtr<PAliasPort>::adopt(new PAliasPort(recorded.get()));
    descriptor.setFromPort(alias.get());
    EXPECT_STREQ(descriptor.getSubtype().getText(), "virtual");
    EXPECT_STREQ(descriptor.getID().getText(), "I|Gone|Out 3");
}

TEST(PortDescriptor, FilledFromAnAddressOfTwoNamesOnly)
{
    PPortDescriptor descriptor;
    descriptor.setSubtype("system");
    descriptor.setUserName("Keys");
    EXPECT_FALSE(descriptor.setFromAddress(PConnDesc("Box"), "midi", true));
    EXPECT_STREQ(descriptor.getSubtype().getText(), "system");
    ASSERT_TRUE(descriptor.setFromAddress(PConnDesc("Box", "Out 1"), "midi", true));
    EXPECT_STREQ(descriptor.getID().getText(), "I|Box|Out 1");
    EXPECT_STREQ(descriptor.getType().getText(), "midi");
    EXPECT_TRUE(descriptor.getSubtype().isEmpty());
    EXPECT_TRUE(descriptor.getUserName().isEmpty());
}

TEST(PortDescriptor, StoresOnlyWhatItKnows)
{
    auto full = makeDescriptor("I|Synth|Out 1", "audio", "system", "Front L", "Main", "Left");
    FAttributes stored;
    ASSERT_TRUE(full->storeAttributes(stored));
    const char* const keys[][2] = {{"ID", "I|Synth|Out 1"}, {"Type", "audio"},  {"Subtype", "system"},
                                   {"SysName", "Front L"},  {"UserName", "Main"}, {"Role", "Left"}};
    for (const auto& k : keys)
        EXPECT_STREQ(stored.getText(k[0]), k[1]) << k[0];

    PPortDescriptor back;
    back.setRole("stale");
    ASSERT_TRUE(back.restoreAttributes(stored));
    EXPECT_STREQ(back.getID().getText(), "I|Synth|Out 1");
    EXPECT_STREQ(back.getSystemName().getText(), "Front L");
    EXPECT_STREQ(back.getRole().getText(), "Left");

    FAttributes sparse;
    ASSERT_TRUE(makeDescriptor("O|Synth|In", "midi")->storeAttributes(sparse));
    EXPECT_EQ(sparse.countValues(), 2);
    EXPECT_FALSE(sparse.contains("Subtype"));
    EXPECT_FALSE(sparse.contains("Role"));

    FAttributes none;
    EXPECT_FALSE(makeDescriptor("Synth|In", "midi")->storeAttributes(none));
    EXPECT_EQ(none.countValues(), 0);

    // Projects restore descriptors by class name; alias ports are never made that way.
    const CmClassDictionary& classes = *CmClassDictionary::instance();
    const auto made = classes.createObject("PPortDescriptor");
    EXPECT_NE(castTo<PPortDescriptor>(made.get()), nullptr);
    EXPECT_EQ(classes.createObject("PAliasPort"), nullptr);

    FAttributes withoutID;
    withoutID.setText("Type", "midi");
    PPortDescriptor refused;
    EXPECT_FALSE(refused.restoreAttributes(withoutID));
}

TEST(PortDescriptorList, FindsByIDAndCopiesItsDescriptors)
{
    PPortDescriptorList list;
    ASSERT_TRUE(list.add(makeDescriptor("I|A|1", "midi").take()));
    ASSERT_TRUE(list.add(makeDescriptor("O|A|1", "midi").take()));
    ASSERT_TRUE(list.add(makeDescriptor("I|A|1", "audio").take()));
    EXPECT_FALSE(list.add(nullptr));

    EXPECT_EQ(list.findByID("O|A|1"), list.at(1));
    EXPECT_EQ(list.findByID("I|A|1"), list.at(0)); // the first of equal IDs
    EXPECT_EQ(list.findByID("I|B|1"), nullptr);

    PPortDescriptorList copy(list);
    ASSERT_EQ(copy.count(), 3);
    EXPECT_NE(copy.at(0), list.at(0));
    EXPECT_STREQ(copy.at(2)->getType().getText(), "audio");
}

TEST(PortIDMapping, NeedsBothIDsToRestore)
{
    PPortIDMapping mapping("I|Old|1", "I|New|1");
    FAttributes stored;
    ASSERT_TRUE(mapping.storeAttributes(stored));
    EXPECT_STREQ(stored.getText("SourceID"), "I|Old|1");
    EXPECT_STREQ(stored.getText("DestID"), "I|New|1");

    PPortIDMapping back;
    ASSERT_TRUE(back.restoreAttributes(stored));
    EXPECT_STREQ(back.getSourceID().getText(), "I|Old|1");
    EXPECT_STREQ(back.getDestinationID().getText(), "I|New|1");

    FAttributes half;
    half.setText("SourceID", "I|Old|1");
    PPortIDMapping refused;
    EXPECT_FALSE(refused.restoreAttributes(half));
}

// ---------------------------------------------------------------------------------------------------
// Alias ports

TEST(AliasPort, AnswersForTheMissingPort)
{
    auto descriptor = makeDescriptor("I|Keyboard|Port 1", "midi", "system", "", "Keys", "");
    auto alias = Orvantide::IPtr<PAliasPort>::adopt(new PAliasPort(descriptor.get()));
    EXPECT_EQ(descriptor->getRefCount(), 2);

    FString text;
    EXPECT_STREQ(alias->getName().getText(), "Port 1");
    EXPECT_STREQ(alias->getUserName().getText(), "Keys");
    EXPECT_FALSE(alias->isDeviceInput()); // brings data in: not a device input
    EXPECT_TRUE(alias->isMulti());
    EXPECT_STREQ(alias->getMediaType(), "midi");
    EXPECT_STREQ(alias->getSubType(), "alias");
    EXPECT_STREQ(alias->getRecordedSubtype(), "system");
    ASSERT_TRUE(alias->getFullName(text));
    EXPECT_STREQ(text.getText(), "I|Keyboard|Port 1");
    ASSERT_TRUE(alias->getDeviceName(text));
    EXPECT_STREQ(text.getText(), "Keyboard");
    EXPECT_STREQ(alias->getDisplayName().getText(), "Port 1");
    alias->getVisibleName(text);
    EXPECT_STREQ(text.getText(), "Missing: Keys");
    EXPECT_STREQ(alias->getIPort()->getVisibleName(), "Keys"); // the interface answers the plain rule

    auto output = makeDescriptor("O|Box|Out|A", "audio", "", "Speaker", "", "Left");
    auto outAlias = Orvantide::IPtr<PAliasPort>::adopt(new PAliasPort(output.get()));
    EXPECT_TRUE(outAlias->isDeviceInput());
    EXPECT_STREQ(outAlias->getName().getText(), "A");
    ASSERT_TRUE(outAlias->getDeviceName(text));
    EXPECT_STREQ(text.getText(), "Box|Out");
    EXPECT_STREQ(outAlias->getDisplayName().getText(), "Speaker");
    outAlias->getVisibleName(text);
    EXPECT_STREQ(text.getText(), "Missing: Speaker");
}

TEST(AliasPort, AnswersTheAudioRoleAndSharesItsDescriptorWhenCopied)
{
    auto descriptor = makeDescriptor("I|Card|In 1", "audio", "", "", "", "Left");
    auto alias = Orvantide::IPtr<PAliasPort>::adopt(new PAliasPort(descriptor.get()));

    void* object = nullptr;
    ASSERT_EQ(alias->queryInterface(Orvantide::IAudioPort::iid, &object), Orvantide::kResultOk);
    auto* audio = static_cast<Orvantide::IAudioPort*>(object);
    EXPECT_STREQ(audio->getRoleName(), "Left");
    EXPECT_EQ(alias->getRefCount(), 2);
    audio->release();
    ASSERT_EQ(alias->queryInterface(Orvantide::IPort::iid, &object), Orvantide::kResultOk);
    static_cast<Orvantide::IPort*>(object)->release();

    {
        auto copy = Orvantide::IPtr<CmObject>::adopt(alias->clone());
        ASSERT_TRUE(copy);
        EXPECT_EQ(static_cast<PAliasPort*>(copy.get())->getDescriptor(), descriptor.get());
        EXPECT_EQ(descriptor->getRefCount(), 3);
    }
    EXPECT_EQ(descriptor->getRefCount(), 2);

    // A role-matching descriptor finds the alias of another device through the alias's interface.
    auto other = makeDescriptor("I|Old Card|Capture 1", "audio", "", "", "", "Left");
    EXPECT_TRUE(other->matches(alias.get(), true));
}

}  // namespace portid_test
