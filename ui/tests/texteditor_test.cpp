// The multi-line text editor in a headless window: text read back with its terminator, typed and
// composed text and the clipboard in the program's code page, keys and the key-command manager,
// search with its single wrap, menus, mouse selection with auto-scroll, re-wrapping, the value and
// buffer with both stored forms, the containers, and bad input.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchive.h"
#include "foundation/dialog/ialerthandler.h"
#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassdictionary.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/fhostclasses.h"
#include "foundation/startup/fstartuplist.h"
#include "foundation/startup/fterminator.h"
#include "foundation/stream/fmemorystream.h"
#include "foundation/value/ustringvalue.h"
#include "platform/clipboard.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/draw.h"
#include "ui/draw/udrawport.h"
#include "project/gcommandmanager.h"
#include "ui/control/uscrollbar.h"
#include "ui/tests/scriptedviewhost.h"
#include "ui/text/utexteditorbuffer.h"
#include "ui/text/utexteditorview.h"
#include "ui/text/utexteditorwindow.h"
#include "ui/window/ucontroller.h"
#include "ui/window/udocwindow.h"

namespace texteditor_test {

namespace {

constexpr int64_t kMs = 1000000;

std::string bytesOf(const CmBuffer& buffer)
{
    const FByteBuffer& b = buffer.getBuffer();
    return std::string(reinterpret_cast<const char*>(b.getData()), b.getLength());
}

std::string clipboardText()
{
    std::string text;
    (void)platform::clipboard().getData(platform::kClipboardText, text);
    return text;
}

void setClipboard(const std::string& utf8)
{
    (void)platform::clipboard().clear();
    (void)platform::clipboard().setData(platform::kClipboardText, utf8);
}

UKeyCode ctrl(char letter)
{
    return UKeyCode{0, uint8_t(UKeyCode::kLetterA + (letter - 'A')), UKeyCode::kCtrl};
}

// Keeps the warnings instead of showing them.
class AlertSpy : public IAlertHandler {
public:
    AlertSpy() : m_previous(getAlertHandler()) { setAlertHandler(this); }
    ~AlertSpy() override { setAlertHandler(m_previous); }
    void runWarningAlert(const char* message) override { warnings.emplace_back(message ? message : ""); }
    void showMessageBox(const char*, const char* message, Icon) override { warnings.emplace_back(message); }
    int32_t runQuestionAlert(const char*, const char* const*, int32_t) override { return -1; }
    std::vector<std::string> warnings;

private:
    IAlertHandler* m_previous;
};

// A headless window system with one document window holding one editor; the clock moves only when told.
class EditorWindow : public ::testing::Test {
protected:
    EditorWindow() : display(clock, {{0, 0, 1280, 800}}), controller(display, UController::kTopLevel)
    {
        UController::Setup setup;
        setup.displayName = "Editor";
        EXPECT_TRUE(controller.initWindowSystem(setup));
        window = std::make_unique<UDocWindow>(platform::Rect{100, 100, 500, 300}, 0, "Editor");
        EXPECT_TRUE(window->open());
        (void)platform::clipboard().clear();
        drain();
    }
    ~EditorWindow() override { controller.setFocusView(nullptr); }

    UTextEditorView* addEditor(int32_t options = 0, const char* text = "")
    {
        editor = new UTextEditorViewPlain(URect(0, 0, 400, 200), options);
        EXPECT_TRUE(window->addView(editor));
        editor->setText(text);
        controller.setFocusView(editor);
        drain();
        return editor;
    }
    void drain()
    {
        while (controller.hasPendingMessages())
            (void)controller.processMessage(0);
        (void)controller.processPendingMessage();
    }
    void inject(platform::DisplayEvent event)
    {
        event.window = window->nativeWindow();
        ASSERT_TRUE(display.injectEvent(event));
        drain();
    }
    void typeText(const char* utf8)
    {
        platform::DisplayEvent event;
        event.type = platform::EventType::TextInput;
        std::snprintf(event.text, sizeof(event.text), "%s", utf8);
        inject(event);
    }
    void press(UKeyCode key, const char* typed = nullptr)
    {
        platform::DisplayEvent event;
        event.type = platform::EventType::KeyDown;
        event.key.record = key;
        if (typed)
            std::snprintf(event.text, sizeof(event.text), "%s", typed);
        inject(event);
        event.type = platform::EventType::KeyUp;
        inject(event);
    }
    std::string text() const { return editor->model().text(); }

