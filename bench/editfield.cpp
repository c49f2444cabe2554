// One typed character in a full edit field, in the same run:
// - a field of 253 characters in the display's font, caret in the middle, takes one typed character
//   (insert, caret, scroll, the owner's invalidation; no paint) and gives it back with Backspace, so
//   the field stays at the 254-character edge; the pair, so one character costs at most this;
//   target at most 100 us;
// - the anchor: the field's text converted once to UTF-8.
#include <cstdint>
#include <string>

#include <benchmark/benchmark.h>

#include "foundation/value/ustringvalue.h"
#include "platform/codepage.h"
#include "ui/control/utextedit.h"
#include "ui/control/utexteditfield.h"
#include "ui/view/uview.h"

namespace editfield_bench {

namespace {

// The root is an open window; invalidation is only counted.
class FieldHost : public UViewHost {
public:
    explicit FieldHost(UView& root) : m_root(root), m_previous(UView::host()) { UView::setHost(this); }
    ~FieldHost() override { UView::setHost(m_previous); }
    bool isWindow(const UView* root) const override { return root == &m_root; }
    bool isWindowOpen(const UView* window) const override { return window == &m_root; }
    UView* focusView() const override { return m_focus; }
    void setFocusView(UView* view) override
    {
        if (m_focus)
            m_focus->focusLost();
        m_focus = view;
        if (m_focus)
            m_focus->focusGained();
    }
    uint32_t lastButtons() const override { return 0; }
    bool invalidateWindow(UView*, const Orvantide::Rect&) override
    {
        ++invalidations;
        return true;
    }
    bool validateWindow(UView*, const Orvantide::Rect&) override { return false; }

    int64_t invalidations = 0;

private:
    UView& m_root;
    UViewHost* m_previous;
    UView* m_focus = nullptr;
};

std::string fieldText()
{
    std::string text;
    for (int32_t i = 0; i < UTextEditField::kTextLimit - 1; ++i)
        text.push_back(static_cast<char>(i % 7 == 6 ? ' ' : 'a' + i % 26));
    return text;
}

void BM_EditFieldTypedCharacter(benchmark::State& state)
{
    UView root(URect(0, 0, 400, 100), "window");
    FieldHost host(root);
    auto value = Orvantide::IPtr<UStringValue>::adopt(new UStringValue);
    value->setText(fieldText().c_str());
    auto* edit = new UTextEdit(URect(10, 10, 210, 32), UTextEdit::kNoSizeToFit, value.get(), nullptr, -1);
    (void)root.addView(edit);
    host.setFocusView(edit);
    if (!edit->isEditing()) {
        state.SkipWithError("the field did not open");
        return;
    }
    UTextEditCell& cell = edit->cell();
    cell.select(UTextEditField::kTextLimit / 2, UTextEditField::kTextLimit / 2);
    const UKeyCode backspace{0, UKeyCode::kBackspace, 0};
    for (auto _ : state) {
        cell.typeText("x");
        (void)cell.keyDown(backspace);
    }
    benchmark::DoNotOptimize(host.invalidations);
    state.SetLabel("type + Backspace at 253/254 characters");
    host.setFocusView(nullptr);
}
BENCHMARK(BM_EditFieldTypedCharacter)->Name("BM_EditFieldTypedCharacter/ours");

void BM_EditFieldTextToUtf8(benchmark::State& state)
{
    const std::string text = fieldText() + "x";
    std::string utf8;
    utf8.reserve(text.size() * 3);
    for (auto _ : state) {
        if (!platform::ansiToUtf8(text, utf8)) {
            state.SkipWithError("no conversion");
            return;
        }
        benchmark::DoNotOptimize(utf8.data());
    }
    state.SetLabel("anchor: the 254 characters to UTF-8 once");
}
BENCHMARK(BM_EditFieldTextToUtf8)->Name("BM_EditFieldTypedCharacter/utf8-anchor");

} // namespace

} // namespace editfield_bench
