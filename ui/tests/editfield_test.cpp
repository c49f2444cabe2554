// Text editing in place: the field's keys against a plain string model, the cell's commit rules
// (Escape, Return, the 254-character read-back), typed and pasted text in the program's code page
// (Python's cp1252 codec as the oracle), keypad digits, the double-click flag, keys kept from the
// key commands, drawing, the password field, the text switch's title editor, and bad input.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <tuple>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/message/fmessenger.h"
#include "foundation/value/uintvalue.h"
#include "foundation/value/ustringvalue.h"
#include "platform/clipboard.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "ui/control/utextedit.h"
#include "ui/control/utexteditcell.h"
#include "ui/control/utexteditfield.h"
#include "ui/control/utextswitch.h"
#include "ui/draw/udrawport.h"
#include "ui/draw/uphysicaldrawdevice.h"
#include "ui/view/uscheme.h"
#include "ui/window/ucontroller.h"
#include "ui/window/udocwindow.h"

namespace editfield_test {

namespace {

constexpr int64_t kMs = 1000000;

// --- the plain model the field is held against

struct Model {
    std::string text;
    int caret = 0;
    int anchor = 0;
    int limit = 254;
    bool password = false;
    std::string clipboard;
    bool typing = false;
    std::optional<std::tuple<std::string, int, int>> undo;

