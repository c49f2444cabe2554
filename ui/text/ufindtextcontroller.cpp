#include "ui/text/ufindtextcontroller.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/message/fmessage.h"
#include "foundation/message/fmessenger.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cmlinkedlist.h"
#include "foundation/object/cmstring.h"
#include "foundation/settings/fdefaultpool.h"
#include "foundation/settings/fdefaults.h"
#include "foundation/text/cmbuffer.h"
#include "foundation/text/ftranslationtable.h"
#include "foundation/value/ustringlistvalue.h"
#include "foundation/value/ustringvalue.h"
#include "ui/control/ucheckbox.h"
#include "ui/control/utextbutton.h"
#include "ui/control/utextedit.h"
#include "ui/draw/udrawport.h"
#include "ui/draw/uidescription.h"
#include "ui/draw/uiwizard.h"
#include "ui/lists/ustringlist.h"
#include "ui/text/utexteditorview.h"
#include "ui/view/uscheme.h"
#include "ui/window/ucontroller.h"
#include "ui/window/udesktop.h"
#include "ui/window/upanel.h"

CM_CLASS_WITHOUT_RECORD(UTextFindConroller)
CM_CLASS_WITHOUT_RECORD(UFindHistoryButton)

namespace findtext_detail {

constexpr const char* kHistoryKey = "FindHistory";
constexpr const char* kMatchCaseKey = "Match Case";
constexpr const char* kWholeWordKey = "Match Whole Word";

bool isOn(CmObject* value)
{
    return value && value->isA("UValue") && static_cast<UValue*>(value)->getValue() != 0;
}

std::string textOf(const UValue* value)
{
    Orvantide::String text;
    if (value)
        value->toString(text);
    return text.getText() ? text.getText() : "";
}

constexpr int32_t kHistoryButtonWidth = 16;
// The history list opens as wide as the search field and its button.
constexpr int32_t kHistoryListWidth = 200;

} // namespace findtext_detail

UTextFindConroller::UTextFindConroller(CmObject* owner, const char* settingsName)
    : m_owner(owner), m_settingsName(settingsName ? settingsName : "")
{
    if (m_owner)
        m_owner->addReference();
    FDefaults* set = settings();
    if (set) {
        m_history = static_cast<CmLinkedList*>(set->getObject(findtext_detail::kHistoryKey, "CmLinkedList"));
        if (!m_history) {
            auto fresh = Orvantide::IPtr<CmLinkedList>::adopt(new CmLinkedList);
            (void)fresh->setOwnership(CmContainer::kOwned);
            m_history = fresh.get();
            (void)set->setObject(findtext_detail::kHistoryKey, Orvantide::IPtr<CmObject>::share(fresh.get()));
        }
    }
    auto* findText = static_cast<UStringValue*>(m_values.addStringValue(this, kFindText, "findText"));
    UValue* matchCase = m_values.addBoolValue(this, kMatchCase, "matchCase");
    UValue* wholeWord = m_values.addBoolValue(this, kMatchWholeWord, "matchWholeWord");
    (void)m_values.addBoolValue(this, kFindNext, "findNext");
    (void)m_values.addBoolValue(this, kClose, "close");
    auto* history = static_cast<UStringListValue*>(m_values.addStringListValue(this, kHistory, "history"));
    if (set) {
        matchCase->setValue(set->getInt(findtext_detail::kMatchCaseKey) != 0 ? 1 : 0);
        wholeWord->setValue(set->getInt(findtext_detail::kWholeWordKey) != 0 ? 1 : 0);
    }
    if (m_history)
        for (int32_t i = 0; i < m_history->count() && history->countItems() < kHistoryShown; ++i) {
            CmObject* element = m_history->at(i);
            if (element && element->isA("CmString"))
                history->addItem(static_cast<CmString*>(element)->getText());
        }

    std::string initial;
    if (UTextEditorView* editor = getEditor()) {
        int32_t start = 0, end = 0;
        (void)editor->getSelection(&start, &end);
        CmBuffer selected;
        if (end > start && end - start < kSelectionLimit && editor->getSelectedText(&selected))
            initial = reinterpret_cast<const char*>(selected.getBuffer().getData());
    }
    if (initial.empty() && history->countItems() > 0)
        initial = history->getItemText(0);
    findText->setText(initial.c_str());
}

UTextFindConroller::~UTextFindConroller()
{
    m_values.removeAllValues();
    if (m_owner)
        m_owner->releaseReference();
}

