// Key-code fields and key lists: which presses a field records and how it shows them, that an edit
// cell over such a field takes no typed text, every key with every modifier, finding the first row
// of a key in the list with paging as the fallback, and the table's cells.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "foundation/value/uvalue.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "project/gkeycommand.h"
#include "project/ukeycode.h"
#include "ui/control/ukeycodeedit.h"
#include "ui/control/utexteditcell.h"
#include "ui/control/utexteditfield.h"
#include "ui/draw/udrawport.h"
#include "ui/draw/uphysicaldrawdevice.h"
#include "ui/lists/ucolumnlist.h"
#include "ui/lists/ukeycommandmatrixdef.h"
#include "ui/lists/umatrixkeyview.h"
#include "ui/window/ucontroller.h"
#include "ui/window/udocwindow.h"

namespace keycommandfields_test {

using Orvantide::IPtr;

std::string fieldText(const UKeyCodeEdit& field)
{
    std::string text;
    field.getText(text);
    return text;
}

// Counts the change notices a view sends its dependents.
class Dependent : public CmObject {
public:
    void update(CmObject* sender, int32_t message) override
    {
        (void)sender;
        if (message == 1)
            ++changes;
    }
    int32_t changes = 0;
};

UKeyCode letter(char c, uint8_t modifiers = 0)
{
    return UKeyCode{uint8_t(c), uint8_t(UKeyCode::kLetterA + (c >= 'a' ? c - 'a' : c - 'A')), modifiers};
}

UKeyCode named(uint8_t keyIndex, uint8_t modifiers = 0) { return UKeyCode{0, keyIndex, modifiers}; }

// --- the key-code field

TEST(KeyCodeEdit, RecordsKeysButLeavesFocusPagingHelpAndLoneModifiers)
{
    constexpr uint8_t kShift = UKeyCode::kShift;
    constexpr uint8_t kCtrl = UKeyCode::kCtrl;
    struct Case {
        const char* name;
        UKeyCode key;
        const char* shown; // null: not recorded
    };
    const Case cases[] = {
        {"Shift alone", named(UKeyCode::kShiftKey, kShift), nullptr},
        {"Ctrl alone", named(UKeyCode::kCtrlKey, kCtrl), nullptr},
        {"Alt alone", named(UKeyCode::kAltKey, UKeyCode::kAlt), nullptr},
        {"Tab", named(UKeyCode::kTab), nullptr},
        {"Shift+Tab", named(UKeyCode::kTab, kShift), nullptr},
        {"PgUp", named(UKeyCode::kPageUp), nullptr},
        {"PgDown", named(UKeyCode::kPageDown), nullptr},
        {"F1", named(UKeyCode::kF1), nullptr},
        {"Ctrl+Tab", named(UKeyCode::kTab, kCtrl), "Ctrl+Tab"},
        {"Shift+PgUp", named(UKeyCode::kPageUp, kShift), "Shift+PgUp"},
        {"Shift+F1", named(UKeyCode::kF1, kShift), "Shift+F1"},
        {"the letter a", letter('a'), "A"},
        {"Ctrl+Shift+F5", named(UKeyCode::kF1 + 4, kCtrl | kShift), "Ctrl+Shift+F5"},
        {"Alt+x", letter('x', UKeyCode::kAlt), "Alt+X"},
        {"a typed comma", UKeyCode{',', 0, 0}, ","},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto field = IPtr<UKeyCodeEdit>::adopt(new UKeyCodeEdit(URect(0, 0, 120, 20), 0));
        EXPECT_TRUE(field->wantsFocus()) << "a click gives it the focus";
        field->setKeyCode(named(UKeyCode::kF1 + 11)); // F12, so that a refusal visibly keeps it
        Dependent dependent;
        field->addDependent(&dependent);
        const bool recorded = field->keyDown(c.key);
        field->removeDependent(&dependent);
        EXPECT_EQ(recorded, c.shown != nullptr);
        EXPECT_EQ(dependent.changes, recorded ? 1 : 0);
        EXPECT_EQ(fieldText(*field), c.shown ? c.shown : "F12");
        if (recorded) {
            EXPECT_EQ(field->getKeyCode().keyIndex, c.key.keyIndex);
            EXPECT_EQ(field->getKeyCode().modifiers, c.key.modifiers);
            EXPECT_EQ(field->getKeyCode().character, UKeyCode::upperCase(c.key.character));
        }
    }
}

TEST(KeyCodeEditBadInput, EveryKeyWithEveryModifier)
{
    auto field = IPtr<UKeyCodeEdit>::adopt(new UKeyCodeEdit(URect(0, 0, 120, 20), 0));
    int32_t recorded = 0;
    for (int32_t keyIndex = 0; keyIndex < 256; ++keyIndex) {
        for (int32_t modifiers = 0; modifiers < 256; modifiers += (modifiers < 16 ? 1 : 17)) {
            for (const uint8_t character : {uint8_t(0), uint8_t('q'), uint8_t(0xE9), uint8_t(0xFF)}) {
                const UKeyCode key{character, uint8_t(keyIndex), uint8_t(modifiers)};
                // Letters and digits, and the 64 named keys, with the four modifier bits.
                const bool namesKey = (keyIndex <= 64 || (keyIndex >= 128 && keyIndex <= 137) ||
                                       (keyIndex >= 145 && keyIndex <= 170)) &&
                                      modifiers < 16 && !key.isEmpty();
                const std::string before = fieldText(*field);
                const UKeyCode keptBefore = field->getKeyCode();
                const bool taken = field->keyDown(key);
                if (!namesKey) {
                    EXPECT_FALSE(taken) << "key " << keyIndex << " modifiers " << modifiers;
                }
                if (!taken) {
                    EXPECT_EQ(fieldText(*field), before);
                    EXPECT_EQ(field->getKeyCode(), keptBefore);
                    continue;
                }
                ++recorded;
                // What the field shows reads back as the same text.
                const std::string shown = fieldText(*field);
                UKeyCode back;
                std::string again;
                if (back.fromText(shown.c_str(), true))
                    back.toText(again, true, false);
                if (again != shown)
                    ADD_FAILURE() << "key " << keyIndex << " modifiers " << modifiers << " char " << int(character)
                                  << " shows \"" << shown << "\", which reads back as \"" << again << "\"";
            }
        }
    }
    EXPECT_GT(recorded, 1000);
}

// --- an edit cell over a key-code field, through the window system

class KeyFieldWindow : public ::testing::Test {
protected:
    KeyFieldWindow() : display(clock, {{0, 0, 1280, 800}}), controller(display, UController::kTopLevel)
    {
        UController::Setup setup;
        setup.displayName = "Keys";
        EXPECT_TRUE(controller.initWindowSystem(setup));
        window = std::make_unique<UDocWindow>(platform::Rect{100, 100, 400, 200}, 0, "Keys");
        EXPECT_TRUE(window->open());
    }
    ~KeyFieldWindow() override { controller.setFocusView(nullptr); }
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
    void press(UKeyCode key)
    {
        platform::DisplayEvent event;
        event.type = platform::EventType::KeyDown;
        event.key.record = key;
        inject(event);
        event.type = platform::EventType::KeyUp;
        inject(event);
    }

