#include "ui/lists/ucolumnchooser.h"

#include <cstdio>
#include <string>

#include "foundation/object/cmbitset.h"
#include "foundation/text/ftranslationtable.h"
#include "foundation/value/uvalue.h"
#include "ui/control/ucontrol.h"
#include "ui/control/utextbutton.h"
#include "ui/control/uvaluebox.h"
#include "ui/dialog/umodaldialog.h"
#include "ui/draw/uidescription.h"
#include "ui/draw/uiwizard.h"
#include "ui/draw/udrawport.h"
#include "ui/lists/ucolumnlist.h"
#include "ui/lists/umatrixview.h"
#include "ui/view/ulabel.h"
#include "ui/view/uscheme.h"
#include "ui/window/ucontroller.h"
#include "ui/window/udesktop.h"

namespace ucolumnchooser_detail {

// "x,y,width,height" as a rectangle; false unless four integers are given.
bool parseSize(const std::string& text, URect& rect)
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    if (std::sscanf(text.c_str(), "%d,%d,%d,%d", &x, &y, &width, &height) != 4 || width < 0 || height < 0)
        return false;
    rect = URect(x, y, x + width, y + height);
    return true;
}

} // namespace ucolumnchooser_detail

// --- UChooseColumnsController

UChooseColumnsController::UChooseColumnsController(UColumnList* list, bool editDirectly) : m_editDirectly(editDirectly)
{
    if (!list)
        list = new UColumnList(3);
    else
        list->addReference();
    auto* copy = static_cast<UColumnList*>(list->clone());
    m_edited = editDirectly ? list : copy;
    m_other = editDirectly ? copy : list;
    m_edited->addDependent(this);

    (void)addBoolValue(this, kUp, "up");
    (void)addBoolValue(this, kDown, "down");
    (void)addBoolValue(this, kShow, "show");
    (void)addBoolValue(this, kHide, "hide");
    (void)addBoolValue(this, kOk, "ok");
    (void)addBoolValue(this, kCancel, "cancel");
    (void)addIntValue(0, kMaxWidth, this, kWidth, "width");
}

UChooseColumnsController::~UChooseColumnsController()
{
    // The values still point here; they go before this object does.
    removeAllValues();
    if (m_view) {
        m_view->releaseReference();
        m_view = nullptr;
    }
    m_edited->removeDependent(this);
    m_edited->releaseReference();
    m_other->releaseReference();
}

bool UChooseColumnsController::openChooseColumnsDialog()
{
    // Built from the loaded skin only: without one there is no dialog.
    UView* view = UIWizard::getOrCreate().createViewFromTemplate(kTemplateName, this);
    if (!view)
        return false;
    // The dialog may outlive nothing of ours: hold this controller while it runs.
    Orvantide::IPtr<CmObject> self = Orvantide::IPtr<CmObject>::share(this);
    m_resolved = false;
    bool shown = false;
    {
        const URect& frame = view->getFrame();
        auto dialog = Orvantide::IPtr<UModalDialog>::adopt(
            new UModalDialog({0, 0, frame.getWidth(), frame.getHeight()}, 0, view->title().c_str()));
        dialog->setController(this);
        (void)dialog->addView(view);
        if (UControl* ok = findControlByTag(view, kOk))
            dialog->setDefaultControl(ok);
        shown = dialog->runModal();
        dialog->setController(nullptr);
    }
    // Closed by the window's close box, Escape or the program: as Cancel.
    if (!m_resolved)
        cancel();
    return shown;
}

UView* UChooseColumnsController::createView(UIDescriptionNode* description, UView* parent)
{
    (void)parent;
    if (!description)
        return nullptr;
    URect placeholder;
    if (!ucolumnchooser_detail::parseSize(description->getAttribute("size"), placeholder))
        placeholder = URect(0, 0, 200, 300);
    return createView(description->getAttribute("name").c_str(), placeholder);
}

UView* UChooseColumnsController::createView(const char* name, const URect& placeholder)
{
    if (m_view || !name || std::string(name) != "columns")
        return nullptr;
    auto columns = Orvantide::IPtr<UColumnList>::adopt(new UColumnList(3));
    (void)columns->addColumn(20, nullptr, -1, 0, nullptr);
    (void)columns->addColumn(100, nullptr, -1, 0, nullptr);
    // Vertical scroll bar, frame, mouse selects rows, single selection, kept on clicks.
    auto* view = new UMatrixView(placeholder, 0xB80012, new UChooseColumnsDef(this), columns.get(), 16, 0);
    (void)view->setRowCount(m_edited->getCount());
    view->addReference();
    m_view = view;
    updateButtons(getSelectedRow());
    return view;
}

int32_t UChooseColumnsController::getSelectedRow() const
{
    return m_view ? m_view->getFirstSelectedRow() : -1;
}

