#pragma once

#include <cstdint>
#include <string>

#include "foundation/graphics/ufont.h"
#include "ui/dialog/umodaldialog.h"
#include "ui/window/udocwindow.h"
#include "ui/window/upanel.h"

class UTextEditorBuffer;
class UTextEditorView;

// The containers that hold exactly one text editor, which fills them and follows all four edges.
// The window kinds pass setFont on to the editor and answer "ModelCompare" (1 when the object
// argument "Model" is the editor's buffer). UI thread.

// A document window over a buffer.
class UTextEditorWindow : public UDocWindow {
    CM_DECLARE_CLASS(UTextEditorWindow, UDocWindow)
public:
    UTextEditorWindow(const platform::Rect& frame, const char* title, UTextEditorBuffer* buffer, int32_t options,
                      const UFont* font = nullptr);

    void setFont(const UFont* font);
    UTextEditorView* getEditor() const;
    int32_t notify(FMessage& message) override;
};

// A floating panel over a buffer.
class UTextEditorPanel : public UPanel {
    CM_DECLARE_CLASS(UTextEditorPanel, UPanel)
public:
    UTextEditorPanel(const platform::Rect& frame, const char* title, UTextEditorBuffer* buffer, int32_t options,
                     const UFont* font = nullptr);

    void setFont(const UFont* font);
    UTextEditorView* getEditor() const;
    int32_t notify(FMessage& message) override;
};

// A modal dialog with one editor, OK and Cancel. The caller sets text and font, runs it and reads
// getText and isCancelled (true until OK is pressed).
class UTextEditorDialog : public UModalDialog {
    CM_DECLARE_CLASS(UTextEditorDialog, UModalDialog)
public:
    UTextEditorDialog(const platform::Rect& frame, const char* title, int32_t options);

    void setText(const char* text);
    void setFont(const UFont* font);
    // The editor's text while shown, else the text kept.
    const std::string& getText();
    bool isCancelled() const { return m_cancelled; }
    UTextEditorView* getEditor() const { return m_editor; }

    void attached(UView* to) override;
    // OK (tag 1) and Cancel (tag -1) close the dialog.
    void update(CmObject* sender, int32_t message) override;

private:
    UTextEditorView* m_editor = nullptr;   // a subview
    UFont m_font;
    std::string m_text;
    bool m_cancelled = true;
};
