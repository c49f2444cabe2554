// Drag and drop: our own drag loop over scripted input (targets, copy or move, axis constraint,
// Escape, a target that goes mid-drag, auto-scroll, feedback), drops from other programs (file
// names outside the code page, text, many files), the desktop outside every window, and the
// display's drop events.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "files/filter/uconverter.h"
#include "files/path/fnpath.h"
#include "foundation/object/cmstring.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "ui/view/uview.h"
#include "ui/window/udesktopdrop.h"
#include "ui/window/udragpack.h"

namespace dragdrop_test {

using Orvantide::Point;

// The window system as a script: each tracking step moves to the next step of the script; windows
// are root views placed at screen origins.
class ScriptHost : public UDragHost {
public:
    struct Step {
        Step(Point at_ = {}, uint32_t buttons_ = 1, uint32_t modifiers_ = 0, bool escape_ = false,
             std::function<void()> action_ = {})
            : at(at_), buttons(buttons_), modifiers(modifiers_), escape(escape_), action(std::move(action_))
        {
        }
        Point at;
        uint32_t buttons;
        uint32_t modifiers;
        bool escape;
        std::function<void()> action;   // runs as the step begins
    };
    struct Window {
        UView* root;
        Point origin;
    };

    ScriptHost() { UDragHost::install(this); }
    ~ScriptHost() override { UDragHost::install(nullptr); }

    Point mousePosition() const override { return step().at; }
    uint32_t mouseButtons() const override { return step().buttons; }
    uint32_t modifiers() const override { return step().modifiers; }
    bool escapePressed() override { return step().escape; }
    bool trackingStep() override
    {
        if (m_index + 1 >= steps.size())
            return false;
        ++m_index;
        if (steps[m_index].action)
            steps[m_index].action();
        return true;
    }
    UView* windowAt(const Point& screen) override
    {
        for (const Window& w : windows) {
            const URect r(w.origin.x, w.origin.y, w.origin.x + w.root->getWidth(), w.origin.y + w.root->getHeight());
            if (r.pointInside(screen))
                return w.root;
        }
        return nullptr;
    }
    Point windowOrigin(UView* window) override
    {
        for (const Window& w : windows)
            if (w.root == window)
                return w.origin;
        return {};
    }
    void activateWindow(UView* window) override { activated.push_back(window); }
    void setDragCursor(int32_t cursor) override { cursors.push_back(cursor); }
    void invertFeedbackFrame(const platform::Rect& screen) override { frames.push_back(screen); }
    platform::Rect drawFeedbackText(const std::vector<std::string>& lines, const Point& screen) override
    {
        texts.push_back({screen, lines.size()});
        return {screen.x, screen.y - 10, 40, 10};
    }
    void eraseFeedbackArea(const platform::Rect& screen) override { erased.push_back(screen); }
    void warn(const char* message) override { warnings.emplace_back(message); }

    void run(std::vector<Step> script)
    {
        steps = std::move(script);
        m_index = 0;
    }

    std::vector<Step> steps{Step{}};
    std::vector<Window> windows;
    std::vector<UView*> activated;
    std::vector<int32_t> cursors;
    std::vector<platform::Rect> frames;
    std::vector<std::pair<Point, size_t>> texts;
    std::vector<platform::Rect> erased;
    std::vector<std::string> warnings;

private:
    const Step& step() const { return steps[std::min(m_index, steps.size() - 1)]; }
    size_t m_index = 0;
};

// A view that records what the drag asks of it.
class Target : public UView {
public:
    Target(const platform::Rect& frame, int32_t answer, bool enters = true) : UView(frame), m_answer(answer), m_enters(enters) {}
    bool dragEnter(const Point& point, UDragPack*) override
    {
        log.push_back("enter");
        enterPoints.push_back(point);
        return m_enters;
    }
    bool dragOver(const Point& point, UDragPack* pack) override
    {
        overPoints.push_back(point);
        copyModes.push_back(pack->isCopyMode());
        return accepts;
    }
    void dragLeave(const Point&, UDragPack*) override { log.push_back("leave"); }
    int32_t drop(const Point& point, UDragPack* pack) override
    {
        log.push_back("drop");
        dropPoint = point;
        dropped.clear();
        for (int32_t i = 0; i < pack->count(); ++i)
            dropped.push_back(Orvantide::IPtr<CmObject>::share(pack->getAt(i, nullptr)));
        external = pack->isExternal();
        copyAtDrop = pack->isCopyMode();
        return m_answer;
    }
    bool accepts = true;
    std::vector<std::string> log;
    std::vector<Point> enterPoints;
    std::vector<Point> overPoints;
    std::vector<bool> copyModes;
    Point dropPoint{-1, -1};
    std::vector<Orvantide::IPtr<CmObject>> dropped;
    bool external = false;
    bool copyAtDrop = false;

private:
    int32_t m_answer;
    bool m_enters;
};

// One window at screen (100, 50), 400 x 300, with a target at (10, 20, 200, 100) inside.
class DragDrop : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_root = Orvantide::IPtr<UView>::adopt(new UView(platform::Rect{0, 0, 400, 300}));
        target = new Target({10, 20, 200, 100}, UDragPack::kMoved);
        m_root->addView(target);
        host.windows.push_back({m_root.get(), {100, 50}});
    }
    // The screen point of a point of the target.
    static Point onTarget(int32_t x, int32_t y) { return {110 + x, 70 + y}; }

    ScriptHost host;
    Target* target = nullptr;
    Orvantide::IPtr<UView> m_root;
};

