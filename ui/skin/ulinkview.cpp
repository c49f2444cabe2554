#include "ui/skin/ulinkview.h"

#include <strings.h>

#include "foundation/object/cmclassinfo.h"

#include "ui/draw/ucursor.h"
#include "ui/util/uweblauncher.h"
#include "ui/view/ulabel.h"
#include "ui/view/uscheme.h"

CM_REGISTER_CLASS(ULinkView, 0)

namespace ulinkview_detail {

bool launchLinkAddress(const char* address, bool mail)
{
    return mail ? sendMail(address, nullptr) : openWebAddress(address);
}

ULinkView::Opener s_linkOpener = &launchLinkAddress;

constexpr int32_t kHyperlinkColor = 35;
constexpr uint16_t kUnderline = 4;
constexpr int32_t kPointingHandCursor = 4;

} // namespace ulinkview_detail

ULinkView::ULinkView(const URect& frame, const char* address) : UView(frame, nullptr), m_address(address ? address : "")
{
    setTooltip(m_address.c_str());
}

Orvantide::IPtr<ULinkView> ULinkView::createTextLink(const URect& frame, const char* text, const char* address)
{
    auto link = Orvantide::IPtr<ULinkView>::adopt(new ULinkView(frame, address));
    auto owned = Orvantide::IPtr<ULabel>::adopt(new ULabel(URect(frame.getWidth(), frame.getHeight()), text, 0, ULabel::kFitWidth));
    ULabel* label = owned.get();
    UFont font = label->getFont();
    font.setColor(UScheme::currentScheme().getNamedColorOrItem(nullptr, ulinkview_detail::kHyperlinkColor));
    font.setStyle(static_cast<uint16_t>(font.getStyle() | ulinkview_detail::kUnderline));
    label->setFont(font);
    label->setAutosizeFlags(static_cast<int16_t>(kAutosizeMask));
    if (link->addView(owned.take())) {
        link->m_label = label;
        link->sizeToFit(0, 0);
    }
    return link;
}

void ULinkView::setTitle(const char* title)
{
    if (m_label)
        m_label->setTitle(title);
}

bool ULinkView::onMouseDown(platform::Point point)
{
    if (m_address.empty() || !ulinkview_detail::s_linkOpener)
        return UView::onMouseDown(point);
    // Mail links are told by their scheme whatever its case, as the launcher itself does.
    const bool mail = m_address.size() >= 7 && strncasecmp(m_address.c_str(), "mailto:", 7) == 0;
    (void)ulinkview_detail::s_linkOpener(mail ? m_address.c_str() + 7 : m_address.c_str(), mail);
    return true;
}

bool ULinkView::updateCursor(platform::Point point)
{
    (void)point;
    setCursor(UCursor::get(ulinkview_detail::kPointingHandCursor));
    return true;
}

ULinkView::Opener ULinkView::setOpener(Opener opener)
{
    Opener previous = ulinkview_detail::s_linkOpener;
    ulinkview_detail::s_linkOpener = opener;
    return previous;
}
