#include "ui/view/utextview.h"

#include <string>

#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cmstring.h"
#include "foundation/util/uclipboard.h"
#include "foundation/value/uvalue.h"
#include "ui/draw/udrawport.h"
#include "ui/draw/utextlayout.h"
#include "ui/view/uscheme.h"

CM_CLASS_WITHOUT_RECORD(UTextView)

UTextView::UTextView(const URect& frame, const char* title, int32_t textFlags, UValue* value)
    : UView(frame, title), m_textFlags(textFlags), m_value(value)
{
    m_font = getScheme().getFont(1);
    if (m_value) {
        m_value->addRef();
        m_value->addDependent(this);
        takeValueText();
    }
}

UTextView::UTextView(const UTextView& other)
    : UView(other), m_editRect(other.m_editRect), m_font(other.m_font), m_textFlags(other.m_textFlags),
      m_editReceiver(other.m_editReceiver), m_value(other.m_value)
{
    if (m_value) {
        m_value->addRef();
        m_value->addDependent(this);
    }
}

UTextView::~UTextView()
{
    if (m_value) {
        m_value->removeDependent(this);
        m_value->release();
    }
}

void UTextView::takeValueText()
{
    Orvantide::String text;
    m_value->toString(text);
    setTitle(text.getText() ? text.getText() : "");
}

void UTextView::update(CmObject* sender, int32_t message)
{
    if (m_value && sender == m_value && message == 1)
        takeValueText();
    UView::update(sender, message);
}

int32_t UTextView::notify(FMessage& message)
{
    if (!(m_textFlags & kEditable))
        return 0;
    if (message.hasName("MenuSelect") && message.getInt64Arg("Tag") == 1) {
        UClipboard& clipboard = UClipboard::instance();
        clipboard.clear();
        auto* text = new CmString(getTitle().c_str());
        (void)clipboard.add(text);
        text->release();
        return 1;
    }
    return UView::notify(message);
}

void UTextView::draw(UDrawPort& port, const platform::Rect& update)
{
    (void)update;
    port.setFont(m_font);
    const URect area(getWidth(), getHeight());
    std::string text = getTitle();
    if (m_textFlags & kShortenMiddle)
        (void)shortenToFit(port, text, area, 1);
    (void)drawTextBlock(port, text.c_str(), area, m_font, m_textFlags & ~kEditable);
}

void UTextView::setTitle(const char* title)
{
    const char* text = title ? title : "";
    if (getTitle() == text)
        return;
    UView::setTitle(text);
    (void)updateRect(getSizeRect());
}

void UTextView::resizeSubviews(const URect& oldBounds)
{
    UView::resizeSubviews(oldBounds);
    if (!getTitle().empty() && oldBounds.getWidth() != getWidth())
        (void)updateRect(getSizeRect());
}