    platform::ManualClock clock{0};
    platform::HeadlessDisplay display;
    UController controller;
    std::unique_ptr<UDocWindow> window;
};

TEST_F(KeyFieldWindow, AnEditCellOverAKeyCodeFieldTakesNoTypedText)
{
    auto* field = new UKeyCodeEdit(URect(10, 10, 210, 32), 0);
    ASSERT_TRUE(window->addView(field));
    controller.setFocusView(field);
    UTextEditCell cell;
    cell.attach(field, field->getValueObject());
    cell.beginEditing(field->getDrawFont(), field->getBackgroundBrush(), 1);
    ASSERT_TRUE(cell.isEditing());

    typeText("abc");
    typeText("\xC3\xA9");
    std::string text;
    cell.getText(text);
    EXPECT_EQ(text, "") << "typed characters are swallowed";
    EXPECT_EQ(fieldText(*field), "");

    press(letter('k', UKeyCode::kCtrl));
    EXPECT_EQ(fieldText(*field), "Ctrl+K") << "keys are recorded by the field";
    press(named(UKeyCode::kTab));
    EXPECT_EQ(fieldText(*field), "Ctrl+K") << "Tab moves on";
    cell.endEditing();
}

// --- the key list

class KeyList : public ::testing::Test {
protected:
    KeyList()
    {
        add("File", "Open", letter('o', UKeyCode::kCtrl));
        add("Edit", "Copy", letter('c', UKeyCode::kCtrl));
        add("Edit", "Copy again", letter('C', UKeyCode::kCtrl));
        add("Transport", "Start", named(UKeyCode::kSpace));
        for (int32_t i = 0; i < 60; ++i)
            add("Filler", ("Command " + std::to_string(i)).c_str(), named(uint8_t(UKeyCode::kPad0 + i % 10), UKeyCode::kAlt));
        add("Window", "Last", named(UKeyCode::kF1 + 8, UKeyCode::kShift));
        add("Window", "No key", UKeyCode{});

        auto* columns = new UColumnList(3);
        (void)columns->addColumn(80, "Key");
        (void)columns->addColumn(80, "Category");
        (void)columns->addColumn(120, "Command");
        list = IPtr<UMatrixKeyView>::adopt(new UMatrixKeyView(URect(0, 0, 300, 160), UScrollView::kVerticalBar,
                                                              new UKeyCommandMatrixDef(&entries), columns));
        columns->releaseReference();
        list->setKeyCommands(&entries);
        list->setRowCount(static_cast<int32_t>(entries.size()));
    }
    ~KeyList() override
    {
        list = nullptr;
        for (GKeyCommand* entry : entries)
            entry->releaseReference();
    }
    void add(const char* category, const char* name, UKeyCode key)
    {
        entries.push_back(new GKeyCommand(category, name, key));
    }
    std::vector<int32_t> selectedRows() const
    {
        std::vector<int32_t> rows;
        for (int32_t row = 0; row < list->getRowCount(); ++row)
            if (list->isRowSelected(row))
                rows.push_back(row);
        return rows;
    }

