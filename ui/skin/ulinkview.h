#pragma once

#include <string>

#include "ui/view/uview.h"

class ULabel;

// A view that behaves like a hyperlink: a click hands its address to the web launcher (a
// "mailto:" address starts a mail). The address is also its tooltip. The application shell
// completes it with its link lists. UI thread.
class ULinkView : public UView {
    CM_DECLARE_CLASS(ULinkView, UView)
public:
    ULinkView() = default;
    ULinkView(const URect& frame, const char* address);
    ULinkView(const ULinkView& other) = default;

    // A link showing the text in an underlined label of the scheme's hyperlink colour; the label
    // fills the link and follows its edges.
    static Orvantide::IPtr<ULinkView> createTextLink(const URect& frame, const char* text, const char* address);

    const std::string& getAddress() const { return m_address; }
    ULabel* getLabel() const { return m_label; }
    // The label's text; nothing without a label.
    void setTitle(const char* title) override;

    // Hands the address over; the base view's handling when it is empty.
    bool onMouseDown(platform::Point point) override;
    // The framework's pointing-hand cursor.
    bool updateCursor(platform::Point point) override;

    // What a click hands the address to (tests record it; the default is the web launcher). The
    // answer says whether anything was started.
    using Opener = bool (*)(const char* address, bool mail);
    static Opener setOpener(Opener opener);

private:
    std::string m_address;
    ULabel* m_label = nullptr; // a subview, held by the view tree
};
