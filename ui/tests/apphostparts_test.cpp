#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "files/path/fnpath.h"
#include "foundation/component/fhostcontext.h"
#include "foundation/message/fmessage.h"
#include "foundation/message/fmessenger.h"
#include "foundation/startup/fapplicationidentity.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/folders.h"
#include "ui/app/uapplication.h"
#include "ui/draw/udrawportonscreen.h"
#include "ui/draw/uhostcontext.h"
#include "ui/window/udesktop.h"
#include "ui/window/udocwindow.h"
#include "ui/window/umdiclient.h"

namespace apphostparts_test {

namespace {

class OpeningApplication : public UApplication {
public:
    OpeningApplication(platform::Display& display, const Setup& setup) : UApplication(display, setup) {}
    bool openDocument(const std::string& path, int32_t) override
    {
        opened.push_back(path);
        return true;
    }
    int32_t notify(FMessage& message) override
    {
        if (message.hasName("ServiceAction"))
            actions.emplace_back(message.getStringArg("Command"));
        return UApplication::notify(message);
    }
    std::vector<std::string> opened;
    std::vector<std::string> actions;
};

class HostParts : public ::testing::Test {
protected:
    HostParts() : savedCompany(FApplicationIdentity::companyName()), savedProduct(FApplicationIdentity::productName())
    {
        setup.displayName = "HostParts";
    }
    ~HostParts() override
    {
        FApplicationIdentity::setCompanyName(savedCompany);
        FApplicationIdentity::setProductName(savedProduct);
    }
    Orvantide::IHostApplication* host()
    {
        void* answer = nullptr;
        if (FHostContext::get()->queryInterface(Orvantide::IHostApplication::iid, &answer) != Orvantide::kResultOk)
            return nullptr;
        return static_cast<Orvantide::IHostApplication*>(answer);
    }

    std::string savedCompany;
    std::string savedProduct;
    platform::ManualClock clock{0};
    platform::HeadlessDisplay display{clock, {{0, 0, 1280, 1024}}};
    UApplication::Setup setup;
};

} // namespace

TEST_F(HostParts, TheApplicationInstallsItsHostServicesForItsLifetime)
{
    {
        OpeningApplication application(display, setup);
        ASSERT_FALSE(application.isAborted());
        Orvantide::IHostApplication* services = host();
        ASSERT_NE(services, nullptr);
        EXPECT_STREQ(services->getApplicationName(), "HostParts");
        uint64_t frame = 0;
        EXPECT_EQ(services->getFrameWindow(&frame), Orvantide::kResultOk);
        EXPECT_EQ(frame, uint64_t{application.controller().getFrameWindow()});   // no X11 window headless
        const std::string folder = platform::programFolder();
        std::vector<char> buffer(folder.size() + 1, 'x');
        EXPECT_EQ(services->getApplicationFolder(buffer.data(), uint32_t(buffer.size())), Orvantide::kResultOk);
        EXPECT_EQ(std::string(buffer.data()), folder);
        EXPECT_EQ(services->getApplicationFolder(buffer.data(), uint32_t(folder.size())), Orvantide::kInvalidArgument);
        char translated[16];
        EXPECT_EQ(services->translate("Cancel", translated, sizeof translated), Orvantide::kResultOk);
        EXPECT_STREQ(translated, "Cancel");

        // Opening by text always posts; opening a path object on the UI thread opens at once.
        EXPECT_EQ(services->openDocument("/tmp/a.prj", nullptr), Orvantide::kResultOk);
        FMessenger::instance()->dispatchPosted();
        EXPECT_EQ(application.actions, (std::vector<std::string>{"OpenFile"}));
        void* second = nullptr;
        ASSERT_EQ(FHostContext::get()->queryInterface(Orvantide::IHostApplication2::iid, &second), Orvantide::kResultOk);
        FNPath path("/tmp/b.prj", FPath::kFile);
        EXPECT_EQ(static_cast<Orvantide::IHostApplication2*>(second)->openDocumentPath(&path, nullptr),
                  Orvantide::kResultOk);
        EXPECT_EQ(application.opened, (std::vector<std::string>{"/tmp/b.prj"}));
    }
    // Gone with the application: the built-in context answers no host application.
    EXPECT_EQ(host(), nullptr);
    EXPECT_EQ(UHostContext::instance().services(), nullptr);
}

TEST_F(HostParts, TheFrameAndItsDocumentWindowsCarryTheProgramIcon)
{
    OpeningApplication application(display, setup);
    UController& controller = application.controller();
    const platform::Surface* icon = display.windowIcon(controller.getFrameWindow());
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->width(), 32);
    EXPECT_EQ(icon->height(), 32);
    UMdiClient* mdi = controller.desktop().mdiClient();
    ASSERT_NE(mdi, nullptr);
    ASSERT_EQ(mdi->layer().icon().width(), 32);

    // The icon shows in a document window's system-menu box: the plain box has one colour there.
    UDocWindow document({20, 20, 200, 100}, UWindow::kStyleSizeStored, "Doc");
    ASSERT_TRUE(document.open());
    document.setUpdateSuspended(false);
    controller.paintFrame();
    const platform::Surface* shown = display.screenImage(controller.getFrameWindow());
    ASSERT_NE(shown, nullptr);
    const platform::Rect frame = mdi->layer().frameRect(document.mdiWindow());
    const platform::Rect area = mdi->area();
    const platform::Rect box{area.x + frame.x + platform::MdiLayer::kBorder, area.y + frame.y + platform::MdiLayer::kBorder,
                             platform::MdiLayer::kButton, platform::MdiLayer::kButton};
    std::vector<platform::Color> colours;
    for (int32_t y = box.y; y < box.bottom(); ++y)
        for (int32_t x = box.x; x < box.right(); ++x)
            if (std::find(colours.begin(), colours.end(), shown->pixel(x, y)) == colours.end())
                colours.push_back(shown->pixel(x, y));
    EXPECT_GT(colours.size(), 3u);
}

TEST_F(HostParts, TheScreenPortDrawsIntoTheWindowsAndShowsThem)
{
    OpeningApplication application(display, setup);
    UController& controller = application.controller();
    controller.paintFrame();
    const platform::WindowId frame = controller.getFrameWindow();
    const platform::Rect rect = display.windowRect(frame);
    const platform::Surface before = *display.backBuffer(frame);
    const int32_t presents = display.presentCount(frame);
    {
        UDrawPortOnScreen port({rect.x + 10, rect.y + 10, 50, 40});
        port.invertRect({0, 0, 10000, 10000});
    }
    EXPECT_GT(display.presentCount(frame), presents);
    const platform::Surface& inverted = *display.backBuffer(frame);
    EXPECT_EQ(inverted.pixel(20, 20) & 0xFFFFFFu, ~before.pixel(20, 20) & 0xFFFFFFu);
    EXPECT_EQ(inverted.pixel(5, 5), before.pixel(5, 5));
    {
        UDrawPortOnScreen port({rect.x + 10, rect.y + 10, 50, 40});
        port.invertRect({0, 0, 10000, 10000});
    }
    const platform::Surface& restored = *display.backBuffer(frame);
    for (int32_t y = 0; y < restored.height(); ++y)
        ASSERT_EQ(std::memcmp(restored.row(y), before.row(y), size_t(restored.width()) * 4), 0) << "row " << y;
}

} // namespace apphostparts_test