TEST_F(DragDrop, ReleasingTheButtonsDropsOnTheAcceptingViewAtItsPoint)
{
    host.run({{onTarget(5, 5)}, {onTarget(30, 40)}, {onTarget(30, 40), 0}});
    auto item = Orvantide::IPtr<CmString>::adopt(new CmString("dragged"));
    UDragPack pack(item.get(), nullptr, 0);
    EXPECT_EQ(UDragPack::current(), &pack);
    EXPECT_EQ(pack.doDragDrop(), UDragPack::kMoved);
    EXPECT_EQ(target->log, (std::vector<std::string>{"enter", "drop", "leave"}));
    EXPECT_EQ(target->dropPoint, (Point{30, 40}));
    ASSERT_EQ(target->dropped.size(), 1u);
    EXPECT_EQ(target->dropped[0].get(), item.get());
    EXPECT_EQ(host.activated, (std::vector<UView*>{m_root.get()}));
    EXPECT_EQ(host.cursors.back(), UDragHost::kNone);
    EXPECT_EQ(pack.getTargetView(), nullptr);
}

TEST_F(DragDrop, RefusalsReportNoEffect)
{
    struct Case { const char* name; bool accepts; int32_t answer; uint32_t releaseButtons; bool escape; int32_t result; bool dropCalled; };
    const Case cases[] = {
        {"dragOver refuses", false, UDragPack::kMoved, 0, false, UDragPack::kRefused, false},
        {"drop answers 0", true, UDragPack::kRefused, 0, false, UDragPack::kRefused, true},
        {"out-of-range answer", true, 7, 0, false, UDragPack::kRefused, true},
        {"Escape cancels", true, UDragPack::kMoved, 1, true, UDragPack::kRefused, false},
        {"middle button alone drops", true, UDragPack::kCopied, 2, false, UDragPack::kCopied, true},
    };
    for (const auto& c : cases) {
        auto root = Orvantide::IPtr<UView>::adopt(new UView(platform::Rect{0, 0, 400, 300}));
        auto* view = new Target({10, 20, 200, 100}, c.answer);
        view->accepts = c.accepts;
        root->addView(view);
        host.windows = {{root.get(), {100, 50}}};
        host.cursors.clear();
        host.run({{onTarget(5, 5)}, {onTarget(6, 6), c.releaseButtons, 0, c.escape}});
        UDragPack pack(nullptr, nullptr, 0);
        EXPECT_EQ(pack.doDragDrop(), c.result) << c.name;
        EXPECT_EQ(std::count(view->log.begin(), view->log.end(), "drop"), c.dropCalled ? 1 : 0) << c.name;
        EXPECT_EQ(view->log.back(), "leave") << c.name;
        if (!c.accepts) {
            EXPECT_EQ(host.cursors.front(), UDragHost::kNoDrop) << c.name;
        }
    }
}