    std::vector<GKeyCommand*> entries;
    IPtr<UMatrixKeyView> list;
};

TEST_F(KeyList, AKeySelectsOnlyTheFirstRowBoundToIt)
{
    list->selectRow(3);
    EXPECT_TRUE(list->keyDown(letter('c', UKeyCode::kCtrl)));
    EXPECT_EQ(selectedRows(), std::vector<int32_t>{1}) << "the second row with Ctrl+C is not looked at";
    EXPECT_EQ(list->getVerticalPosition(), 0);

    EXPECT_TRUE(list->keyDown(named(UKeyCode::kF1 + 8, UKeyCode::kShift)));
    const int32_t last = static_cast<int32_t>(entries.size()) - 2;
    EXPECT_EQ(selectedRows(), std::vector<int32_t>{last});
    const int32_t top = list->getVerticalPosition() * std::max(1, list->getVerticalStep());
    const int32_t rowTop = last * list->getRowHeight();
    EXPECT_LE(top, rowTop) << "the row is scrolled into view";
    EXPECT_GE(top + list->getVisibleHeight(), rowTop + list->getRowHeight());

    EXPECT_TRUE(list->keyDown(UKeyCode{' ', UKeyCode::kSpace, 0}));
    EXPECT_EQ(selectedRows(), std::vector<int32_t>{3});
}

TEST_F(KeyList, UnboundKeysPageOrPassOn)
{
    list->selectRow(2);
    const int32_t before = list->getVerticalPosition();
    EXPECT_TRUE(list->keyDown(named(UKeyCode::kPageDown)));
    EXPECT_GT(list->getVerticalPosition(), before) << "an unbound PgDown pages the list";
    EXPECT_EQ(selectedRows(), std::vector<int32_t>{2}) << "paging leaves the selection";
    EXPECT_TRUE(list->keyDown(named(UKeyCode::kPageUp)));
    EXPECT_EQ(list->getVerticalPosition(), before);
    EXPECT_FALSE(list->keyDown(named(UKeyCode::kF1 + 11))) << "an unbound key is not taken";
    EXPECT_FALSE(list->keyDown(named(UKeyCode::kPageDown, UKeyCode::kCtrl)));
    list->setKeyCommands(nullptr);
    EXPECT_FALSE(list->keyDown(letter('o', UKeyCode::kCtrl))) << "no list, nothing found";
}

// Logs the texts drawn and their rectangles.
class RecordingDevice : public UPhysicalDrawDevice {
public:
    explicit RecordingDevice(platform::Surface& surface) : UPhysicalDrawDevice(platform::PixelView(surface)) {}
    void drawStringInRect(std::string_view text, const platform::Rect& rect, int32_t alignment, int32_t margin) override
    {
        texts.push_back({std::string(text), rect, alignment});
        UPhysicalDrawDevice::drawStringInRect(text, rect, alignment, margin);
    }
    struct Text {
        std::string text;
        platform::Rect rect;
        int32_t alignment;
    };
    std::vector<Text> texts;
};

TEST_F(KeyList, CellsShowKeyCategoryAndCommand)
{
    UMatrixDef* definition = list->getMatrixDef();
    platform::Surface surface(300, 40);
    const int32_t emptyRow = static_cast<int32_t>(entries.size()) - 1;
    struct Case {
        int32_t column;
        int32_t row;
        bool drawn;
        const char* text; // null: nothing drawn
    };
    const Case cases[] = {
        {0, 1, true, "Ctrl+C"}, {1, 1, true, "Edit"},     {2, 1, true, "Copy"},   {0, 3, true, "Space"},
        {0, emptyRow, true, ""}, {3, 1, true, nullptr},  {0, -1, false, nullptr}, {0, 1000, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "column " << c.column << " row " << c.row);
        auto device = IPtr<RecordingDevice>::adopt(new RecordingDevice(surface));
        UDrawPort port(device.get(), {0, 0}, {0, 0, 300, 40});
        EXPECT_EQ(definition->drawCell(port, URect(10, 4, 90, 20), c.column, c.row), c.drawn);
        if (!c.text) {
            EXPECT_TRUE(device->texts.empty());
            continue;
        }
        ASSERT_EQ(device->texts.size(), 1u);
        EXPECT_EQ(device->texts[0].text, c.text);
        EXPECT_EQ(device->texts[0].rect.x, 13) << "3 pixels in from the cell's left";
        EXPECT_EQ(device->texts[0].alignment, UDrawDevice::kAlignLeft);
    }
    ASSERT_NE(definition->getRowItem(2), nullptr);
    EXPECT_STREQ(definition->getRowItem(2), "Copy again");
    EXPECT_EQ(definition->getRowItem(static_cast<int32_t>(entries.size())), nullptr);
    EXPECT_STREQ(definition->getClassName(), "UMatrixDef");
}

} // namespace keycommandfields_test
