#include "ui/text/utexteditorwindow.h"

#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/text/cmbuffer.h"
#include "foundation/value/uvalue.h"
#include "ui/text/utexteditorbuffer.h"
#include "ui/text/utexteditorview.h"
#include "ui/view/uscheme.h"

CM_CLASS_WITHOUT_RECORD(UTextEditorWindow)
CM_CLASS_WITHOUT_RECORD(UTextEditorPanel)
CM_CLASS_WITHOUT_RECORD(UTextEditorDialog)

namespace texteditorwindow_detail {

constexpr uint32_t kWindowStyle = 0x30FB;
constexpr uint32_t kDialogStyle = 0x1001;
constexpr int16_t kFollowAllEdges = 0xF00;

UTextEditorView* firstEditor(const UView& window)
{
    UView* first = window.getFirstSubview();
    return first && first->isA("UTextEditorView") ? static_cast<UTextEditorView*>(first) : nullptr;
}

void addEditor(UWindow& window, UTextEditorBuffer* buffer, int32_t options, const UFont* font)
{
    auto* editor = new UTextEditorViewWithBuffer(URect(0, 0, window.getWidth(), window.getHeight()), buffer, options);
    if (font)
        editor->setFont(font);
    editor->setAutosizeFlags(kFollowAllEdges);
    (void)window.addView(editor);   // the window takes our reference
    window.setFocusView(editor);
}

int32_t compareModel(const UView& window, FMessage& message)
{
    UTextEditorView* editor = firstEditor(window);
    UTextEditorBuffer* buffer = editor ? editor->getBuffer() : nullptr;
    return buffer && message.getObjectArg("Model") == buffer ? 1 : 0;
}

} // namespace texteditorwindow_detail

UTextEditorWindow::UTextEditorWindow(const platform::Rect& frame, const char* title, UTextEditorBuffer* buffer,
                                     int32_t options, const UFont* font)
    : UDocWindow(frame, texteditorwindow_detail::kWindowStyle, title)
{
    texteditorwindow_detail::addEditor(*this, buffer, options, font);
}

void UTextEditorWindow::setFont(const UFont* font)
{
    if (UTextEditorView* editor = texteditorwindow_detail::firstEditor(*this))
        editor->setFont(font);
}

UTextEditorView* UTextEditorWindow::getEditor() const
{
    return texteditorwindow_detail::firstEditor(*this);
}

int32_t UTextEditorWindow::notify(FMessage& message)
{
    if (message.hasName("ModelCompare"))
        return texteditorwindow_detail::compareModel(*this, message);
    return UDocWindow::notify(message);
}

UTextEditorPanel::UTextEditorPanel(const platform::Rect& frame, const char* title, UTextEditorBuffer* buffer,
                                   int32_t options, const UFont* font)
    : UPanel(frame, texteditorwindow_detail::kWindowStyle, title)
{
    setBackground(UScheme::currentScheme().getColor(1));
    texteditorwindow_detail::addEditor(*this, buffer, options, font);
}

void UTextEditorPanel::setFont(const UFont* font)
{
    if (UTextEditorView* editor = texteditorwindow_detail::firstEditor(*this))
        editor->setFont(font);
}

UTextEditorView* UTextEditorPanel::getEditor() const
{
    return texteditorwindow_detail::firstEditor(*this);
}

int32_t UTextEditorPanel::notify(FMessage& message)
{
    if (message.hasName("ModelCompare"))
        return texteditorwindow_detail::compareModel(*this, message);
    return UPanel::notify(message);
}

UTextEditorDialog::UTextEditorDialog(const platform::Rect& frame, const char* title, int32_t options)
    : UModalDialog(frame, texteditorwindow_detail::kDialogStyle, title)
{
    const UScheme& scheme = dialogScheme();
    const int32_t m = scheme.getMetric(0);
    const int32_t h = scheme.getMetric(1);
    URect area(0, 0, frame.width, frame.height);
    area.insetXY(m, m);
    m_editor = new UTextEditorViewPlain(area, options | UTextEditorView::kSunkenBorder);
    m_editor->setAutosizeFlags(texteditorwindow_detail::kFollowAllEdges);
    (void)addView(m_editor);
    setFixedSubviews(true);
    fitToContent(m, h + 2 * m);
    addOkCancelButtons(1, -1);
    setSizeLimits({200, 150, 0x7FFFFFFF, 0x7FFFFFFF});
}

void UTextEditorDialog::setText(const char* text)
{
    m_text = text ? text : "";
    if (isWindowOpen())
        m_editor->setText(m_text.c_str());
}

void UTextEditorDialog::setFont(const UFont* font)
{
    if (!font)
        return;
    m_font = *font;
    if (isWindowOpen())
        m_editor->setFont(&m_font);
}

const std::string& UTextEditorDialog::getText()
{
    if (isWindowOpen()) {
        CmBuffer bytes;
        m_editor->getText(&bytes, true);
        const FByteBuffer& b = bytes.getBuffer();
        m_text.assign(reinterpret_cast<const char*>(b.getData()), b.getLength() > 0 ? b.getLength() - 1 : 0);
    }
    return m_text;
}

void UTextEditorDialog::attached(UView* to)
{
    UModalDialog::attached(to);
    m_editor->setFont(&m_font);
    m_editor->setText(m_text.c_str());
    setFocusView(m_editor);
}

void UTextEditorDialog::update(CmObject* sender, int32_t message)
{
    if (message == UValue::kMessageChanged && sender && sender->isA("UValue")) {
        const int32_t tag = static_cast<UValue*>(sender)->getTag();
        if (tag == 1 || tag == -1) {
            (void)getText();
            m_editor->focusLost();
            if (tag == 1)
                m_cancelled = false;
            performClose();
            return;
        }
    }
    UModalDialog::update(sender, message);
}