TEST_F(DragDrop, CopyOrMoveFollowsTheModifiersOnlyWhenTheSourceAsks)
{
    class Group : public IModifierCallback {
    public:
        bool isCopy(uint32_t modifiers) override { return modifiers == 4; }   // "Copy" set to Ctrl
        bool isConstrain(uint32_t) override { return false; }
    };
    struct Case { uint32_t flags; bool callback; uint32_t modifiers; bool copy; };
    const Case cases[] = {
        {0, false, 2, false},                           // without flag 8 always move
        {UDragPack::kCopyByModifiers, false, 2, true},  // Alt by default
        {UDragPack::kCopyByModifiers, false, 4, false},
        {UDragPack::kCopyByModifiers, true, 4, true},   // the group's word decides
        {UDragPack::kCopyByModifiers, true, 2, false},
    };
    for (const auto& c : cases) {
        host.cursors.clear();
        target->copyModes.clear();
        host.run({{onTarget(5, 5), 1, c.modifiers}, {onTarget(6, 6), 1, c.modifiers}, {onTarget(6, 6), 0, c.modifiers}});
        UDragPack pack(nullptr, nullptr, c.flags);
        if (c.callback)
            pack.setModifierCallback(std::make_unique<Group>());
        (void)pack.doDragDrop();
        EXPECT_EQ(host.cursors.front(), c.copy ? UDragHost::kCopy : UDragHost::kMove) << c.flags << " " << c.modifiers;
        EXPECT_EQ(target->copyAtDrop, c.copy);
    }
}

TEST_F(DragDrop, DragsFromOutsideAlwaysCopy)
{
    host.run({{onTarget(50, 50), 0, 2}});
    const std::vector<std::string> files{"/tmp/one.wav"};
    EXPECT_EQ(UDragPack::dropSystemData(files, nullptr, onTarget(50, 50)), UDragPack::kMoved);
    EXPECT_TRUE(target->external);
    EXPECT_TRUE(target->copyAtDrop) << "Alt or not";
}

TEST_F(DragDrop, TheAxisConstraintPinsTheDragWithinTheSourceView)
{
    struct Case { const char* name; uint32_t flags; uint32_t modifiers; std::vector<Point> moves; std::vector<Point> seen; };
    const Case cases[] = {
        // flag 0x100: the dominant direction is decided anew at every move
        {"dominant", UDragPack::kAllowConstrain | UDragPack::kConstrainDominant, 0, {{60, 52}, {62, 80}, {90, 81}}, {{60, 50}, {50, 80}, {90, 50}}},
        // flag 1 with the constrain modifier (Ctrl): the first axis stays
        {"modifier", UDragPack::kAllowConstrain, 4, {{60, 52}, {62, 80}}, {{60, 50}, {62, 50}}},
        {"no modifier", UDragPack::kAllowConstrain, 0, {{60, 52}, {62, 80}}, {{60, 52}, {62, 80}}},
        {"not allowed", 0, 4, {{60, 52}}, {{60, 52}}},
    };
    for (const auto& c : cases) {
        target->overPoints.clear();
        std::vector<ScriptHost::Step> script{{onTarget(50, 50), 1, c.modifiers}};
        for (const Point& p : c.moves)
            script.push_back({onTarget(p.x, p.y), 1, c.modifiers});
        script.push_back({onTarget(c.moves.back().x, c.moves.back().y), 0, c.modifiers});
        host.run(script);
        UDragPack pack(nullptr, target, c.flags);
        EXPECT_EQ(pack.getStartPoint(), (Point{50, 50})) << c.name;
        (void)pack.doDragDrop();
        ASSERT_GE(target->overPoints.size(), c.seen.size() + 1) << c.name;
        // The first report is at the start; then one per move.
        for (size_t i = 0; i < c.seen.size(); ++i)
            EXPECT_EQ(target->overPoints[i + 1], c.seen[i]) << c.name << " move " << i;
        EXPECT_EQ(target->dropPoint, c.seen.back()) << c.name;
    }
}

TEST_F(DragDrop, ATargetDestroyedMidDragIsForgotten)
{
    host.run({{onTarget(5, 5)},
              {onTarget(6, 6), 1, 0, false, [&] {
                   auto* going = target;
                   target = nullptr;
                   (void)m_root->removeView(going);   // hands back the last reference
                   going->releaseReference();
               }},
              {onTarget(7, 7)},
              {onTarget(7, 7), 0}});
    UDragPack pack(nullptr, nullptr, 0);
    EXPECT_EQ(pack.doDragDrop(), UDragPack::kRefused);
    EXPECT_EQ(pack.getTargetView(), nullptr);
}

