#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "foundation/startup/fapplicationidentity.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/folders.h"
#include "platform/process.h"
#include "ui/app/uapplication.h"

namespace handover_test {

namespace {

constexpr const char* kPathVariable = "WS_HANDOVER_DOCUMENT";

class OpeningApplication : public UApplication {
public:
    OpeningApplication(platform::Display& display, const Setup& setup) : UApplication(display, setup) {}
    bool openDocument(const std::string& path, int32_t) override
    {
        opened.push_back(path);
        return true;
    }
    std::vector<std::string> opened;
};

UApplication::Setup setupWith(std::vector<std::string> arguments)
{
    UApplication::Setup setup;
    setup.displayName = "HandOverTest";
    setup.singleInstance = true;
    setup.arguments = std::move(arguments);
    return setup;
}

} // namespace

// Not a test: the second start that the test below runs.
TEST(HandOverChild, DISABLED_Run)
{
    const char* document = std::getenv(kPathVariable);
    ASSERT_TRUE(document);
    platform::ManualClock clock{0};
    platform::HeadlessDisplay display(clock);
    OpeningApplication second(display, setupWith({document}));
    const bool handedOver = second.controller().abortReason() == "handed over to the running instance";
    // A text over the system's path limit is refused with a reason, never cut.
    const bool tooLong = std::string(document).size() > 4096;
    std::_Exit(second.isAborted() && second.opened.empty() && handedOver != tooLong ? 0 : 1);
}

TEST(HandOver, SecondProcessPassesItsDocumentUnchanged)
{
    const std::string savedCompany = FApplicationIdentity::companyName();
    const std::string savedProduct = FApplicationIdentity::productName();
    char pattern[] = "/tmp/ws-handover-XXXXXX";
    ASSERT_TRUE(::mkdtemp(pattern));
    const std::string folder = pattern;
    const std::string document = folder + "/My Song \xC3\xA4.prj";
    std::ofstream(document) << "song";
    const char* oldRuntime = std::getenv("XDG_RUNTIME_DIR");
    const std::optional<std::string> savedRuntime = oldRuntime ? std::optional<std::string>(oldRuntime) : std::nullopt;
    ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    {
        platform::ManualClock clock{0};
        platform::HeadlessDisplay display(clock);
        OpeningApplication first(display, setupWith({}));
        ASSERT_FALSE(first.isAborted()) << first.controller().abortReason();

        auto secondStart = [&](const std::string& text) {
            ::setenv(kPathVariable, text.c_str(), 1);
            platform::Process child;
            const bool started = child.start(platform::programPath(),
                                             {"--gtest_filter=HandOverChild.DISABLED_Run", "--gtest_also_run_disabled_tests"});
            ::unsetenv(kPathVariable);
            EXPECT_TRUE(started);
            // The UI thread never waits on the peer: it runs its loop until the text arrives.
            for (int i = 0; i < 500 && started && child.isRunning(); ++i)
                (void)first.controller().processMessage(10);
            for (int i = 0; i < 10; ++i)
                (void)first.controller().processMessage(10);
            int32_t code = -1;
            return started && child.wait(code) ? code : -1;
        };
        EXPECT_EQ(secondStart("/" + std::string(5000, 'x')), 0) << "refused with a reason";
        EXPECT_TRUE(first.opened.empty());
        EXPECT_EQ(secondStart(document), 0) << "the second start ends after handing over";
        EXPECT_EQ(first.opened, (std::vector<std::string>{document}));
    }
    if (savedRuntime)
        ::setenv("XDG_RUNTIME_DIR", savedRuntime->c_str(), 1);
    else
        ::unsetenv("XDG_RUNTIME_DIR");
    FApplicationIdentity::setCompanyName(savedCompany);
    FApplicationIdentity::setProductName(savedProduct);
    std::filesystem::remove_all(folder);
}

} // namespace handover_test
