#pragma once

#include <cstdint>

#include "platform/draw.h"
#include "ui/view/uview.h"

// A view host for benchmarks: the root is the window, invalid areas are gathered for the next paint.
class BenchViewHost : public UViewHost {
public:
    explicit BenchViewHost(UView& root) : m_root(root), m_previous(UView::host()) { UView::setHost(this); }
    ~BenchViewHost() override { UView::setHost(m_previous); }
    BenchViewHost(const BenchViewHost&) = delete;
    BenchViewHost& operator=(const BenchViewHost&) = delete;

    bool isWindow(const UView* root) const override { return root == &m_root; }
    bool isWindowOpen(const UView* window) const override { return window == &m_root; }
    UView* focusView() const override { return nullptr; }
    void setFocusView(UView*) override {}
    uint32_t lastButtons() const override { return 0; }
    bool invalidateWindow(UView*, const Orvantide::Rect& rect) override
    {
        const platform::Rect r{rect.left, rect.top, rect.getWidth(), rect.getHeight()};
        invalid = invalid.isEmpty() ? r : invalid.united(r);
        return true;
    }
    bool validateWindow(UView*, const Orvantide::Rect&) override { return false; }

    platform::Rect invalid;

private:
    UView& m_root;
    UViewHost* m_previous;
};