TEST_F(DragDrop, TheWindowBelowTakesOverAndDisabledViewsAreSkipped)
{
    auto* front = new Target({20, 30, 50, 40}, UDragPack::kCopied);
    target->addView(front);
    host.run({{onTarget(25, 35)}, {onTarget(25, 35), 0}});
    target->setEnabled(false);
    UDragPack pack(nullptr, nullptr, 0);
    EXPECT_EQ(pack.doDragDrop(), UDragPack::kRefused) << "a disabled view's subviews are skipped with it";

    target->setEnabled(true);
    target->accepts = true;
    host.run({{onTarget(25, 35)}, {{5, 5}}, {onTarget(25, 35)}, {onTarget(25, 35), 0}});
    UDragPack second(nullptr, nullptr, 0);
    EXPECT_EQ(second.doDragDrop(), UDragPack::kMoved) << "a view that accepts is found before its subviews";
    EXPECT_EQ(std::count(target->log.begin(), target->log.end(), "enter"), 2) << "entered again after leaving the window";
    EXPECT_TRUE(front->log.empty());
}

// Scrolls while the pointer is within the bottom ten pixels of the target; counts its calls.
struct EdgeScroller : UDragScroller {
    bool compute(UView*, const Point& screen) override { return screen.y >= 70 + 90; }
    void apply() override { ++applied; }
    void reset() override { ++resets; }
    static inline int applied = 0;
    static inline int resets = 0;
};

TEST_F(DragDrop, AutoScrollRunsWhileThePointerRestsNearAnEdge)
{
    using Scroller = EdgeScroller;
    UDragScroller::setMaker([](int32_t margin) -> std::unique_ptr<UDragScroller> {
        EXPECT_EQ(margin, 20);
        return std::make_unique<Scroller>();
    });
    struct Case { Point at; int applied; };
    const Case cases[] = {
        {onTarget(5, 95), 3},   // near the edge: one scroll per resting step while the button is held
        {onTarget(5, 50), 0},   // away from it
    };
    for (const auto& c : cases) {
        Scroller::applied = Scroller::resets = 0;
        target->overPoints.clear();
        host.run({{c.at}, {c.at}, {c.at}, {c.at}, {c.at, 0}});
        {
            UDragPack pack(nullptr, nullptr, 0);
            ASSERT_NE(pack.scroller(), nullptr);
            (void)pack.doDragDrop();
        }
        EXPECT_EQ(Scroller::applied, c.applied);
        EXPECT_EQ(target->overPoints.size(), 1u + static_cast<size_t>(c.applied)) << "asked again after each scroll";
        EXPECT_EQ(Scroller::resets, 1) << "reset as the drag ends";
    }
    UDragScroller::setMaker(nullptr);
}

TEST_F(DragDrop, FeedbackIsShownMovedAndRemoved)
{
    // The target gives text feedback as the drag enters and, when asked, takes it away at x = 9.
    struct FeedbackTarget : Target {
        using Target::Target;
        bool dragEnter(const Point& p, UDragPack* pack) override
        {
            pack->setFeedback(std::make_unique<UDragTextFeedback>("two\nlines"));
            return Target::dragEnter(p, pack);
        }
        bool dragOver(const Point& p, UDragPack* pack) override
        {
            if (dropFeedbackAt9 && p.x == 9)
                pack->setFeedback(nullptr);
            return Target::dragOver(p, pack);
        }
        bool dropFeedbackAt9 = false;
    };
    auto* view = new FeedbackTarget({220, 20, 100, 100}, UDragPack::kCopied);
    m_root->addView(view);
    auto at = [](int32_t x, int32_t y) { return Point{100 + 220 + x, 50 + 20 + y}; };

    host.run({{at(5, 5)}, {at(9, 9)}, {at(9, 9), 0}});
    {
        UDragPack pack(nullptr, nullptr, 0);
        EXPECT_EQ(pack.doDragDrop(), UDragPack::kCopied);
    }
    ASSERT_EQ(host.texts.size(), 2u) << "shown, then moved";
    EXPECT_EQ(host.texts[0].second, 2u) << "split at the line feed";
    EXPECT_EQ(host.texts[1].first, at(9, 9));
    EXPECT_EQ(host.erased.size(), 2u) << "erased before the move and at the drop";
    EXPECT_TRUE(host.frames.empty());

    // Taken away while shown: the default frame takes its place, follows the mouse and goes.
    view->dropFeedbackAt9 = true;
    host.run({{at(5, 5)}, {at(9, 9)}, {at(12, 12)}, {at(12, 12), 0}});
    {
        UDragPack pack(nullptr, nullptr, 0);
        pack.setDragImageRect({0, 0, 16, 8});
        (void)pack.doDragDrop();
    }
    // Drawn, moved twice (removed where it was, drawn anew), removed at the drop.
    ASSERT_EQ(host.frames.size(), 6u);
    EXPECT_EQ(host.frames[0].width, 16);
    EXPECT_EQ(host.frames[0].height, 8);
    EXPECT_EQ(host.frames[1], host.frames[0]);
    EXPECT_EQ(host.frames[3], host.frames[2]);
    EXPECT_EQ(host.frames[5], host.frames[4]);
    EXPECT_NE(host.frames[2], host.frames[0]);
}