FDefaults* UTextFindConroller::settings() const
{
    return FDefaultPool::global().getDefaults(m_settingsName.getText() ? m_settingsName.getText() : "", 0, true);
}

UView* UTextFindConroller::createView(UIDescriptionNode* description, UView* parent)
{
    (void)parent;
    if (!description || description->getAttribute("name") != "history")
        return nullptr;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    URect frame(0, 0, findtext_detail::kHistoryButtonWidth, 20);
    if (std::sscanf(description->getAttribute("size").c_str(), "%d,%d,%d,%d", &x, &y, &width, &height) == 4 &&
        width >= 0 && height >= 0)
        frame = URect(x, y, x + width, y + height);
    return new UFindHistoryButton(frame, findValue("history"), findValue("findText"), findtext_detail::kHistoryListWidth);
}

UValue* UTextFindConroller::findValue(const char* name)
{
    return m_values.findValue(name);
}

UStringListValue* UTextFindConroller::getHistoryValue() const
{
    return static_cast<UStringListValue*>(const_cast<UValueContainer&>(m_values).findValueByTag(kHistory));
}

UTextEditorView* UTextFindConroller::getEditor() const
{
    if (!m_owner)
        return nullptr;
    if (m_owner->isA("UTextEditorView"))
        return static_cast<UTextEditorView*>(m_owner);
    if (!m_owner->isA("UView"))
        return nullptr;
    std::vector<UView*> found;
    static_cast<UView*>(m_owner)->collectViews("UTextEditorView", found, true);
    return found.empty() ? nullptr : static_cast<UTextEditorView*>(found.front());
}

Orvantide::IPtr<UWindow> UTextFindConroller::openDialog(UWindow* ownerWindow, const char* templateName)
{
    UIWizard& wizard = UIWizard::getOrCreate();
    // Built from the loaded skin only: without one there is no dialog.
    if (!templateName)
        templateName = kTemplateName;
    UView* view = wizard.createViewFromTemplate(templateName, this);
    if (!view)
        return {};
    const URect& frame = view->getFrame();
    auto panel = Orvantide::IPtr<UWindow>::adopt(
        new UPanel(platform::Rect{50, 50, frame.getWidth(), frame.getHeight()}, 0, translateText("Find")));
    // Each settings name remembers a position of its own.
    panel->setName(m_settingsName.getText());
    (void)view->setFrame(URect(0, 0, frame.getWidth(), frame.getHeight()), false);
    (void)panel->addView(view);
    panel->setController(this);
    if (ownerWindow)
        panel->setOwner(ownerWindow);
    (void)panel->open();
    FMessage windowized("Windowized");
    windowized.setObjectArg("Window", panel.get());
    (void)notify(windowized);
    return panel;
}

UView* UTextFindConroller::controlOfValue(UView* root, const UValue* value)
{
    if (!root || !value)
        return nullptr;
    std::vector<UView*> controls;
    root->collectViews("UControl", controls, true);
    for (UView* view : controls)
        if (static_cast<UControl*>(view)->getValueObject() == value && view->wantsFocus())
            return view;
    return nullptr;
}

int32_t UTextFindConroller::notify(FMessage& message)
{
    if (message.hasName("ModelCompare"))
        return message.getObjectArg("Model") == m_owner ? 1 : 0;
    if (message.hasName("Windowized")) {
        CmObject* window = message.getObjectArg("Window");
        if (window && window->isA("UWindow")) {
            auto* w = static_cast<UWindow*>(window);
            if (UView* control = controlOfValue(w, findValue("findText"))) {
                w->setFocusView(control);
                w->activate();
            }
        }
        return 1;
    }
    return 0;
}

void UTextFindConroller::update(CmObject* sender, int32_t message)
{
    if (message != UValue::kMessageChanged || !sender || !sender->isA("UValue"))
        return;
    switch (static_cast<UValue*>(sender)->getTag()) {
    case kClose:
        if (findtext_detail::isOn(sender))
            closeDialog();
        break;
    case kFindNext:
        if (findtext_detail::isOn(sender))
            find(false);
        break;
    case kFindText:
        find(true);
        break;
    default:
        break;
    }
}