    platform::ManualClock clock{0};
    platform::HeadlessDisplay display;
    UController controller;
    std::unique_ptr<UDocWindow> window;
    UTextEditorView* editor = nullptr;   // held by the window
};

// Answers every command it is sent.
class CommandSpy : public CmObject {
public:
    int32_t notify(FMessage& message) override
    {
        heard.emplace_back(message.getName().getText());
        return 1;
    }
    std::vector<std::string> heard;
};

// A scripted host whose presses are double clicks when asked.
class ClickHost : public viewhostscript::ScriptedViewHost {
public:
    bool isDoubleClick() override { return doubleClick; }
    bool doubleClick = false;
};

} // namespace

// --- text in and out

TEST_F(EditorWindow, ReadsTheTextBackWithItsTerminator)
{
    addEditor();
    for (const char* in : {"a\nb", "a\r\nb", "a\rb"}) {
        editor->setText(in);
        for (const bool strip : {true, false}) {
            CmBuffer buffer;
            editor->getText(&buffer, strip);
            EXPECT_EQ(buffer.getBuffer().getLength(), 4u) << in;
            EXPECT_EQ(bytesOf(buffer), std::string("a\nb\0", 4)) << in;
        }
    }
    EXPECT_EQ(editor->lineFromChar(2), 1);
    EXPECT_EQ(editor->lineIndex(1), 2);
    editor->setText("");
    CmBuffer empty(8);
    editor->getText(&empty, true);
    EXPECT_EQ(empty.getBuffer().getLength(), 0u);
    EXPECT_EQ(editor->lineFromChar(2), 0) << "an empty text has one line";
}

TEST_F(EditorWindow, TypedAndComposedTextStaysInTheCodePage)
{
    addEditor();
    typeText("h\xC3\xA9");          // "hé"
    typeText("\xE2\x82\xAC");       // "€": 0x80 in the code page
    EXPECT_EQ(text(), "h\xE9\x80");
    typeText("\xC5\x82");           // "ł": no byte for it
    EXPECT_EQ(text(), "h\xE9\x80") << "refused, never replaced";
    EXPECT_EQ(editor->refusedCount(), 1);
    EXPECT_TRUE(editor->isRefusalShown());
    for (int i = 0; i < UTextEditorView::kRefusalPeriods; ++i) {
        clock.advance(UTextEditorView::kBlinkMs * kMs);
        drain();
    }
    EXPECT_FALSE(editor->isRefusalShown()) << "the sign shows for a moment";

    // A composed character arrives once as typed text; the key that carried it types nothing.
    press(UKeyCode{'a', 0, 0}, "a");
    typeText("\xC3\xA7");
    EXPECT_EQ(text(), "h\xE9\x80\xE7");
}

TEST_F(EditorWindow, ClipboardCarriesTheCodePageAsUtf8)
{
    addEditor(0, "caf\xE9 \x80 5");
    editor->selectAll();
    ASSERT_TRUE(editor->copy());
    EXPECT_EQ(clipboardText(), "caf\xC3\xA9 \xE2\x82\xAC 5");
    editor->setCaret(editor->getTextLength());
    ASSERT_TRUE(editor->paste());
    EXPECT_EQ(text(), "caf\xE9 \x80 5caf\xE9 \x80 5");

    setClipboard("a\xC5\x82z\r\nb");   // "ł" refused, CR LF one line feed
    editor->setText("");
    ASSERT_TRUE(editor->paste());
    EXPECT_EQ(text(), "az\nb");
    EXPECT_EQ(editor->refusedCount(), 1);

    editor->setSelection(0, 2);
    press(ctrl('X'));
    EXPECT_EQ(clipboardText(), "az");
    EXPECT_EQ(text(), "\nb");
    press(ctrl('Z'));
    EXPECT_EQ(text(), "az\nb");
    press(ctrl('Y'));
    EXPECT_EQ(text(), "\nb");
}

TEST_F(EditorWindow, KeysMoveSelectAndEdit)
{
    addEditor(0, "one two\nthree four\nfive");
    editor->setCaret(0);
    press(UKeyCode{0, UKeyCode::kRight, UKeyCode::kCtrl | UKeyCode::kShift});
    int32_t start = 0, end = 0;
    editor->getSelection(&start, &end);
    EXPECT_EQ(std::make_pair(start, end), std::make_pair(0, 4));
    press(UKeyCode{0, UKeyCode::kRight, 0});
    editor->getSelection(&start, &end);
    EXPECT_EQ(std::make_pair(start, end), std::make_pair(4, 4)) << "Right ends the selection at its end";
    press(UKeyCode{0, UKeyCode::kDown, 0});
    int32_t below = 0;
    editor->getSelection(&below, &end);
    EXPECT_GT(below, 8);
    EXPECT_LT(below, 18) << "inside \"three four\"";
    press(UKeyCode{0, UKeyCode::kDown, 0});
    press(UKeyCode{0, UKeyCode::kDown, 0});
    editor->getSelection(&start, &end);
    EXPECT_EQ(start, 23) << "past the last line: the end";
    press(UKeyCode{0, UKeyCode::kUp, 0});
    editor->getSelection(&start, &end);
    EXPECT_EQ(start, below) << "the column is kept across lines";
    press(UKeyCode{0, UKeyCode::kUp, 0});
    editor->getSelection(&start, &end);
    EXPECT_EQ(start, 4);
    press(UKeyCode{0, UKeyCode::kEnd, 0});
    press(UKeyCode{0, UKeyCode::kReturn, 0});
    press(UKeyCode{0, UKeyCode::kBackspace, 0});
    press(UKeyCode{0, UKeyCode::kEnd, UKeyCode::kCtrl});
    typeText("!");
    EXPECT_EQ(text(), "one two\nthree four\nfive!");
    press(UKeyCode{0, UKeyCode::kHome, UKeyCode::kShift});
    press(UKeyCode{0, UKeyCode::kDelete, 0});
    EXPECT_EQ(text(), "one two\nthree four\n");
    EXPECT_EQ(editor->rowCount(), 3);
}

TEST_F(EditorWindow, EditAndFindKeysReachTheCommandManagerFirst)
{
    // The program's one table, whether an earlier test made it or not; keys nobody else uses.
    GCommandManager& manager = GCommandManager::instance();
    CommandSpy spy;
    manager.addHandler(&spy);
    const UKeyCode findKey = UKeyCode{0, UKeyCode::kF1 + 2, UKeyCode::kCtrl | UKeyCode::kShift};
    const UKeyCode undoKey = UKeyCode{0, UKeyCode::kF1 + 4, UKeyCode::kCtrl | UKeyCode::kShift};
    const UKeyCode saveKey = ctrl('A');   // over Select All
    (void)manager.removeKeyCommand(saveKey);
    ASSERT_NE(manager.addCommandWithKey("Edit", "Find", findKey), nullptr);
    ASSERT_NE(manager.addCommandWithKey("Edit", "Undo", undoKey), nullptr);
    ASSERT_NE(manager.addCommandWithKey("File", "Save", saveKey), nullptr);
    addEditor(0, "abc");
    editor->setCaret(3);
    typeText("d");

    EXPECT_TRUE(editor->keyDown(findKey));
    EXPECT_TRUE(editor->keyDown(ctrl('A')));
    EXPECT_EQ(spy.heard.size(), 2u) << "Find and Save went to the manager";
    int32_t start = 0, end = 0;
    editor->getSelection(&start, &end);
    EXPECT_EQ(start, end) << "the bound key did not select all";

    EXPECT_TRUE(editor->keyDown(undoKey));
    EXPECT_EQ(text(), "abc") << "a key bound to Edit/Undo undoes in the editor";
    EXPECT_EQ(spy.heard.size(), 2u);

    const UKeyCode toggleKey = UKeyCode{0, UKeyCode::kF1 + 6, UKeyCode::kCtrl | UKeyCode::kShift};
    ASSERT_NE(manager.addCommandWithKey("Score", "Toggle", toggleKey), nullptr);
    EXPECT_FALSE(editor->keyDown(toggleKey)) << "not an editor command yet";
    UTextEditorView::registerTextEditorCommand("Score", "Toggle");
    EXPECT_TRUE(editor->keyDown(toggleKey));
    EXPECT_EQ(spy.heard.size(), 3u);
    UTextEditorView::clearTextEditorCommands();
    manager.removeHandler(&spy);
    for (const UKeyCode key : {findKey, undoKey, saveKey, toggleKey})
        (void)manager.removeKeyCommand(key);
    manager.removeCommand("Score", "Toggle");
}

TEST_F(EditorWindow, AnnouncesTypingToTheTarget)
{
    addEditor(UTextEditorView::kAnnounceTyping, "");
    CommandSpy target;
    editor->getValueObject()->setTarget(&target, 0, false);
    press(UKeyCode{0, UKeyCode::kLeft, 0});
    EXPECT_EQ(target.heard, std::vector<std::string>{"TextEditTyping"});
    editor->getValueObject()->setTarget(nullptr, 0, false);
}

// --- search and menus

TEST_F(EditorWindow, SearchWrapsOnceThenWarns)
{
    AlertSpy alerts;
    addEditor(0, "cat dog Cat");
    editor->setCaret(5);
    EXPECT_TRUE(editor->findText("cat", 0));
    int32_t start = 0, end = 0;
    editor->getSelection(&start, &end);
    EXPECT_EQ(std::make_pair(start, end), std::make_pair(8, 11));
    EXPECT_TRUE(editor->findNext()) << "wraps to the start";
    editor->getSelection(&start, &end);
    EXPECT_EQ(start, 0);
    EXPECT_TRUE(alerts.warnings.empty());

    EXPECT_TRUE(editor->findText("Cat", UTextEditorView::kMatchCaseFlag | UTextEditorView::kWholeWordFlag));
    editor->getSelection(&start, &end);
    EXPECT_EQ(start, 8);
    editor->setCaret(4);
    EXPECT_FALSE(editor->findText("bird", 0));
    EXPECT_EQ(alerts.warnings, std::vector<std::string>{"Text not found."}) << "one wrap, one warning";
    editor->getSelection(&start, &end);
    EXPECT_EQ(std::make_pair(start, end), std::make_pair(4, 4)) << "the selection stays";
    editor->setCaret(0);
    EXPECT_FALSE(editor->findNext());
    EXPECT_EQ(alerts.warnings.size(), 2u);
    EXPECT_FALSE(editor->findText("", 0));
    EXPECT_EQ(alerts.warnings.size(), 2u) << "an empty search says nothing";
}

TEST_F(EditorWindow, AnswersOnlyTheEditingMenuTags)
{
    addEditor();
    struct Case {
        int tag;
        int answer;
    };
    for (const Case c : {Case{7, 0}, Case{8, 1}, Case{15, 1}, Case{16, 0}}) {
        FMessage message("MenuCanSelect");
        message.setInt64Arg("Tag", c.tag);
        EXPECT_EQ(editor->notify(message), c.answer) << c.tag;
    }
    FMessage select("MenuSelect");
    EXPECT_EQ(editor->notify(select), 1);
}

// --- mouse and layout

TEST(TextEditorMouse, DoubleClickSelectsAWordAndDragsScroll)
{
    ClickHost host;
    auto root = Orvantide::IPtr<UView>::adopt(new UView(URect(0, 0, 300, 120), nullptr));
    host.window = root.get();
    auto* editor = new UTextEditorViewPlain(URect(0, 0, 300, 120), 0);
    ASSERT_TRUE(root->addView(editor));
    std::string lines;
    for (int i = 0; i < 40; ++i)
        lines += "line " + std::to_string(i) + " text\n";
    editor->setText(lines.c_str());
    const int32_t row = editor->lineHeight();
    ASSERT_GT(editor->rowCount(), editor->visibleRows());

    host.doubleClick = true;
    host.buttons = 0;
    EXPECT_TRUE(editor->onMouseDown({10, UTextEditorView::kMargin + row + row / 2}));
    int32_t start = 0, end = 0;
    editor->getSelection(&start, &end);
    EXPECT_EQ(editor->model().textRange(start, end), "line");
    host.doubleClick = false;

    // A drag below the text scrolls a row per step and extends the selection to the end.
    std::deque<viewhostscript::ScriptedViewHost::Step> script;
    for (int i = 0; i < 60; ++i)
        script.push_back({{50, 200}, 1});
    host.play({0, UTextEditorView::kMargin + 2}, script);
    EXPECT_TRUE(editor->onMouseDown({0, UTextEditorView::kMargin + 2}));
    editor->getSelection(&start, &end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, editor->getTextLength());
    EXPECT_EQ(editor->topRow(), editor->rowCount() - editor->visibleRows());
    EXPECT_EQ(editor->verticalBar()->getValueObject()->getValue(), editor->topRow()) << "the bar follows";

    const int32_t bottom = editor->topRow();
    FMessage wheel("Wheel");
    wheel.setInt64Arg("Distance", 1);
    EXPECT_EQ(editor->notify(wheel), 1);
    EXPECT_EQ(editor->topRow(), bottom - UTextEditorView::kWheelRows) << "the wheel scrolls the text";
    editor->getSelection(&start, &end);
    EXPECT_EQ(end, editor->getTextLength()) << "and leaves the selection";
}

TEST(TextEditorLayout, WrapsAtWordsAndKeepsTheCaretOnItsCharacterAfterAResize)
{
    ClickHost host;
    auto root = Orvantide::IPtr<UView>::adopt(new UView(URect(0, 0, 600, 200), nullptr));
    host.window = root.get();
    auto* editor = new UTextEditorViewPlain(URect(0, 0, 600, 200), UTextEditorView::kWrapLines);
    ASSERT_TRUE(root->addView(editor));
    EXPECT_EQ(editor->horizontalBar(), nullptr) << "wrapped lines need no horizontal bar";
    std::string words;
    for (int i = 0; i < 60; ++i)
        words += "word" + std::to_string(i) + " ";
    editor->setText(words.c_str());
    const int32_t wide = editor->rowCount();
    const int32_t caret = int32_t(words.find("word41"));
    editor->setCaret(caret);
    ASSERT_TRUE(editor->setFrame(URect(0, 0, 200, 200), false));
    EXPECT_GT(editor->rowCount(), wide) << "narrower: more rows";
    int32_t start = 0, end = 0;
    editor->getSelection(&start, &end);
    EXPECT_EQ(start, caret);
    const int32_t row = editor->rowOf(caret);
    EXPECT_GE(row, editor->topRow());
    EXPECT_LT(row, editor->topRow() + editor->visibleRows()) << "the caret stays in view";
    for (int32_t r = 1; r < editor->rowCount(); ++r)
        EXPECT_EQ(editor->model().at(editor->rowStart(r) - 1), ' ') << "row " << r << " begins after a blank";
    const Orvantide::Point at = editor->caretPoint();
    EXPECT_EQ(editor->positionAt({at.x + 1, at.y + 1}), caret) << "a click at the caret finds its character";
}

TEST(TextEditorLayout, EditedRowsMatchAFreshLayout)
{
    ClickHost host;
    auto root = Orvantide::IPtr<UView>::adopt(new UView(URect(0, 0, 400, 200), nullptr));
    host.window = root.get();
    auto* edited = new UTextEditorViewPlain(URect(0, 0, 160, 200), UTextEditorView::kWrapLines);
    auto* fresh = new UTextEditorViewPlain(URect(200, 0, 360, 200), UTextEditorView::kWrapLines);
    ASSERT_TRUE(root->addView(edited));
    ASSERT_TRUE(root->addView(fresh));
    edited->setText("a few words to start with\nand a second line");
    std::mt19937 random(7);
    const std::vector<std::string> pieces = {"x", "word ", "\n", "longerwordwithoutblanks", " ", "two words\nthree"};
    for (int step = 0; step < 400; ++step) {
        const int32_t n = edited->getTextLength();
        const int32_t a = int32_t(random() % uint32_t(n + 1));
        edited->setSelection(a, random() % 4 == 0 ? int32_t(random() % uint32_t(n + 1)) : a);
        switch (random() % 5) {
        case 0:
        case 1:
            (void)edited->typeText(pieces[random() % pieces.size()].c_str());
            break;
        case 2:
            (void)edited->keyDown(UKeyCode{0, UKeyCode::kBackspace, 0});
            break;
        case 3:
            (void)edited->undo();
            break;
        default:
            (void)edited->redo();
            break;
        }
        fresh->setText(edited->model().text().c_str());
        ASSERT_EQ(edited->rowCount(), fresh->rowCount()) << "step " << step;
        for (int32_t row = 0; row < fresh->rowCount(); ++row)
            ASSERT_EQ(edited->rowStart(row), fresh->rowStart(row)) << "step " << step << " row " << row;
    }
}

TEST(TextEditorDrawing, DrawsTheSelectionAndTheBackground)
{
    ClickHost host;
    auto root = Orvantide::IPtr<UView>::adopt(new UView(URect(0, 0, 300, 100), nullptr));
    host.window = root.get();
    auto* editor = new UTextEditorViewPlain(URect(0, 0, 300, 100), UTextEditorView::kWrapLines);
    ASSERT_TRUE(root->addView(editor));
    editor->setText("mmmm mmmm\nsecond");
    const UColor back = UColor::UColorWithRGB(0x102030);
    editor->setBackgroundColor(&back);
    editor->setSelection(0, 4);
    platform::Surface surface(300, 100);
    {
        UDrawPort port(surface);
        root->drawTree(port, {0, 0, 300, 100});
    }
    const platform::Color selection = editor->getScheme().getColor(25);
    const Orvantide::Point caret = editor->caretPoint();   // at the selection's end
    const int32_t y = UTextEditorView::kMargin + editor->lineHeight() - 2;
    EXPECT_EQ(surface.pixel(UTextEditorView::kMargin + 1, y) & 0xFFFFFF, selection & 0xFFFFFF) << "selected";
    EXPECT_EQ(surface.pixel(caret.x + 30, y) & 0xFFFFFF, 0x102030u) << "not selected";
    EXPECT_EQ(surface.pixel(100, 90) & 0xFFFFFF, 0x102030u) << "below the text";
}

// --- value, buffer and stored forms

TEST_F(EditorWindow, CommitsAndReloadsThroughTheBuffer)
{
    addEditor(UTextEditorView::kCommitOnFocusLost, "");
    auto held = Orvantide::IPtr<UTextEditorBuffer>::share(editor->getBuffer());
    UTextEditorBuffer* buffer = held.get();
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->getView(), editor);
    typeText("notes");
    buffer->setCursor(3);
    controller.setFocusView(nullptr);   // option 0x08 commits
    EXPECT_EQ(bytesOf(*buffer), std::string("notes\0", 6));
    EXPECT_EQ(buffer->getCursor(), 0) << "a commit puts the caret to the start";