TEST_F(DragDrop, DroppedFileNamesOutsideTheCodePageAreRefusedByName)
{
    const std::vector<std::string> files{
        "/tmp/song.mid",
        "/tmp/caf\xC3\xA9.wav",          // é: in the code page
        "/tmp/\xE4\xB8\xAD.wav",         // a character the code page lacks
        "/tmp/line\nfeed.txt",          // a legal name with a line feed
        "/tmp/bad\xFF.wav",              // not UTF-8
    };
    host.run({{onTarget(20, 20), 0}});
    EXPECT_EQ(UDragPack::dropSystemData(files, nullptr, onTarget(20, 20)), UDragPack::kMoved);
    ASSERT_EQ(target->dropped.size(), 3u);
    const char* kept[] = {"/tmp/song.mid", "/tmp/caf\xC3\xA9.wav", "/tmp/line\nfeed.txt"};
    for (size_t i = 0; i < 3; ++i) {
        ASSERT_TRUE(target->dropped[i]->isA("FNPath"));
        EXPECT_EQ(static_cast<FNPath*>(target->dropped[i].get())->getSystemText(), kept[i]) << "the file system's own bytes";
    }
    ASSERT_EQ(host.warnings.size(), 1u);
    EXPECT_NE(host.warnings[0].find("/tmp/<U+4E2D>.wav"), std::string::npos) << host.warnings[0];
    EXPECT_NE(host.warnings[0].find("/tmp/bad<0xFF>.wav"), std::string::npos) << host.warnings[0];
    EXPECT_EQ(host.warnings[0].find("song"), std::string::npos);
}

TEST_F(DragDrop, ManyFilesAndLongTextsArriveWhole)
{
    std::vector<std::string> files;
    for (int i = 0; i < 10000; ++i)
        files.push_back("/tmp/f" + std::to_string(i) + ".wav");
    host.run({{onTarget(20, 20), 0}});
    EXPECT_EQ(UDragPack::dropSystemData(files, nullptr, onTarget(20, 20)), UDragPack::kMoved);
    EXPECT_EQ(target->dropped.size(), 10000u);

    std::vector<std::string> foreign(10000, "/tmp/\xE4\xB8\xAD");
    EXPECT_EQ(UDragPack::dropSystemData(foreign, nullptr, onTarget(20, 20)), UDragPack::kRefused);
    ASSERT_EQ(host.warnings.size(), 1u);
    EXPECT_NE(host.warnings[0].find("and 9980 more"), std::string::npos);
    EXPECT_LT(host.warnings[0].size(), 2000u) << "the message stays readable";

    UConverter converter;
    std::string text(10 * 1024 * 1024, 'x');
    text[5] = '\n';
    text += "\xC3\xA9";   // é arrives as the code page's byte
    target->dropped.clear();
    EXPECT_EQ(UDragPack::dropSystemData({}, &text, onTarget(20, 20)), UDragPack::kMoved);
    ASSERT_EQ(target->dropped.size(), 1u);
    ASSERT_TRUE(target->dropped[0]->isA("CmString"));
    const auto* string = static_cast<CmString*>(target->dropped[0].get());
    EXPECT_EQ(string->length(), 10 * 1024 * 1024 + 1);
    EXPECT_EQ(static_cast<unsigned char>(string->getText()[10 * 1024 * 1024]), 0xE9);
}

