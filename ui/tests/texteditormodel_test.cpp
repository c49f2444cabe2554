// The editor's text model without a window: random edits, undos and redos against a plain string
// model (text, selection, line index), the undo limit and typing runs, line ends, words and search.

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "ui/text/utextmodel.h"

namespace texteditormodel_test {

namespace {

// The plain model: whole snapshots for undo and redo.
struct Reference {
    struct State {
        std::string text;
        int caret = 0;
        int anchor = 0;
    };
    struct Step {
        State before;
        State after;
    };
    State now;
    std::vector<Step> undo;
    std::vector<Step> redo;
    bool run = false;

    int lo() const { return std::min(now.caret, now.anchor); }
    int hi() const { return std::max(now.caret, now.anchor); }
    void select(int a, int c)
    {
        const int n = int(now.text.size());
        now.anchor = std::clamp(a, 0, n);
        now.caret = std::clamp(c, 0, n);
        run = false;
    }
    void replace(const std::string& with, bool typing)
    {
        if (with.empty() && lo() == hi())
            return;
        const bool joins = typing && run && lo() == hi() && !undo.empty();
        const State before = now;
        now.text = now.text.substr(0, size_t(lo())) + with + now.text.substr(size_t(hi()));
        now.caret = now.anchor = lo() + int(with.size());
        redo.clear();
        if (joins) {
            undo.back().after = now;
        } else {
            undo.push_back({before, now});
            if (undo.size() > size_t(UTextModel::kUndoLimit))
                undo.erase(undo.begin());
        }
        run = typing;
    }
    void back()
    {
        if (lo() == hi()) {
            if (now.caret == 0)
                return;
            now.anchor = now.caret - 1;
        }
        run = false;
        replace("", false);
    }
    void forward()
    {
        if (lo() == hi()) {
            if (now.caret >= int(now.text.size()))
                return;
            now.anchor = now.caret + 1;
        }
        run = false;
        replace("", false);
    }
    void doUndo()
    {
        run = false;
        if (undo.empty())
            return;
        now = undo.back().before;
        redo.push_back(undo.back());
        undo.pop_back();
    }
    void doRedo()
    {
        run = false;
        if (redo.empty())
            return;
        now = redo.back().after;
        undo.push_back(redo.back());
        redo.pop_back();
    }
    std::vector<int> lineStarts() const
    {
        std::vector<int> starts{0};
        for (size_t i = 0; i < now.text.size(); ++i)
            if (now.text[i] == '\n')
                starts.push_back(int(i) + 1);
        return starts;
    }
};

void expectSame(const UTextModel& model, const Reference& ref, int step)
{
    ASSERT_EQ(model.text(), ref.now.text) << "step " << step;
    ASSERT_EQ(model.caret(), ref.now.caret) << "step " << step;
    ASSERT_EQ(model.anchor(), ref.now.anchor) << "step " << step;
    const std::vector<int> starts = ref.lineStarts();
    ASSERT_EQ(model.lineCount(), int(starts.size())) << "step " << step;
    for (size_t line = 0; line < starts.size(); ++line) {
        ASSERT_EQ(model.lineStart(int(line)), starts[line]) << "step " << step << " line " << line;
        const int end = line + 1 < starts.size() ? starts[line + 1] - 1 : int(ref.now.text.size());
        ASSERT_EQ(model.lineEnd(int(line)), end) << "step " << step << " line " << line;
        ASSERT_EQ(model.lineFromChar(starts[line]), int(line)) << "step " << step;
        ASSERT_EQ(model.lineFromChar(end), int(line)) << "step " << step;
    }
}

} // namespace

TEST(TextModel, RandomEditsUndosAndRedosMatchAPlainString)
{
    std::mt19937 random(54);
    UTextModel model;
    Reference ref;
    model.setText("first line\nsecond\n\nlast");
    ref.now.text = "first line\nsecond\n\nlast";
    const std::vector<std::string> pieces = {"x", "yz", "\n", "a\nb", "\n\n", "word ", "\t"};
    for (int step = 0; step < 4000; ++step) {
        const int n = int(ref.now.text.size());
        switch (random() % 9) {
        case 0: {
            const int a = int(random() % uint32_t(n + 1));
            const int c = random() % 3 == 0 ? int(random() % uint32_t(n + 1)) : a;
            model.select(a, c);
            ref.select(a, c);
            break;
        }
        case 1:
        case 2: {
            const std::string& piece = pieces[random() % pieces.size()];
            model.replaceSelection(piece, true);
            ref.replace(piece, true);
            break;
        }
        case 3: {
            const std::string& piece = pieces[random() % pieces.size()];
            model.replaceSelection(piece, false);
            ref.replace(piece, false);
            break;
        }
        case 4:
            model.deleteBackward();
            ref.back();
            break;
        case 5:
            model.deleteForward();
            ref.forward();
            break;
        case 6:
        case 7:
            model.undo();
            ref.doUndo();
            break;
        default:
            model.redo();
            ref.doRedo();
            break;
        }
        expectSame(model, ref, step);
        if (HasFatalFailure())
            return;
    }
}

TEST(TextModel, KeepsFiveHundredUndoSteps)
{
    UTextModel model;
    std::vector<std::string> states{model.text()};
    for (int i = 0; i < 600; ++i) {
        model.select(model.length(), model.length());   // ends any typing run
        ASSERT_TRUE(model.replaceSelection(std::to_string(i % 10), false));
        states.push_back(model.text());
    }
    int undone = 0;
    while (model.undo())
        ++undone;
    EXPECT_EQ(undone, UTextModel::kUndoLimit);
    EXPECT_EQ(model.text(), states[600 - UTextModel::kUndoLimit]);
    int redone = 0;
    while (model.redo())
        ++redone;
    EXPECT_EQ(redone, UTextModel::kUndoLimit);
    EXPECT_EQ(model.text(), states.back());
}

TEST(TextModel, ATypingRunIsOneStep)
{
    UTextModel model;
    model.setText("ab");
    model.select(1, 1);
    for (const char* c : {"x", "y", "\n", "z"})
        model.replaceSelection(c, true);
    EXPECT_EQ(model.text(), "axy\nzb");
    EXPECT_EQ(model.undoDepth(), 1);
    model.select(0, 0);   // a caret move ends the run
    model.replaceSelection("q", true);
    EXPECT_EQ(model.undoDepth(), 2);
    ASSERT_TRUE(model.undo());
    ASSERT_TRUE(model.undo());
    EXPECT_EQ(model.text(), "ab");
    EXPECT_EQ(model.caret(), 1);
}

TEST(TextModel, TurnsEveryLineEndIntoALineFeed)
{
    struct Case {
        const char* in;
        const char* out;
        int lines;
    };
    const Case cases[] = {
        {"a\r\nb", "a\nb", 2},
        {"a\rb\r", "a\nb\n", 3},
        {"a\r\r\nb", "a\n\nb", 3},
        {"\r\n\r\n", "\n\n", 3},
        {"plain", "plain", 1},
    };
    for (const Case& c : cases) {
        UTextModel model;
        model.setText(c.in);
        EXPECT_EQ(model.text(), c.out) << c.in;
        EXPECT_EQ(model.lineCount(), c.lines) << c.in;
        UTextModel inserted;
        inserted.replaceSelection(c.in);
        EXPECT_EQ(inserted.text(), c.out) << c.in;
        EXPECT_EQ(inserted.lineCount(), c.lines) << c.in;
    }
}

TEST(TextModel, MovesByWords)
{
    UTextModel model;
    model.setText("one, two_2  \xE9t\xE9\nnext");
    struct Case {
        int from;
        int left;
        int right;
    };
    const Case cases[] = {
        {0, 0, 5},     // "one" and ", " to "two_2"
        {5, 0, 12},    // "two_2" is one word; blanks follow
        {14, 12, 15},  // "été" is a word of the code page; the line end stops
        {15, 12, 16},
        {16, 12, 20},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(model.wordLeft(c.from), c.left) << c.from;
        EXPECT_EQ(model.wordRight(c.from), c.right) << c.from;
    }
    int start = 0, end = 0;
    model.wordAround(7, start, end);
    EXPECT_EQ(model.textRange(start, end), "two_2");
    model.wordAround(15, start, end);   // on the line end: the word before it
    EXPECT_EQ(model.textRange(start, end), "\xE9t\xE9");
}

TEST(TextModel, FindsWithCaseWholeWordAndDirection)
{
    UTextModel model;
    model.setText("Cat scatter CAT cat\n\xC9t\xE9 \xE9t\xE9");
    struct Case {
        const char* what;
        int from;
        int flags;
        bool down;
        int found;
    };
    const int whole = UTextModel::kWholeWord;
    const int match = UTextModel::kMatchCase;
    const Case cases[] = {
        {"cat", 0, 0, true, 0},
        {"cat", 1, 0, true, 5},
        {"cat", 1, whole, true, 12},
        {"cat", 1, match, true, 5},
        {"cat", 6, match | whole, true, 16},
        {"CAT", 0, match, true, 12},
        {"cat", 0, 0, false, 16},
        {"cat", 0, whole | match, false, 16},
        {"\xE9t\xE9", 0, 0, true, 20},   // É folds to é
        {"\xE9t\xE9", 0, match, true, 24},
        {"dog", 0, 0, true, -1},
        {"cat", 17, 0, true, -1},
        {"", 0, 0, true, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(model.find(c.what, c.from, -1, c.flags, c.down), c.found)
            << c.what << " from " << c.from << " flags " << c.flags << (c.down ? " down" : " up");
}

TEST(TextModel, TellsItsObserverOfEveryChange)
{
    UTextModel model;
    std::vector<std::vector<int>> heard;
    model.setEditHook([&](int32_t position, int32_t removed, int32_t inserted) {
        heard.push_back({position, removed, inserted});
    });
    model.setText("abc");
    model.select(1, 2);
    model.replaceSelection("XY");
    model.undo();
    const std::vector<std::vector<int>> expected = {{0, 0, 3}, {1, 1, 2}, {1, 2, 1}};
    EXPECT_EQ(heard, expected);
}

} // namespace texteditormodel_test