void UChooseColumnsController::updateButtons(int32_t row)
{
    const UColumn* column = m_edited->getColumn(row);
    setIntValue(kWidth, column ? column->width : 0);
    setValueEnabled(kShow, column && !column->isVisible());
    setValueEnabled(kHide, column && column->isVisible());
    const bool movable = column && column->isMovable();
    setValueEnabled(kUp, movable && row > 0);
    setValueEnabled(kDown, movable && row < m_edited->getCount() - 1);
}

void UChooseColumnsController::toggleVisibility(int32_t row)
{
    const UColumn* column = m_edited->getColumn(row);
    if (!column || !column->isHideable())
        return;
    CmBitSet visible;
    if (m_edited->getVisibleSet(visible)) {
        (void)visible.set(column->number, !visible.test(column->number));
        (void)m_edited->setVisibleSet(visible);
    }
    updateButtons(row);
}

void UChooseColumnsController::moveSelected(int32_t step)
{
    if (!m_view)
        return;
    const int32_t row = getSelectedRow();
    const int32_t target = row + step;
    if (row < 0 || target < 0 || target >= m_view->getRowCount())
        return;
    if (m_edited->moveColumn(row, target)) {
        m_view->selectRow(target);
        m_view->showCell(0, target);
    }
    updateButtons(getSelectedRow());
}

void UChooseColumnsController::confirm()
{
    m_resolved = true;
    if (!m_editDirectly)
        m_other->takeStateOf(*m_edited);
    closeDialog();
}

void UChooseColumnsController::cancel()
{
    m_resolved = true;
    if (m_editDirectly)
        m_edited->takeStateOf(*m_other);
    closeDialog();
}

void UChooseColumnsController::closeDialog()
{
    UController* controller = UController::instance();
    if (!controller)
        return;
    if (UWindow* window = controller->desktop().findWindowByController(this))
        (void)window->close();
}

void UChooseColumnsController::update(CmObject* sender, int32_t message)
{
    (void)message;
    if (sender == m_edited) {
        if (m_view) {
            m_view->invalidate();
            (void)m_view->updateRect(m_view->getSizeRect());
        }
        return;
    }
    UValue* value = castTo<UValue>(sender);
    if (!value || indexOfValue(value) < 0)
        return;
    const int32_t tag = value->getTag();
    const bool on = value->getValue() != 0;
    // The buttons act once per press; the value is ready for the next one.
    if (tag != kWidth && on)
        setIntValue(tag, 0);
    switch (tag) {
    case kOk:
        if (on)
            confirm();
        break;
    case kCancel:
        if (on)
            cancel();
        break;
    case kUp:
    case kDown:
        if (on)
            moveSelected(tag == kUp ? -1 : 1);
        break;
    case kShow:
    case kHide:
        if (on)
            toggleVisibility(getSelectedRow());
        break;
    case kWidth:
        if (const UColumn* column = m_edited->getColumn(getSelectedRow()))
            (void)m_edited->setColumnWidth(column->number, value->getValue());
        updateButtons(getSelectedRow());
        break;
    default:
        break;
    }
}

// --- UChooseColumnsDef

bool UChooseColumnsDef::drawCell(UDrawPort& port, const URect& cell, int32_t column, int32_t row)
{
    const UColumn* entry = m_controller->getEditedList()->getColumn(row);
    if (!entry)
        return false;
    UScheme& scheme = UScheme::currentScheme();
    if (column == 0) {
        const int32_t size = 13;
        const platform::Rect box{cell.left + (cell.getWidth() - size) / 2, cell.top + (cell.getHeight() - size) / 2,
                                 size, size};
        scheme.drawSunkenFrame(port, box, false);
        if (entry->isVisible())
            scheme.drawCheckMark(port, {box.x + 3, box.y + 3, size - 6, size - 6},
                                 scheme.getColor(entry->isHideable() ? 13 : 21));
    } else {
        port.drawStringInRect(entry->title, {cell.left, cell.top, cell.getWidth(), cell.getHeight()},
                              UDrawDevice::kAlignLeft, 2);
    }
    return true;
}

bool UChooseColumnsDef::isDoubleClick()
{
    UController* controller = UController::instance();
    return controller && controller->isDoubleClick();
}

bool UChooseColumnsDef::onCellClick(const URect& cell, int32_t column, int32_t row, bool byKeyboard)
{
    (void)cell;
    (void)byKeyboard;
    if (!m_controller->getEditedList()->getColumn(row))
        return false;
    if (column == 0 || isDoubleClick())
        m_controller->toggleVisibility(row);
    return true;
}

bool UChooseColumnsDef::selectRow(int32_t row)
{
    m_controller->updateButtons(row);
    return true;
}