TEST_F(DragDrop, TheDesktopOpensFilesDroppedOutsideEveryWindow)
{
    class Opener : public IDesktopFileOpener {
    public:
        bool canOpen(const FPath& path) override { return FNPath::systemTextOf(path).ends_with(".mid"); }
        bool open(const FPath& path) override
        {
            opened.push_back(FNPath::systemTextOf(path));
            return canOpen(path);
        }
        void bringFrameToFront() override { ++raised; }
        std::vector<std::string> opened;
        int raised = 0;
    };
    Opener opener;
    UDesktopDropTarget::setOpener(&opener);
    const Point outside{5, 5};
    struct Case { std::vector<std::string> files; int32_t result; size_t opened; };
    const Case cases[] = {
        {{"/tmp/a.mid", "/tmp/b.txt"}, UDragPack::kCopied, 2},
        {{"/tmp/b.txt"}, UDragPack::kRefused, 0},   // dragOver refuses: nothing opens
    };
    for (const auto& c : cases) {
        opener.opened.clear();
        EXPECT_EQ(UDragPack::dropSystemData(c.files, nullptr, outside), c.result);
        EXPECT_EQ(opener.opened.size(), c.opened);
    }
    EXPECT_EQ(opener.raised, 1);
    UDesktopDropTarget::setOpener(nullptr);
    EXPECT_EQ(UDragPack::dropSystemData({"/tmp/a.mid"}, nullptr, outside), UDragPack::kRefused);
}

TEST_F(DragDrop, ThePackOffersTextAndFileListsInside)
{
    UConverter converter;
    UDragPack empty(nullptr, nullptr, 0);
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(empty.availableFormats().empty());
    EXPECT_FALSE(empty.getData(UDragPack::kFormatFileList, bytes));
    auto path = Orvantide::IPtr<FNPath>::adopt(new FNPath("/tmp/a b.wav", FPath::kFile));
    auto text = Orvantide::IPtr<CmString>::adopt(new CmString("x"));
    UDragPack pack(path.get(), nullptr, 0);
    ASSERT_TRUE(pack.add(text.get()));
    EXPECT_EQ(pack.availableFormats(), (std::vector<int32_t>{UDragPack::kFormatText, UDragPack::kFormatFileList}));

    ASSERT_TRUE(pack.getData(UDragPack::kFormatFileList, bytes));
    std::vector<uint8_t> expected{20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (char c : std::string("/tmp/a b.wav"))
        expected.push_back(static_cast<uint8_t>(c));
    expected.push_back(0);
    expected.push_back(0);
    EXPECT_EQ(bytes, expected) << "exactly one file";
    ASSERT_TRUE(pack.getData(UDragPack::kFormatText, bytes));
    EXPECT_EQ(bytes, (std::vector<uint8_t>{'x', 0}));
    EXPECT_FALSE(pack.getData(2, bytes));
}

TEST(DisplayDrops, DropEventsCarryTheirDataOnce)
{
    platform::ManualClock clock;
    platform::HeadlessDisplay display(clock);
    platform::WindowOptions options;
    const platform::WindowId window = display.createWindow(options);
    ASSERT_NE(window, 0u);
    platform::Display::DropData data;
    data.files = {"/tmp/a.wav", "/tmp/b.wav"};
    display.injectDrop(window, {40, 30}, data);
    platform::DisplayEvent event;
    ASSERT_TRUE(display.pollEvent(event));
    EXPECT_EQ(event.type, platform::EventType::Drop);
    EXPECT_EQ(event.window, window);
    EXPECT_EQ(event.mouse.screen, (platform::Point{40, 30}));
    platform::Display::DropData taken;
    ASSERT_TRUE(display.takeDrop(event.drop, taken));
    EXPECT_EQ(taken.files, data.files);
    EXPECT_FALSE(display.takeDrop(event.drop, taken)) << "once";

    // Drops nobody takes are let go, oldest first.
    for (size_t i = 0; i < platform::Display::kMaxHeldDrops + 1; ++i)
        display.injectDrop(window, {0, 0}, data);
    std::vector<uint64_t> keys;
    while (display.pollEvent(event))
        if (event.type == platform::EventType::Drop)
            keys.push_back(event.drop);
    ASSERT_EQ(keys.size(), platform::Display::kMaxHeldDrops + 1);
    EXPECT_FALSE(display.takeDrop(keys.front(), taken));
    EXPECT_TRUE(display.takeDrop(keys.back(), taken));
}

} // namespace dragdrop_test