    auto other = Orvantide::IPtr<UTextEditorBuffer>::adopt(new UTextEditorBuffer);
    ASSERT_TRUE(other->setText("other"));
    other->setCursor(2);
    ASSERT_TRUE(editor->setBuffer(other.get(), true));
    EXPECT_EQ(text(), "other");
    int32_t start = 0, end = 0;
    editor->getSelection(&start, &end);
    EXPECT_EQ(start, 2);
    EXPECT_EQ(buffer->getView(), nullptr);
    EXPECT_EQ(other->getView(), editor);

    // A plain text value takes the text through setString.
    auto plain = Orvantide::IPtr<UStringValue>::adopt(new UStringValue("plain"));
    auto* second = new UTextEditorViewWithValue(URect(0, 210, 400, 280), plain.get(), 0);
    ASSERT_TRUE(window->addView(second));
    EXPECT_EQ(second->model().text(), "plain");
    EXPECT_FALSE(second->setBuffer(other.get(), false));
    second->setText("changed");
    second->commit();
    EXPECT_STREQ(plain->getText().getText(), "changed");
}

TEST(TextEditorValue, SetStringWithoutAViewKeepsTheText)
{
    UTextEditorValue value;
    value.setString("kept");
    Orvantide::String text;
    value.toString(text);
    EXPECT_STREQ(text.getText(), "kept");
    UTextEditorValue copy(value);
    EXPECT_EQ(copy.getBuffer(), value.getBuffer()) << "copies share the buffer";
    EXPECT_TRUE(value.isA("UTextEditorValue") && value.isA("UValue"));

    runStartupFunctions();
    Orvantide::FUnknown* made = createHostClassObject(FUID(0x9CB036D5, 0xD1F34E26, 0x908E80AD, 0x78962E01).data());
    ASSERT_NE(made, nullptr) << "the host class makes a new value";
    made->release();
    auto byName = CmClassDictionary::registry().createObject("UTextEditorBuffer");
    ASSERT_TRUE(byName);
    EXPECT_TRUE(byName->isA("CmBuffer"));

    bool terminator = false;
    if (const auto& list = FStartupList<FTerminator>::list())
        for (const FTerminator* record : *list)
            terminator = terminator || (record->getName() && std::strcmp(record->getName(), "UTextEditorView") == 0);
    EXPECT_TRUE(terminator) << "the editors' shutdown record";
}

