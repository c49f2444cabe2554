// Editor-window requests of the studio-manager host, served through the installed editor panels,
// and the window-state record the host keeps for a closed editor.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "foundation/archive/fattributes.h"
#include "studio/hardware/clientiunknown.h"
#include "studio/hardware/pqlteditorpanels.h"

namespace hardware_panels_test {
namespace {

// A property page as the host hands it over: only its identity matters here.
class FakePage : public CmObject {};

// Editor windows kept as one stored "Left" per open page.
class FakePanels : public IQLTEditorPanels {
public:
    bool open(Orvantide::FUnknown* page, const uint8_t* state, uint32_t size) override
    {
        int32_t left = 200;
        if (Orvantide::IPtr<FAttributes> restored = PQLTEditorPanels::readState(state, size))
            (void)restored->getInt32("Left", left);
        openPanels[page] = left;
        return true;
    }
    bool activate(Orvantide::FUnknown* page) override { return openPanels.count(page) != 0; }
    bool close(Orvantide::FUnknown* page) override
    {
        auto found = openPanels.find(page);
        if (found == openPanels.end())
            return false;
        auto attributes = Orvantide::IPtr<FAttributes>::adopt(new FAttributes);
        attributes->setInt64("Left", found->second);
        PQLTEditorPanels::remember(page, attributes.get());
        openPanels.erase(found);
        return true;
    }
    bool updateTitle(Orvantide::FUnknown* page) override { return openPanels.count(page) != 0; }
    bool storeState(Orvantide::FUnknown* page, FAttributes& attributes) override
    {
        auto found = openPanels.find(page);
        if (found == openPanels.end())
            return false;
        attributes.setInt64("Left", found->second);
        return true;
    }
    std::map<Orvantide::FUnknown*, int32_t> openPanels;
};

struct PanelsFixture {
    PanelsFixture()
    {
        client = Orvantide::IPtr<ClientIUnknown>::adopt(new ClientIUnknown);
        previous = PQLTEditorPanels::install(&panels);
        PQLTEditorPanels::forgetAll();
    }
    ~PanelsFixture()
    {
        PQLTEditorPanels::install(previous);
        PQLTEditorPanels::forgetAll();
    }
    Orvantide::IHM2CompClient& requests() { return client->getCompClient(); }
    // The state record of code 4, freed after reading.
    std::vector<uint8_t> stateOf(Orvantide::FUnknown* page)
    {
        Orvantide::HM2RequestData data;
        EXPECT_EQ(requests().request(page, 4, &data), Orvantide::kResultOk);
        auto* bytes = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(data.bytes));
        std::vector<uint8_t> copy(bytes, bytes + data.size);
        Orvantide::mpFreeBlock(bytes);
        return copy;
    }
    FakePanels panels;
    IQLTEditorPanels* previous = nullptr;
    Orvantide::IPtr<ClientIUnknown> client;
    FakePage page;
};

int32_t leftOf(const std::vector<uint8_t>& record)
{
    Orvantide::IPtr<FAttributes> attributes = PQLTEditorPanels::readState(record.data(), static_cast<uint32_t>(record.size()));
    int32_t left = -1;
    if (attributes)
        (void)attributes->getInt32("Left", left);
    return left;
}

} // namespace

TEST(HardwarePanelRequests, CodesReachThePanelsAndAnswerAsTheyDid)
{
    PanelsFixture f;
    EXPECT_EQ(f.requests().request(nullptr, 0, nullptr), Orvantide::kNotImplemented);
    EXPECT_EQ(f.requests().request(&f.page, 1, nullptr), Orvantide::kNotImplemented) << "no panel open";
    EXPECT_EQ(f.requests().request(&f.page, 5, nullptr), Orvantide::kResultFalse);
    EXPECT_TRUE(f.panels.openPanels.empty()) << "a modeless request never opens a window";
    EXPECT_EQ(f.requests().request(&f.page, 0, nullptr), Orvantide::kResultOk);
    for (int32_t code : {1, 3})
        EXPECT_EQ(f.requests().request(&f.page, code, nullptr), Orvantide::kResultOk) << code;
    EXPECT_EQ(f.requests().request(&f.page, 4, nullptr), Orvantide::kNotImplemented) << "no data to fill";
    EXPECT_EQ(f.requests().request(&f.page, 6, nullptr), Orvantide::kNotImplemented);
    EXPECT_EQ(f.requests().request(&f.page, 2, nullptr), Orvantide::kResultOk);
    EXPECT_EQ(f.requests().request(&f.page, 2, nullptr), Orvantide::kNotImplemented) << "closed already";

    PQLTEditorPanels::install(nullptr);
    EXPECT_EQ(f.requests().request(&f.page, 0, nullptr), Orvantide::kResultFalse) << "no window system";
}