    int lo() const { return std::min(caret, anchor); }
    int hi() const { return std::max(caret, anchor); }
    void save() { undo = std::make_tuple(text, caret, anchor); }
    void replace(const std::string& with, bool typed)
    {
        if (!typed || !typing)
            save();
        typing = typed;
        text = text.substr(0, size_t(lo())) + with + text.substr(size_t(hi()));
        caret = anchor = lo() + int(with.size());
    }
    void type(std::string s, bool paste = false)
    {
        const int room = std::max(0, limit - (int(text.size()) - (hi() - lo())));
        if (int(s.size()) > room)
            s.resize(size_t(room));
        if (paste)
            typing = false;
        if (!s.empty())
            replace(s, true);
        if (paste)
            typing = false;
    }
    void go(int to, bool shift)
    {
        caret = std::clamp(to, 0, int(text.size()));
        if (!shift)
            anchor = caret;
        typing = false;
    }
    int wordLeft() const
    {
        int i = caret;
        while (i > 0 && text[size_t(i - 1)] == ' ')
            --i;
        while (i > 0 && text[size_t(i - 1)] != ' ')
            --i;
        return i;
    }
    int wordRight() const
    {
        int i = caret;
        while (i < int(text.size()) && text[size_t(i)] != ' ')
            ++i;
        while (i < int(text.size()) && text[size_t(i)] == ' ')
            ++i;
        return i;
    }
    void copy()
    {
        if (!password && lo() != hi())
            clipboard = text.substr(size_t(lo()), size_t(hi() - lo()));
    }
    void step(const std::string& op)
    {
        if (op.rfind("t:", 0) == 0)
            return type(op.substr(2));
        if (op == "Left")
            return lo() != hi() ? go(lo(), false) : go(caret - 1, false);
        if (op == "Right")
            return lo() != hi() ? go(hi(), false) : go(caret + 1, false);
        if (op == "S-Left")
            return go(caret - 1, true);
        if (op == "S-Right")
            return go(caret + 1, true);
        if (op == "C-Left")
            return go(wordLeft(), false);
        if (op == "C-Right")
            return go(wordRight(), false);
        if (op == "CS-Left")
            return go(wordLeft(), true);
        if (op == "Home" || op == "S-Home")
            return go(0, op[0] == 'S');
        if (op == "End" || op == "S-End")
            return go(int(text.size()), op[0] == 'S');
        if (op == "Back") {
            if (lo() == hi() && caret > 0)
                anchor = caret - 1;
            if (lo() != hi())
                replace("", false);
            return;
        }
        if (op == "Del") {
            if (lo() == hi() && caret < int(text.size()))
                anchor = caret + 1;
            if (lo() != hi())
                replace("", false);
            return;
        }
        if (op == "C-a") {
            anchor = 0;
            caret = int(text.size());
            typing = false;
            return;
        }
        if (op == "C-c" || op == "C-Ins")
            return copy();
        if (op == "C-x" || op == "S-Del") {
            if (!password && lo() != hi()) {
                copy();
                replace("", false);
            }
            return;
        }
        if (op == "C-v" || op == "S-Ins")
            return type(clipboard, true);
        if (op == "C-z") {
            if (undo) {
                auto before = std::make_tuple(text, caret, anchor);
                std::tie(text, caret, anchor) = *undo;
                undo = before;
            }
            typing = false;
            return;
        }
        ADD_FAILURE() << "unknown step " << op;
    }
};

UKeyCode keyOf(const std::string& op)
{
    uint8_t modifiers = 0;
    std::string name = op;
    if (name.rfind("CS-", 0) == 0) {
        modifiers = UKeyCode::kCtrl | UKeyCode::kShift;
        name = name.substr(3);
    } else if (name.rfind("C-", 0) == 0) {
        modifiers = UKeyCode::kCtrl;
        name = name.substr(2);
    } else if (name.rfind("S-", 0) == 0) {
        modifiers = UKeyCode::kShift;
        name = name.substr(2);
    }
    if (name.size() == 1)
        return UKeyCode{uint8_t(name[0]), uint8_t(UKeyCode::kLetterA + (name[0] - 'a')), modifiers};
    const std::pair<const char*, uint8_t> named[] = {
        {"Left", UKeyCode::kLeft}, {"Right", UKeyCode::kRight}, {"Home", UKeyCode::kHome},
        {"End", UKeyCode::kEnd},   {"Back", UKeyCode::kBackspace}, {"Del", UKeyCode::kDelete},
        {"Ins", UKeyCode::kInsert},
    };
    for (const auto& [text, index] : named)
        if (name == text)
            return UKeyCode{0, index, modifiers};
    ADD_FAILURE() << "unknown key " << op;
    return {};
}

std::string clipboardText()
{
    std::string text;
    (void)platform::clipboard().getData(platform::kClipboardText, text);
    return text;
}

std::string valueText(const UValue* value)
{
    Orvantide::String text;
    value->toString(text);
    return text.getText() ? text.getText() : "";
}

// Hears the value's target channel and its dependents' channel.
class Listener : public CmObject {
public:
    void update(CmObject* sender, int32_t message) override
    {
        (void)sender;
        messages.push_back(message);
    }
    std::vector<int32_t> messages;
};

// A headless window system with one document window; the clock moves only when told.
class EditWindow : public ::testing::Test {
protected:
    EditWindow() : display(clock, {{0, 0, 1280, 800}}), controller(display, UController::kTopLevel)
    {
        UController::Setup setup;
        setup.displayName = "Edit";
        EXPECT_TRUE(controller.initWindowSystem(setup));
        UTextEdit::installHooks();
        window = std::make_unique<UDocWindow>(platform::Rect{100, 100, 400, 200}, 0, "Edit");
        EXPECT_TRUE(window->open());
        platform::clipboard().clear();
        drain();
    }
    ~EditWindow() override
    {
        controller.setFocusView(nullptr);
        if (value)
            value->setTarget(nullptr, 0, false);
    }
    // A field at (10, 10) in the window, bound to a text value holding `text`.
    UTextEdit* addEdit(const char* text, uint32_t flags = UTextEdit::kNoSizeToFit)
    {
        value = Orvantide::IPtr<UStringValue>::adopt(new UStringValue);
        value->setText(text);
        auto* edit = new UTextEdit(URect(10, 10, 210, 32), flags, value.get(), nullptr, -1);
        EXPECT_TRUE(window->addView(edit));
        return edit;
    }
    void drain()
    {
        while (controller.hasPendingMessages())
            (void)controller.processMessage(0);
        (void)controller.processPendingMessage();
    }
    void wait(int32_t ms)
    {
        clock.advance(ms * kMs);
        drain();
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
    void press(UKeyCode key, bool numLock = true)
    {
        platform::DisplayEvent event;
        event.type = platform::EventType::KeyDown;
        event.key.record = key;
        event.key.numLock = numLock;
        inject(event);
        event.type = platform::EventType::KeyUp;
        inject(event);
    }
    void click(platform::Point at, int32_t clicks)
    {
        const platform::Rect client = display.windowRect(window->nativeWindow());
        platform::DisplayEvent event;
        event.type = platform::EventType::MouseDown;
        event.mouse.position = at;
        event.mouse.screen = {client.x + at.x, client.y + at.y};
        event.mouse.button = platform::MouseButton::Left;
        event.mouse.clicks = clicks;
        event.mouse.buttons = 1;
        display.setMousePosition(event.mouse.screen);
        inject(event);
        event.type = platform::EventType::MouseUp;
        event.mouse.buttons = 0;
        inject(event);
    }

    platform::ManualClock clock{0};
    platform::HeadlessDisplay display;
    UController controller;
    std::unique_ptr<UDocWindow> window;
    Orvantide::IPtr<UStringValue> value;
};

// Runs Python's cp1252 codec over UTF-8 texts: per text the bytes it stores (controls dropped as
// the field drops them) and how many characters it cannot encode. Empty when python3 is missing.
std::vector<std::pair<std::string, int>> pythonCp1252(const std::vector<std::string>& texts)
{
    std::string command =
        "python3 -c 'import sys\n"
        "for h in sys.argv[1:]:\n"
        "    s = bytes.fromhex(h).decode(\"utf-8\"); out = b\"\"; bad = 0\n"
        "    for c in s:\n"
        "        if ord(c) < 32 or ord(c) == 127: continue\n"
        "        try: out += c.encode(\"cp1252\")\n"
        "        except UnicodeEncodeError: bad += 1\n"
        "    print(out.hex() or \"-\", bad)\n' 2>/dev/null";
    for (const std::string& text : texts) {
        command += " ";
        for (const unsigned char c : text) {
            char hex[3];
            std::snprintf(hex, sizeof(hex), "%02x", c);
            command += hex;
        }
    }
    std::vector<std::pair<std::string, int>> results;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return results;
    char line[4096];
    while (std::fgets(line, sizeof(line), pipe)) {
        std::istringstream in(line);
        std::string hex;
        int bad = 0;
        in >> hex >> bad;
        std::string bytes;
        for (size_t i = 0; hex != "-" && i + 1 < hex.size(); i += 2)
            bytes.push_back(char(std::stoi(hex.substr(i, 2), nullptr, 16)));
        results.emplace_back(bytes, bad);
    }
    if (pclose(pipe) != 0)
        results.clear();
    return results;
}

} // namespace

// --- the field against the model

TEST(EditField, KeySequencesFollowAPlainStringModel)
{
    struct Case {
        const char* name;
        std::vector<std::string> steps;
        int limit = -1;
        bool password = false;
    };
    const Case cases[] = {
        {"typing and moving", {"t:hello", "Left", "Left", "t:XY", "Home", "t:<", "End", "t:>"}},
        {"selecting and replacing", {"t:one two", "S-Left", "S-Left", "S-Left", "t:2", "Home", "S-Right", "t:O"}},
        {"collapse a selection", {"t:abcdef", "S-Home", "Right", "t:!", "S-Left", "S-Left", "Left", "t:?"}},
        {"words", {"t:alpha  beta gamma", "C-Left", "C-Left", "t:*", "C-Right", "t:#", "Home", "C-Right",
                   "CS-Left", "Del"}},
        {"backspace and delete", {"t:abc", "Back", "Home", "Del", "Del", "Del", "Back", "t:z", "Back", "Back"}},
        {"select all and clipboard", {"t:copy me", "C-a", "C-c", "End", "C-v", "Home", "S-End", "C-x", "C-v",
                                       "C-v"}},
        {"the other clipboard keys", {"t:abc def", "C-Left", "S-End", "C-Ins", "S-Del", "S-Ins", "S-Ins"}},
        {"undo", {"t:abc", "t:def", "C-z", "C-z", "Back", "C-z", "C-a", "t:new", "Left", "t:x", "C-z", "C-z"}},
        {"home and end select", {"t:middle", "Left", "Left", "S-Home", "Back", "End", "S-Home", "S-End",
                                 "t:+"}},
        {"maximum length", {"t:abcdefgh", "Home", "t:Z", "C-a", "C-c", "t:12", "C-v", "Back", "t:xyz"}, 5},
        {"password keeps the clipboard", {"t:secret", "C-a", "C-c", "C-x", "End", "t:!"}, -1, true},
    };
    for (const Case& c : cases) {
        platform::clipboard().clear();
        UTextEditField field;
        field.setMaxLength(c.limit);
        field.setPassword(c.password);
        Model model;
        model.limit = c.limit < 0 ? UTextEditField::kTextLimit : c.limit;
        model.password = c.password;
        for (const std::string& op : c.steps) {
            model.step(op);
            if (op.rfind("t:", 0) == 0) {
                const UTextEditField::Typed typed = field.type(op.substr(2));
                EXPECT_EQ(typed.refused, 0) << c.name;
            } else {
                EXPECT_TRUE(field.key(keyOf(op))) << c.name << ": " << op;
            }
            ASSERT_EQ(field.text(), model.text) << c.name << " after " << op;
            EXPECT_EQ(field.caret(), model.caret) << c.name << " after " << op;
            EXPECT_EQ(field.anchor(), model.anchor) << c.name << " after " << op;
            EXPECT_EQ(clipboardText(), model.clipboard) << c.name << " after " << op;
        }
        EXPECT_EQ(field.shownText(), c.password ? std::string(model.text.size(), '*') : model.text) << c.name;
    }
}

// The caret stays in view however far it goes, in every alignment; a short text sits where the
// alignment puts it.
TEST(EditField, ScrollsToKeepTheCaretInView)
{
    for (const int alignment : {1, 2, 0}) {
        UTextEditField field;
        field.setLayout(50, alignment, [](uint8_t) { return 7; });
        field.type("abc");
        const int32_t expectedStart = alignment == 1 ? 0 : alignment == 2 ? 50 - 21 - 1 : (50 - 21) / 2;
        EXPECT_EQ(field.xOf(0), expectedStart) << alignment;
        field.type(std::string(40, 'x'));
        EXPECT_GE(field.caretX(), 0);
        EXPECT_LT(field.caretX(), 50) << "the caret at the end is in view";
        EXPECT_GT(field.scroll(), 0);
        field.key(UKeyCode{0, UKeyCode::kHome, 0});
        EXPECT_EQ(field.scroll(), 0);
        EXPECT_EQ(field.caretX(), 0);
        field.key(UKeyCode{0, UKeyCode::kEnd, 0});
        EXPECT_EQ(field.caretX(), 49);
        EXPECT_EQ(field.indexAt(field.xOf(10) + 2), 10);
    }
}

// --- the code page

TEST(EditField, StoresTypedAndPastedTextInTheCodePage)
{
    const std::vector<std::string> texts = {
        "plain ASCII?",
        "caf\xC3\xA9 \xE2\x82\xAC" "5 \xE2\x80\x9Aquoted\xE2\x80\x98",   // é, €, ‚ and ‘ are in the code page
        "\xC5\xB8\xC5\x92\xC5\xA0 \xCB\x9C",                               // Ÿ Œ Š ˜
        "\xE6\x97\xA5\xE6\x9C\xAC x",                                       // two ideographs: refused
        "\xC2\x81 \xC2\x80 \xC2\x9D",                                       // C1 controls: refused
        "smile \xF0\x9F\x98\x80!",                                          // outside the BMP
        "tab\there\r\nline",                                                // controls dropped
        "\xC2\xA0\xC3\xBF\xC2\xBF?",                                        // no-break space, ÿ, ¿, a real ?
    };
    const auto oracle = pythonCp1252(texts);
    if (oracle.size() != texts.size())
        GTEST_SKIP() << "python3 with the cp1252 codec is not available";
    for (size_t i = 0; i < texts.size(); ++i) {
        UTextEditField typed;
        const UTextEditField::Typed result = typed.type(texts[i]);
        EXPECT_EQ(typed.text(), oracle[i].first) << "typed " << texts[i];
        EXPECT_EQ(result.refused, oracle[i].second) << "typed " << texts[i];

        ASSERT_TRUE(platform::clipboard().clear());
        ASSERT_TRUE(platform::clipboard().setData(platform::kClipboardText, texts[i]));
        UTextEditField pasted;
        const UTextEditField::Typed fromClipboard = pasted.paste();
        EXPECT_EQ(pasted.text(), oracle[i].first) << "pasted " << texts[i];
        EXPECT_EQ(fromClipboard.refused, oracle[i].second) << "pasted " << texts[i];

        // Copying gives the same characters back as UTF-8.
        pasted.selectAll();
        if (pasted.length() > 0) {
            ASSERT_TRUE(pasted.copy());
            UTextEditField again;
            again.paste();
            EXPECT_EQ(again.text(), pasted.text()) << texts[i];
        }
    }
}

// --- the cell in a window

TEST_F(EditWindow, EscapeLeavesTheValueAndItsNotificationsUntouched)
{
    UTextEdit* edit = addEdit("before");
    Listener target;
    Listener dependent;
    value->setTarget(&target, 7, false);
    value->addDependent(&dependent);
    controller.setFocusView(edit);
    ASSERT_TRUE(edit->isEditing());
    typeText("changed");
    std::string shown;
    edit->cell().getText(shown);
    EXPECT_EQ(shown, "changed");

    press(UKeyCode{27, UKeyCode::kEscape, 0});
    EXPECT_FALSE(edit->isEditing());
    EXPECT_EQ(valueText(value.get()), "before");
    EXPECT_TRUE(target.messages.empty()) << "the target heard nothing";
    EXPECT_TRUE(dependent.messages.empty()) << "the dependents heard nothing";
    EXPECT_TRUE(value->isEnabled());
    EXPECT_EQ(value->getFlags() & UValue::kSilent, 0u);
    EXPECT_EQ(edit->getCellText(), "before");

    // A value that was silent before stays silent.
    value->setNotify(false);
    controller.setFocusView(nullptr);
    controller.setFocusView(edit);
    press(UKeyCode{27, UKeyCode::kEscape, 0});
    EXPECT_NE(value->getFlags() & UValue::kSilent, 0u);
    value->setNotify(true);
    value->removeDependent(&dependent);
}

TEST_F(EditWindow, ReturnSendsAnUnchangedTextOnlyWithFlagOrModifier)
{
    struct Case {
        const char* name;
        uint32_t flags;
        uint8_t modifiers;
        const char* typed;
        size_t sends;
        const char* after;
    };
    const Case cases[] = {
        {"unchanged", 0, 0, nullptr, 0, "same"},
        {"unchanged, flag 0x10000", UTextEdit::kSendUnchanged, 0, nullptr, 1, "same"},
        {"unchanged, Shift held", 0, UKeyCode::kShift, nullptr, 1, "same"},
        {"unchanged, keypad Enter with Ctrl", 0, UKeyCode::kCtrl, nullptr, 1, "same"},
        {"typed back to the same text", 0, 0, "same", 0, "same"},
        {"changed", 0, 0, "other", 1, "other"},
    };
    for (const Case& c : cases) {
        UTextEdit* edit = addEdit("same", UTextEdit::kNoSizeToFit | c.flags);
        Listener target;
        value->setTarget(&target, 1, false);
        controller.setFocusView(edit);
        ASSERT_TRUE(edit->isEditing()) << c.name;
        if (c.typed)
            typeText(c.typed);
        const uint8_t index = c.modifiers == UKeyCode::kCtrl ? UKeyCode::kEnter : UKeyCode::kReturn;
        press(UKeyCode{13, index, c.modifiers});
        EXPECT_FALSE(edit->isEditing()) << c.name;
        EXPECT_EQ(target.messages.size(), c.sends) << c.name;
        EXPECT_EQ(valueText(value.get()), c.after) << c.name;
        EXPECT_NE(controller.focusView(), edit) << c.name << ": the focus moved on";
        value->setTarget(nullptr, 0, false);
        controller.setFocusView(nullptr);
        ASSERT_TRUE(window->removeView(edit));
        edit->releaseReference();
    }
}

TEST_F(EditWindow, TypingThroughTheWindowSystemCommitsOnFocusLoss)
{
    UTextEdit* edit = addEdit("old text");
    // The press moves the focus and opens the field with everything selected.
    click({20, 20}, 1);
    ASSERT_TRUE(edit->isEditing());
    EXPECT_EQ(edit->cell().field()->selectionStart(), 0);
    EXPECT_EQ(edit->cell().field()->selectionEnd(), 8);
    EXPECT_EQ(display.textInputWindow(), window->nativeWindow()) << "the input method follows the caret";

    typeText("Gr\xC3\xBC\xC3\x9F" "e");
    press(UKeyCode{0, UKeyCode::kLeft, 0});
    typeText("n");
    EXPECT_EQ(valueText(value.get()), "old text") << "nothing written while editing";

    // The caret blinks on the timer.
    const bool shown = edit->cell().isCaretShown();
    wait(UTextEditCell::kBlinkMs);
    EXPECT_NE(edit->cell().isCaretShown(), shown);

    controller.setFocusView(nullptr);
    EXPECT_FALSE(edit->isEditing());
    EXPECT_EQ(valueText(value.get()), "Gr\xFC\xDFne");
}

TEST_F(EditWindow, LiveUpdateWritesEveryChange)
{
    UTextEdit* edit = addEdit("", UTextEdit::kNoSizeToFit | UTextEdit::kLiveUpdate);
    Listener target;
    value->setTarget(&target, 1, false);
    controller.setFocusView(edit);
    typeText("ab");
    EXPECT_EQ(valueText(value.get()), "ab");
    press(UKeyCode{0, UKeyCode::kHome, 0});
    press(UKeyCode{0, UKeyCode::kDelete, 0});
    EXPECT_EQ(valueText(value.get()), "b") << "written when Delete is let go";
    EXPECT_EQ(target.messages.size(), 2u);
    controller.setFocusView(nullptr);
    EXPECT_EQ(target.messages.size(), 2u) << "nothing more to write at the end";
}

// A change of the value from elsewhere shows in the open field; a late notice of a change the field
// already showed when it opened leaves the typing alone.
TEST_F(EditWindow, OnlyARealValueChangeReplacesTheTyping)
{
    UTextEdit* edit = addEdit("start");
    value->setText("late notice");
    controller.setFocusView(edit);
    typeText("typed");
    drain();
    std::string text;
    edit->cell().getText(text);
    EXPECT_EQ(text, "typed");
    value->setText("from elsewhere");
    drain();
    edit->cell().getText(text);
    EXPECT_EQ(text, "from elsewhere");
    EXPECT_TRUE(edit->isEditing());
}

TEST_F(EditWindow, ReadBackStopsAt254Characters)
{
    // Typing stops at the read-back limit, so what is committed is what was seen.
    UTextEdit* edit = addEdit("");
    controller.setFocusView(edit);
    for (int i = 0; i < 10; ++i)
        typeText(std::string(30, char('a' + i)).c_str());
    std::string text;
    edit->cell().getText(text);
    EXPECT_EQ(text.size(), 254u);
    EXPECT_TRUE(edit->cell().isFull());
    controller.setFocusView(nullptr);
    EXPECT_EQ(valueText(value.get()).size(), 254u);

    // A longer value opened and closed untouched keeps every character.
    const std::string longText(300, 'L');
    value->setText(longText.c_str());
    controller.setFocusView(edit);
    edit->cell().getText(text);
    EXPECT_EQ(text.size(), 254u) << "read back at most 254";
    controller.setFocusView(nullptr);
    EXPECT_EQ(valueText(value.get()), longText);

    // A maximum length cuts typing and pasting.
    edit->cell().setMaxLength(4);
    controller.setFocusView(edit);
    ASSERT_TRUE(platform::clipboard().setData(platform::kClipboardText, "123456"));
    ASSERT_TRUE(edit->isEditing());
    press(UKeyCode{'v', UKeyCode::kLetterA + ('v' - 'a'), UKeyCode::kCtrl});
    typeText("x");
    edit->cell().getText(text);
    EXPECT_EQ(text, "1234");
}

TEST_F(EditWindow, KeypadDigitsTypeWithNumLockOff)
{
    UTextEdit* edit = addEdit("");
    controller.setFocusView(edit);
    // What the keyboard gives for keypad 1 with Num Lock off: its key index, no character.
    UKeyCode padOne;
    ASSERT_TRUE(platform::translateKey(89 /* keypad 1 */, 0, false, 0, {}, padOne));
    EXPECT_EQ(padOne.keyIndex, UKeyCode::kPad0 + 1);
    EXPECT_EQ(padOne.character, 0);
    press(padOne, false);
    press(UKeyCode{0, UKeyCode::kPad0 + 7, 0}, false);
    // With Num Lock on the typed text brings the digit; the key itself adds nothing.
    UKeyCode padTwo;
    ASSERT_TRUE(platform::translateKey(90 /* keypad 2 */, 0, true, 0, "2", padTwo));
    press(padTwo, true);
    typeText("2");
    std::string text;
    edit->cell().getText(text);
    EXPECT_EQ(text, "172");
}

TEST_F(EditWindow, Flag0x800NeedsADoubleClick)
{
    UTextEdit* edit = addEdit("title", UTextEdit::kNoSizeToFit | UTextEdit::kDoubleClickToEdit);
    EXPECT_FALSE(edit->wantsFocus());
    click({20, 20}, 1);
    wait(600);
    EXPECT_FALSE(edit->isEditing()) << "a single click does not edit";

    // The second press of a double click waits in the queue as the first is handled.
    const platform::Rect client = display.windowRect(window->nativeWindow());
    platform::DisplayEvent first;
    first.type = platform::EventType::MouseDown;
    first.window = window->nativeWindow();
    first.mouse.position = {20, 20};
    first.mouse.screen = {client.x + 20, client.y + 20};
    first.mouse.button = platform::MouseButton::Left;
    first.mouse.clicks = 1;
    first.mouse.buttons = 1;
    platform::DisplayEvent release = first;
    release.type = platform::EventType::MouseUp;
    release.mouse.buttons = 0;
    platform::DisplayEvent second = first;
    second.mouse.clicks = 2;
    ASSERT_TRUE(display.injectEvent(first));
    ASSERT_TRUE(display.injectEvent(release));
    ASSERT_TRUE(display.injectEvent(second));
    drain();
    EXPECT_TRUE(edit->isEditing()) << "a double click edits";
}

TEST_F(EditWindow, KeysStayFromTheKeyCommandsWhileTheFieldIsOpen)
{
    UTextEdit* edit = addEdit("text");
    const UKeyCode save{'s', UKeyCode::kLetterA + ('s' - 'a'), UKeyCode::kCtrl};
    const UKeyCode f5{0, UKeyCode::kF1 + 4, 0};
    controller.setFocusView(edit);
    EXPECT_TRUE(controller.keyDown(save));
    EXPECT_TRUE(controller.keyDown(f5));
    EXPECT_TRUE(controller.keyDown(UKeyCode{'q', UKeyCode::kLetterA + ('q' - 'a'), UKeyCode::kAlt}));
    EXPECT_EQ(valueText(value.get()), "text");
    controller.setFocusView(nullptr);
    EXPECT_FALSE(controller.keyDown(save)) << "without a field the key goes on (and finds no command)";
}

TEST_F(EditWindow, DrawsTheSelectionInSchemeColoursAndTheCaret)
{
    UTextEdit* edit = addEdit("HHHH");
    controller.setFocusView(edit);
    ASSERT_TRUE(edit->isEditing());
    const URect& field = edit->cell().fieldRect();
    const UScheme& scheme = edit->getScheme();
    const int32_t width = edit->getWidth();
    const int32_t height = edit->getHeight();
    auto render = [&]() {
        platform::Surface surface(width, height);
        UDrawPort port(surface);
        edit->draw(port, {0, 0, width, height});
        return surface;
    };
    const UTextEditField& f = *edit->cell().field();
    platform::Surface all = render();
    const int32_t selectedX = field.left + f.xOf(0) + 1;
    EXPECT_EQ(all.pixel(selectedX, field.top), scheme.getColor(25)) << "selected: colour 25";
    EXPECT_EQ(all.pixel(field.left + f.xOf(4) + 3, field.top), udraw::toPlatform(edit->cell().getBrush().color))
        << "after the text: the field's background";
    // The selected letters are drawn in colour 27 over colour 25: their ink leans to 27's red.
    const auto red = [](platform::Color c) { return int32_t((c >> 16) & 0xFF); };
    const int32_t back = red(scheme.getColor(25));
    const int32_t ink = red(scheme.getColor(27));
    ASSERT_GT(std::abs(ink - back), 100) << "the scheme's selection colours differ";
    bool selectedText = false;
    for (int32_t x = field.left + f.xOf(0); x < field.left + f.xOf(4) && !selectedText; ++x)
        for (int32_t y = field.top; y < field.bottom && !selectedText; ++y)
            selectedText = std::abs(red(all.pixel(x, y)) - ink) < std::abs(ink - back) / 3;
    EXPECT_TRUE(selectedText) << "the selected text in colour 27";

    press(UKeyCode{0, UKeyCode::kEnd, 0});
    platform::Surface caret = render();
    const platform::Color caretInk = udraw::toPlatform(edit->getDrawFont().getColor());
    if (edit->cell().isCaretShown()) {
        EXPECT_EQ(caret.pixel(field.left + f.caretX(), field.top + 1), caretInk) << "the caret";
    }
    EXPECT_NE(caret.pixel(selectedX, field.top), scheme.getColor(25)) << "no selection any more";
}

TEST_F(EditWindow, PasswordFieldShowsStarsAndHoldsTheClearText)
{
    value = Orvantide::IPtr<UStringValue>::adopt(new UStringValue);
    auto* edit = new UPasswordDisplay(URect(10, 10, 210, 32), UTextEdit::kNoSizeToFit, value.get(), nullptr, -1);
    ASSERT_TRUE(window->addView(edit));
    controller.setFocusView(edit);
    typeText("hunter2");
    EXPECT_EQ(edit->cell().field()->shownText(), "*******");
    press(UKeyCode{'a', UKeyCode::kLetterA, UKeyCode::kCtrl});
    press(UKeyCode{'c', UKeyCode::kLetterA + 2, UKeyCode::kCtrl});
    EXPECT_EQ(clipboardText(), "") << "a password never reaches the clipboard";
    controller.setFocusView(nullptr);
    EXPECT_EQ(valueText(value.get()), "hunter2");

    struct Recording : UPhysicalDrawDevice {
        explicit Recording(platform::Surface& s) : UPhysicalDrawDevice(platform::PixelView(s)) {}
        void drawStringInRect(std::string_view text, const platform::Rect& rect, int32_t alignment,
                              int32_t margin) override
        {
            drawn.emplace_back(text);
            UPhysicalDrawDevice::drawStringInRect(text, rect, alignment, margin);
        }
        std::vector<std::string> drawn;
    };
    platform::Surface surface(200, 22);
    auto device = Orvantide::IPtr<Recording>::adopt(new Recording(surface));
    edit->drawText(*device, URect(200, 22));
    ASSERT_FALSE(device->drawn.empty());
    EXPECT_EQ(device->drawn.back(), "*******");
    EXPECT_EQ(edit->getDisplayFlags() & UTextEdit::kLiveUpdate, 0u) << "the flag word is as before";
}

TEST_F(EditWindow, TextSwitchTitleIsEditedInPlace)
{
    auto* editable = new UTextSwitch(URect(10, 60, 110, 82), nullptr, "Old", USwitchBase::kToggle | USwitchBase::kPassClickOn);
    ASSERT_TRUE(window->addView(editable));
    // The double click: the second press waits in the queue while the first is handled.
    const platform::Rect client = display.windowRect(window->nativeWindow());
    platform::DisplayEvent press1;
    press1.type = platform::EventType::MouseDown;
    press1.window = window->nativeWindow();
    press1.mouse.position = {20, 70};
    press1.mouse.screen = {client.x + 20, client.y + 70};
    press1.mouse.button = platform::MouseButton::Left;
    press1.mouse.clicks = 1;
    press1.mouse.buttons = 1;
    platform::DisplayEvent release = press1;
    release.type = platform::EventType::MouseUp;
    release.mouse.buttons = 0;
    platform::DisplayEvent press2 = press1;
    press2.mouse.clicks = 2;
    ASSERT_TRUE(display.injectEvent(press1));
    ASSERT_TRUE(display.injectEvent(release));
    ASSERT_TRUE(display.injectEvent(press2));
    drain();
    auto* field = dynamic_cast<UTextEdit*>(editable->getEditField());
    ASSERT_NE(field, nullptr) << "a double click opens the title editor";
    EXPECT_TRUE(field->isEditing());
    typeText("New title");
    press(UKeyCode{13, UKeyCode::kReturn, 0});
    drain();
    EXPECT_EQ(editable->getEditField(), nullptr);
    EXPECT_EQ(editable->getTitle(), "New title");
}

// --- bad input

TEST(EditFieldBadInput, HugePastesNulsAndMalformedUtf8)
{
    // A megabyte: cut at the limit, quickly, nothing refused.
    ASSERT_TRUE(platform::clipboard().setData(platform::kClipboardText, std::string(1 << 20, 'm')));
    UTextEditField huge;
    const UTextEditField::Typed big = huge.paste();
    EXPECT_EQ(huge.length(), UTextEditField::kTextLimit);
    EXPECT_TRUE(big.cut);

    struct Case {
        const char* name;
        std::string input;
        std::string stored;
        int refused;
    };
    const Case cases[] = {
        {"NULs", std::string("a\0b\0\0c", 6), "abc", 0},
        {"line breaks", "one\ntwo\r\nthree\r", "onetwothree", 0},
        {"stray continuation", "a\x80" "b", "ab", 1},
        {"truncated sequence", "ok\xE2\x82", "ok", 2},
        {"overlong slash", "\xC0\xAF!", "!", 2},
        {"surrogate", "x\xED\xA0\x80y", "xy", 3},
        {"past U+10FFFF", "\xF4\x90\x80\x80z", "z", 4},
        {"invalid lead bytes", "\xFE\xFF", "", 2},
    };
    for (const Case& c : cases) {
        UTextEditField typed;
        const UTextEditField::Typed result = typed.type(c.input);
        EXPECT_EQ(typed.text(), c.stored) << c.name;
        EXPECT_EQ(result.refused, c.refused) << c.name;
        EXPECT_EQ(typed.text().find('?'), std::string::npos) << c.name << ": never a substitute";

        ASSERT_TRUE(platform::clipboard().setData(platform::kClipboardText, c.input));
        UTextEditField pasted;
        pasted.paste();
        EXPECT_EQ(pasted.text(), c.stored) << c.name << " pasted";
    }
}

TEST_F(EditWindow, RefusedCharactersShowASignAndChangeNothing)
{
    UTextEdit* edit = addEdit("keep");
    controller.setFocusView(edit);
    press(UKeyCode{0, UKeyCode::kEnd, 0});
    typeText("\xE6\x97\xA5");
    EXPECT_TRUE(edit->cell().isRefusalShown());
    EXPECT_EQ(edit->cell().refusedCount(), 1);
    std::string text;
    edit->cell().getText(text);
    EXPECT_EQ(text, "keep");
    ASSERT_TRUE(platform::clipboard().setData(platform::kClipboardText, std::string("\0\xFF\n", 3)));
    press(UKeyCode{0, UKeyCode::kInsert, UKeyCode::kShift});
    edit->cell().getText(text);
    EXPECT_EQ(text, "keep");
    EXPECT_EQ(edit->cell().refusedCount(), 2);
    for (int32_t period = 0; period < UTextEditCell::kRefusalPeriods; ++period)
        wait(UTextEditCell::kBlinkMs);
    EXPECT_FALSE(edit->cell().isRefusalShown()) << "the sign goes after a moment";
    controller.setFocusView(nullptr);
    EXPECT_EQ(valueText(value.get()), "keep");
}

} // namespace editfield_test