TEST(TextEditorBuffer, BothStoredFormsRoundTrip)
{
    UTextEditorBuffer buffer;
    ASSERT_TRUE(buffer.setText("line one\nline two"));
    buffer.setCursor(5);

    auto attributes = Orvantide::IPtr<FAttributes>::adopt(new FAttributes);
    ASSERT_TRUE(buffer.storeAttributes(*attributes));
    ASSERT_TRUE(buffer.setText("changed after storing"));
    UTextEditorBuffer fromAttributes;
    ASSERT_TRUE(fromAttributes.restoreAttributes(*attributes));
    EXPECT_EQ(fromAttributes.getText(), "line one\nline two") << "the stored bytes are a copy";
    EXPECT_EQ(fromAttributes.getCursor(), 5);

    FMemoryStream stream;
    {
        FObjectArchive writer(&stream, true);
        ASSERT_TRUE(writer.writeObject(&fromAttributes));
    }
    stream.rewind();
    FObjectArchive reader(&stream, false);
    auto back = reader.readObject("UTextEditorBuffer");
    ASSERT_TRUE(back);
    auto* read = castTo<UTextEditorBuffer>(back.get());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->getText(), "line one\nline two");
    EXPECT_EQ(read->getCursor(), 5);

    // Every truncation of the binary form is refused.
    const std::string bytes(reinterpret_cast<const char*>(stream.getData()), size_t(stream.getSize()));
    for (size_t cut = 0; cut < bytes.size(); cut += 3) {
        FMemoryStream shortStream;
        ASSERT_EQ(shortStream.write(bytes.data(), int64_t(cut)), int64_t(cut));
        shortStream.rewind();
        FObjectArchive shortReader(&shortStream, false);
        EXPECT_FALSE(shortReader.readObject("UTextEditorBuffer")) << "cut at " << cut;
    }
}