TEST(HardwarePanelRequests, AClosedEditorsGeometryComesBackOnlyThroughItsRecord)
{
    PanelsFixture f;
    Orvantide::HM2RequestData none;
    ASSERT_EQ(f.requests().request(&f.page, 0, &none), Orvantide::kResultOk);
    f.panels.openPanels[&f.page] = 640; // the user moved the window
    EXPECT_EQ(leftOf(f.stateOf(&f.page)), 640) << "an open panel answers its own state";
    ASSERT_TRUE(f.panels.close(&f.page));
    EXPECT_TRUE(PQLTEditorPanels::hasState(&f.page));
    const std::vector<uint8_t> record = f.stateOf(&f.page);
    EXPECT_EQ(leftOf(record), 640);
    EXPECT_FALSE(PQLTEditorPanels::hasState(&f.page)) << "asked for once, then forgotten";
    EXPECT_EQ(leftOf(f.stateOf(&f.page)), -1) << "nothing remembered: an empty state";

    // Reopened without the record: the default place; with it: where it was.
    ASSERT_EQ(f.requests().request(&f.page, 0, nullptr), Orvantide::kResultOk);
    EXPECT_EQ(f.panels.openPanels[&f.page], 200);
    ASSERT_TRUE(f.panels.close(&f.page));
    Orvantide::HM2RequestData data;
    data.size = static_cast<uint32_t>(record.size());
    data.bytes = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(record.data()));
    ASSERT_EQ(f.requests().request(&f.page, 0, &data), Orvantide::kResultOk);
    EXPECT_EQ(f.panels.openPanels[&f.page], 640);
}

TEST(HardwareWindowState, RecordsCutShortOrOfAnotherVersionGiveNoState)
{
    auto attributes = Orvantide::IPtr<FAttributes>::adopt(new FAttributes);
    attributes->setInt64("Left", 12);
    std::vector<uint8_t> record;
    ASSERT_TRUE(PQLTEditorPanels::writeState(*attributes, record));
    ASSERT_GT(record.size(), 8u);
    EXPECT_EQ((std::vector<uint8_t>(record.begin(), record.begin() + 4)), (std::vector<uint8_t>{0, 0, 0, 0}));
    EXPECT_EQ(leftOf(record), 12);
    for (size_t cut : {size_t(0), size_t(3), size_t(4), record.size() / 2, record.size() - 1}) {
        std::vector<uint8_t> shorter(record.begin(), record.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_FALSE(PQLTEditorPanels::readState(shorter.data(), static_cast<uint32_t>(shorter.size()))) << cut;
    }
    std::vector<uint8_t> otherVersion = record;
    otherVersion[0] = 1;
    EXPECT_FALSE(PQLTEditorPanels::readState(otherVersion.data(), static_cast<uint32_t>(otherVersion.size())));
    EXPECT_FALSE(PQLTEditorPanels::readState(nullptr, 100));
}

TEST(HardwareWindowState, TheFirstRememberedStateOfAPageStays)
{
    PQLTEditorPanels::forgetAll();
    FakePage page;
    auto first = Orvantide::IPtr<FAttributes>::adopt(new FAttributes);
    auto second = Orvantide::IPtr<FAttributes>::adopt(new FAttributes);
    EXPECT_TRUE(PQLTEditorPanels::remember(&page, first.get()));
    EXPECT_FALSE(PQLTEditorPanels::remember(&page, second.get()));
    EXPECT_EQ(first->getRefCount(), 2);
    PQLTEditorPanels::forgetAll();
    EXPECT_EQ(first->getRefCount(), 1);
}

} // namespace hardware_panels_test