void UTextFindConroller::find(bool fromText)
{
    const std::string text = findtext_detail::textOf(findValue("findText"));
    UTextEditorView* editor = getEditor();
    if (text.empty() || !editor)
        return;
    UStringListValue* history = getHistoryValue();
    const int32_t index = history->indexOfText(text.c_str());
    if (index >= 0)
        (void)history->removeItemAt(index);
    history->prependItem(text.c_str());
    int32_t flags = 0;
    if (findtext_detail::isOn(findValue("matchCase")))
        flags |= UTextEditorView::kMatchCaseFlag;
    if (findtext_detail::isOn(findValue("matchWholeWord")))
        flags |= UTextEditorView::kWholeWordFlag;
    if (!editor->findText(text.c_str(), flags) || !fromText)
        return;
    UController* controller = UController::instance();
    UWindow* window = controller ? controller->desktop().findWindowByController(this) : nullptr;
    if (UView* button = controlOfValue(window, findValue("findNext")))
        controller->setFocusView(button);
}

void UTextFindConroller::closeDialog()
{
    UController* controller = UController::instance();
    UWindow* window = controller ? controller->desktop().findWindowByController(this) : nullptr;
    if (!window)
        return;
    if (FMessenger* messenger = FMessenger::instance())
        messenger->post(window, new FMessage("closeWindow"), true);
    UStringListValue* history = getHistoryValue();
    if (m_history) {
        m_history->removeAll();
        (void)m_history->setOwnership(CmContainer::kOwned);
        for (int32_t i = 0; i < history->countItems(); ++i)
            (void)m_history->append(new CmString(history->getItemText(i)));
    }
    if (FDefaults* set = settings()) {
        (void)set->setInt(findtext_detail::kMatchCaseKey, findtext_detail::isOn(findValue("matchCase")) ? 1 : 0);
        (void)set->setInt(findtext_detail::kWholeWordKey, findtext_detail::isOn(findValue("matchWholeWord")) ? 1 : 0);
    }
}

// --- the history button

UFindHistoryButton::UFindHistoryButton(const URect& frame, UValue* history, UValue* field, int32_t listWidth)
    : UControl(frame, "history", history), m_field(field), m_listWidth(std::max(listWidth, frame.getWidth()))
{
    if (m_field)
        m_field->addReference();
}

UFindHistoryButton::~UFindHistoryButton()
{
    if (m_field)
        m_field->releaseReference();
}

int32_t UFindHistoryButton::openHistory()
{
    UValue* value = getValueObject();
    if (!value || !value->isA("UStringListValue"))
        return -1;
    auto* history = static_cast<UStringListValue*>(value);
    if (history->countItems() == 0)
        return -1;
    // A copy: sending the chosen text reorders the history.
    std::vector<std::string> texts;
    texts.reserve(size_t(history->countItems()));
    for (int32_t i = 0; i < history->countItems(); ++i)
        texts.emplace_back(history->getItemText(i));
    auto list = Orvantide::IPtr<UStringList>::adopt(new UStringList(URect(0, 0, m_listWidth, 16), 0, 0, nullptr));
    list->setStrings(texts);
    // The text in the field shows as the current row.
    if (m_field) {
        const int32_t current = history->indexOfText(findtext_detail::textOf(m_field).c_str());
        if (current >= 0)
            list->setSelection(current);
    }
    Orvantide::Point below{getWidth() - m_listWidth, getHeight()};
    (void)localToScreen(below);
    const int32_t chosen = list->popup({below.x, below.y});
    if (chosen < 0 || chosen >= int32_t(texts.size()))
        return -1;
    if (m_field && m_field->isA("UStringValue"))
        static_cast<UStringValue*>(m_field)->setTextAndSend(texts[size_t(chosen)].c_str());
    return chosen;
}

void UFindHistoryButton::draw(UDrawPort& port, const platform::Rect& update)
{
    (void)update;
    const platform::Rect rect{0, 0, getWidth(), getHeight()};
    UScheme::currentScheme().drawButton(port, rect, "");
    // A small arrow pointing down, 7 pixels wide.
    const platform::Color ink = UScheme::currentScheme().textColor();
    const int32_t left = rect.width / 2 - 3;
    const int32_t top = rect.height / 2 - 2;
    for (int32_t row = 0; row < 4; ++row)
        port.fillRect(platform::Rect{left + row, top + row, 7 - 2 * row, 1}, ink);
}

bool UFindHistoryButton::onMouseDown(platform::Point point)
{
    (void)point;
    (void)openHistory();
    return true;
}