TEST_F(EditorWindow, StoringTakesTheShownText)
{
    addEditor(0, "");
    typeText("shown");
    auto attributes = Orvantide::IPtr<FAttributes>::adopt(new FAttributes);
    ASSERT_TRUE(editor->getBuffer()->storeAttributes(*attributes));
    EXPECT_EQ(attributes->getBinarySize("Data"), 6);
}

// --- containers

TEST_F(EditorWindow, ContainersHoldOneEditorAndKnowTheirBuffer)
{
    auto buffer = Orvantide::IPtr<UTextEditorBuffer>::adopt(new UTextEditorBuffer);
    ASSERT_TRUE(buffer->setText("in a window"));
    auto doc = Orvantide::IPtr<UTextEditorWindow>::adopt(
        new UTextEditorWindow({50, 50, 300, 200}, "Notes", buffer.get(), UTextEditorView::kWrapLines));
    UTextEditorView* shown = doc->getEditor();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->model().text(), "in a window");
    EXPECT_EQ(shown->getWidth(), 300);
    FMessage compare("ModelCompare");
    compare.setObjectArg("Model", buffer.get());
    EXPECT_EQ(doc->notify(compare), 1);
    UTextEditorBuffer stranger;
    compare.setObjectArg("Model", &stranger);
    EXPECT_EQ(doc->notify(compare), 0);

    auto dialog = Orvantide::IPtr<UTextEditorDialog>::adopt(new UTextEditorDialog({0, 0, 300, 200}, "Edit", 0));
    dialog->setText("dialog text");
    EXPECT_EQ(dialog->getText(), "dialog text");
    EXPECT_TRUE(dialog->isCancelled());
    EXPECT_GE(dialog->getWidth(), 200);
    auto ok = Orvantide::IPtr<UValue>::adopt(new UValue);
    ok->setTag(1);
    dialog->update(ok.get(), UValue::kMessageChanged);
    EXPECT_FALSE(dialog->isCancelled()) << "OK was pressed";
    EXPECT_EQ(dialog->getText(), "dialog text");
}

// --- bad input

TEST_F(EditorWindow, TakesHugeAndBrokenClipboardText)
{
    addEditor();
    setClipboard(std::string("a\0b\xFF\xC3(c", 7));   // a NUL, a stray byte, a broken sequence
    ASSERT_TRUE(editor->paste());
    EXPECT_EQ(text(), "ab(c");
    EXPECT_EQ(editor->refusedCount(), 2);

    std::string huge(100u << 20, 'x');
    for (size_t i = 79; i < huge.size(); i += 80)
        huge[i] = '\n';
    setClipboard(huge);
    huge.clear();
    editor->setText("");
    ASSERT_TRUE(editor->paste());
    EXPECT_EQ(editor->getTextLength(), 100 << 20);
    EXPECT_EQ(editor->model().lineCount(), (100 << 20) / 80 + 1);
    press(UKeyCode{0, UKeyCode::kEnd, UKeyCode::kCtrl});
    EXPECT_EQ(editor->topRow(), editor->rowCount() - editor->visibleRows());
    ASSERT_TRUE(editor->undo());
    EXPECT_EQ(editor->getTextLength(), 0);
}

} // namespace texteditor_test
