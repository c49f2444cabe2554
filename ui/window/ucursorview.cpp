#include "ui/window/ucursorview.h"

#include "foundation/object/cmclassinfo.h"
#include "ui/draw/ucursor.h"
#include "ui/window/ucontroller.h"

CM_REGISTER_CLASS(UCursorView, 0)

UCursorView::UCursorView(const platform::Rect& frame, const char* title, UCursor* cursor)
    : UView(frame, title), m_cursor(cursor)
{
    if (m_cursor)
        m_cursor->addReference();
}

UCursorView::~UCursorView()
{
    if (m_cursor)
        m_cursor->releaseReference();
}

bool UCursorView::updateCursor(platform::Point point)
{
    (void)point;
    UController* controller = UController::instance();
    if (!m_cursor || !controller)
        return false;
    m_cursor->addReference();
    return controller->setCursor(m_cursor, this);
}
