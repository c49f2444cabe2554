#pragma once

#include <cstdint>

#include "foundation/object/fstring.h"
#include "foundation/value/fcontroller.h"
#include "foundation/value/uvaluecontainer.h"
#include "ui/control/ucontrol.h"

class CmLinkedList;
class FDefaults;
class UStringListValue;
class UTextEditorView;
class UView;
class UWindow;

// The small button at the right end of a search field: it opens the field's history (its value, a
// string list value) as a pop-up list below the field, right-aligned with the button, and puts the
// chosen text into the field, sent as typing would be. UI thread.
class UFindHistoryButton : public UControl {
    CM_DECLARE_CLASS(UFindHistoryButton, UControl)
public:
    // The field's value gains a reference; the list is `listWidth` wide (at least the button's width).
    UFindHistoryButton(const URect& frame, UValue* history, UValue* field, int32_t listWidth);
    UFindHistoryButton(const UFindHistoryButton&) = delete;
    UFindHistoryButton& operator=(const UFindHistoryButton&) = delete;
    ~UFindHistoryButton() override;

    // The chosen row; -1 when the history is empty or the list closed without a choice.
    int32_t openHistory();

    void draw(UDrawPort& port, const platform::Rect& update) override;
    bool onMouseDown(platform::Point point) override;

private:
    UValue* m_field = nullptr;   // one reference
    int32_t m_listWidth = 0;
};

// The controller of a text editor's floating "Find" dialog. It keeps the search text, a search
// history and the two options in the settings set of its name ("FindHistory", "Match Case",
// "Match Whole Word") and runs the editor's search. The history grows while the dialog is open;
// only "close" writes it back, and the next dialog shows its first 31 texts.
//
// The owner is any object that leads to one text editor: the editor itself, or a view or window
// holding one. UI thread.
class UTextFindConroller : public FController {
    CM_DECLARE_CLASS(UTextFindConroller, FController)
public:
    enum Tag : int32_t { kFindText = 0, kMatchCase = 1, kMatchWholeWord = 2, kFindNext = 3, kClose = 4, kHistory = 5 };
    static constexpr int32_t kHistoryShown = 31;
    // A selection this long or longer is no search text.
    static constexpr int32_t kSelectionLimit = 50;
    static constexpr const char* kTemplateName = "FindTextDialog";

    // Retains the owner.
    UTextFindConroller(CmObject* owner, const char* settingsName);
    UTextFindConroller(const UTextFindConroller&) = delete;
    UTextFindConroller& operator=(const UTextFindConroller&) = delete;
    ~UTextFindConroller() override;

    // The dialog in a floating panel owned by the window (null: the desktop's); the caller holds the
    // panel's reference. Null name: the skin's "FindTextDialog"; null without it.
    [[nodiscard]] Orvantide::IPtr<UWindow> openDialog(UWindow* ownerWindow, const char* templateName);

    UValue* findValue(const char* name) override;
    // The skin's "history" view: the history button beside the search field; null for other names.
    UView* createView(UIDescriptionNode* description, UView* parent) override;
    CmObject* getOwner() override { return m_owner; }
    int32_t handleMessage(FMessage& message) override { return notify(message); }
    // "ModelCompare" and "Windowized".
    int32_t notify(FMessage& message) override;
    // The values' changes, by tag.
    void update(CmObject* sender, int32_t message) override;

    UTextEditorView* getEditor() const;
    UStringListValue* getHistoryValue() const;
    const FString& getSettingsName() const { return m_settingsName; }

private:
    FDefaults* settings() const;
    void find(bool fromText);
    void closeDialog();
    static UView* controlOfValue(UView* root, const UValue* value);

    UValueContainer m_values;
    CmObject* m_owner = nullptr;   // one reference
    FString m_settingsName;
    CmLinkedList* m_history = nullptr;   // owned by the settings set
};
