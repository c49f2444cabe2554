#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "studio/devices/pdevicenode.h"
#include "studio/ports/pportsorter.h"
#include "studio/ports/tests/registryfixtures.h"

namespace portsort_test {

namespace {

std::string namesOf(const PPortSortedArrayBase& sorted)
{
    std::string out;
    for (PPort* port : sorted)
        out += (out.empty() ? "" : " ") + std::string(port->getName().getText());
    return out;
}

// Devices under one parent node, each owning the ports made through it.
class Studio {
public:
    Studio() : m_root(Orvantide::IPtr<PDeviceNode>::adopt(new PDeviceNode("Root", "Root", nullptr))) {}

    PDevice* device(const char* name)
    {
        auto* device = new PDevice(name, name);
        EXPECT_TRUE(m_root->addChild(device));
        return device;
    }
    // Appended to the device's inputs (deviceInput) or outputs, unregistered.
    static TestPort* port(PDevice* device, const char* name, bool deviceInput, const char* media = "midi",
                          const char* subtype = "system")
    {
        auto* port = new TestPort(device, name, deviceInput, media, subtype);
        EXPECT_TRUE(deviceInput ? device->addInput(port, false) : device->addOutput(port, false));
        return port;
    }

private:
    Orvantide::IPtr<PDeviceNode> m_root;
};

const PPortComparer* noComparers(int32_t)
{
    return nullptr;
}

} // namespace

TEST(PortComparers, DecideOnTheirOwnFieldOnly)
{
    Studio studio;
    PDevice* alpha = studio.device("Alpha");
    PDevice* beta = studio.device("Beta");
    auto loose = Orvantide::IPtr<PDeviceNode>::adopt(new PDeviceNode("Loose", "Loose", nullptr));

    TestPort* aOut1 = Studio::port(alpha, "Out 1", false, "midi", "system");
    TestPort* aOut2 = Studio::port(alpha, "Out 2", false, "midi", "virtual");
    TestPort* aIn1 = Studio::port(alpha, "In 1", true, "audio", "alias");
    TestPort* aIn2 = Studio::port(alpha, "In 2", true, "MIDI", "System");
    TestPort* bOut1 = Studio::port(beta, "Out 1", false, nullptr, "merged");
    TestPort* bOut2 = Studio::port(beta, "Zed", false, "midi", "side");
    TestPort* bOut3 = Studio::port(beta, "Abc", false, "midi", "abd");
    TestPort* bOut4 = Studio::port(beta, "Abd", false, "midi", "abc");
    auto floating = makePort(loose.get(), "Float", false);
    auto orphan = makePort(nullptr, "Orphan", false);
    aOut2->m_systemName = "A Display";
    // Driver indices order ports of one device when both have one; list positions otherwise.
    aOut1->m_driverIndex = 5;
    aOut2->m_driverIndex = 2;

    struct Case {
        const char* what;
        const PPortComparer& comparer;
        const PPort* a;
        const PPort* b;
        int32_t expected;
    };
    const Case cases[] = {
        {"bringing in goes first", PPortDirectionComparer::instance(), aOut1, aIn1, -1},
        {"carrying out goes last", PPortDirectionComparer::instance(), aIn1, bOut1, 1},
        {"same direction", PPortDirectionComparer::instance(), aIn1, aIn2, 0},
        {"media types byte-wise", PPortTypeComparer::instance(), aIn1, aOut1, -1},
        {"media type ignoring case", PPortTypeComparer::instance(), aIn2, aOut1, 0},
        {"no media type is empty", PPortTypeComparer::instance(), bOut1, aOut1, -1},
        {"virtual before system", PPortSubTypeComparer::instance(), aOut1, aOut2, 1},
        {"alias before system: plain text", PPortSubTypeComparer::instance(), aOut1, aIn1, 1},
        {"merged before side", PPortSubTypeComparer::instance(), bOut1, bOut2, -1},
        {"subtype ignoring case", PPortSubTypeComparer::instance(), aIn2, aOut1, 0},
        {"unranked subtypes byte-wise", PPortSubTypeComparer::instance(), bOut4, bOut3, -1},
        {"device names", PPortDeviceComparer::instance(), aOut1, bOut1, -1},
        {"no device name is empty", PPortDeviceComparer::instance(), bOut1, orphan.get(), 1},
        {"same device", PPortDeviceComparer::instance(), aOut1, aIn1, 0},
        {"display names", PPortNameComparer::instance(), aOut2, aOut1, -1},
        {"equal display names", PPortNameComparer::instance(), aOut1, bOut1, 0},
        {"driver indices", PPortIndexComparer::instance(), aOut1, aOut2, 1},
        {"list positions without driver index", PPortIndexComparer::instance(), bOut2, bOut1, 1},
        {"one driver index: list positions", PPortIndexComparer::instance(), aOut1, aIn2, -1},
        {"input list position", PPortIndexComparer::instance(), aIn2, aIn1, 1},
        {"different devices", PPortIndexComparer::instance(), aOut1, bOut2, 0},
        {"device order", PDeviceOrderComparer::instance(), bOut1, aOut1, 1},
        {"same device order", PDeviceOrderComparer::instance(), aOut1, aIn1, 0},
        {"owner not a device", PDeviceOrderComparer::instance(), floating.get(), aOut1, 0},
        {"no owner", PDeviceOrderComparer::instance(), aOut1, orphan.get(), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.comparer.compare(c.a, c.b), c.expected) << c.what;

    EXPECT_EQ(comparePorts(&noComparers, aOut1, bOut1), 0);
    EXPECT_EQ(&PPortTypeComparer::instance(), &PPortTypeComparer::instance()); // made once
}

TEST(PortSorting, ChainsOrderTheListsTheyServe)
{
    Studio studio;
    PDevice* synth = studio.device("Synth");
    PDevice* card = studio.device("Card");
    TestPort* sOut = Studio::port(synth, "Out", false, "midi", "system");
    TestPort* sIn2 = Studio::port(synth, "B In", true, "midi", "system");
    TestPort* sIn1 = Studio::port(synth, "A In", true, "midi", "virtual");
    TestPort* cOut = Studio::port(card, "Capture", false, "audio", "system");
    TestPort* cIn = Studio::port(card, "Playback", true, "audio", "extern");
    const std::vector<PPort*> all = {sOut, sIn2, sIn1, cOut, cIn};

    const auto sorted = [&](auto array) {
        for (PPort* port : all)
            EXPECT_TRUE(array.add(port));
        return namesOf(array);
    };
    // Bringing in first, then media type, then subtype.
    EXPECT_EQ(sorted(PPortSortedArray<PStdPortSorterComparer>()), "Capture Out Playback A In B In");
    // Device name, direction, position in the device.
    EXPECT_EQ(sorted(PPortSortedArray<PSetupPortSorterComparer>()), "Capture Playback Out B In A In");
    EXPECT_EQ(sorted(PPortSortedArray<PSetupPortSorterWithNameComparer>()), "Capture Playback Out A In B In");
    // Media type, subtype, device order (Synth was added first), index.
    EXPECT_EQ(sorted(PPortSortedArray<PPortValueSorterComparer>()), "Capture Playback A In Out B In");

    using StdEntry = PPortSorterT<PStdPortSorterComparer>;
    EXPECT_TRUE((StdEntry{cOut} < StdEntry{sIn1}));
    EXPECT_TRUE((StdEntry{sIn2} == StdEntry{sOut}) == false);
    EXPECT_TRUE((StdEntry{sOut} == StdEntry{sOut}));
}

TEST(PortSorting, EqualEntriesKeepTheirOrderOfAdding)
{
    Studio studio;
    PDevice* box = studio.device("Box");
    // Under the standard chain these four are equal, and "small" comes before them.
    TestPort* first = Studio::port(box, "first", true);
    TestPort* second = Studio::port(box, "second", true);
    TestPort* third = Studio::port(box, "third", true);
    TestPort* small = Studio::port(box, "small", false);
    TestPort* late = Studio::port(box, "late", true);

    PPortSortedArray<PStdPortSorterComparer> array;
    for (PPort* port : {static_cast<PPort*>(first), static_cast<PPort*>(second), static_cast<PPort*>(third),
                        static_cast<PPort*>(small), static_cast<PPort*>(late)})
        ASSERT_TRUE(array.add(port));
    EXPECT_EQ(namesOf(array), "small first second third late");

    EXPECT_EQ(array.indexOfFirstEqual(late), 1);
    EXPECT_EQ(array.countEqual(third), 4);
    EXPECT_EQ(array.countEqual(small), 1);
    EXPECT_TRUE(array.containsEqual(small));
    ASSERT_TRUE(array.removeFirstEqual(late)); // the first equal one, not the port itself
    EXPECT_EQ(namesOf(array), "small second third late");
    ASSERT_TRUE(array.removeFirstEqual(small));
    EXPECT_FALSE(array.removeFirstEqual(small));
    EXPECT_FALSE(array.containsEqual(small));
    EXPECT_EQ(array.indexOfFirstEqual(small), -1);

    const PPortSortedArray<PStdPortSorterComparer> copy(array);
    EXPECT_EQ(namesOf(copy), "second third late");

    // A long run of equals still finds its first entry by binary search.
    PPortSortedArray<PStdPortSorterComparer> many;
    for (int32_t i = 0; i < 25; ++i)
        ASSERT_TRUE(many.add(i % 5 == 0 ? static_cast<PPort*>(small) : static_cast<PPort*>(first)));
    EXPECT_EQ(many.indexOfFirstEqual(first), 5);
    EXPECT_EQ(many.countEqual(first), 20);
    EXPECT_EQ(many.capacity(), 30);
}

TEST(PortSorting, AnArrayWithoutGrowStepIsFull)
{
    Studio studio;
    PDevice* box = studio.device("Box");
    PPortSortedArray<PStdPortSorterComparer> fixed(0);
    EXPECT_FALSE(fixed.add(Studio::port(box, "p", true)));
    EXPECT_EQ(fixed.count(), 0);
}

}  // namespace portsort_test
