#pragma once

#include "ui/view/uview.h"

class UCursor;

// A view that shows its cursor while the mouse is over it. The cursor is held by reference. UI thread.
class UCursorView : public UView {
    CM_DECLARE_CLASS(UCursorView, UView)
public:
    UCursorView() = default;
    // Takes a reference of its own to the cursor (null: none).
    UCursorView(const platform::Rect& frame, const char* title, UCursor* cursor);
    UCursorView(const UCursorView&) = delete;
    UCursorView& operator=(const UCursorView&) = delete;
    ~UCursorView() override;

    UCursor* cursor() const { return m_cursor; }
    // Hands the window system a reference to the cursor with this view as its owner; false without
    // a cursor or a window system.
    bool updateCursor(platform::Point point) override;

private:
    UCursor* m_cursor = nullptr;   // held
};
