#include "ui/composite/uextensibleview.h"

#include <algorithm>
#include <vector>

#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/value/icontroller.h"
#include "foundation/value/uvalue.h"
#include "ui/draw/uiwizard.h"
#include "ui/view/useparatorview.h"
#include "ui/window/windowupdatelock.h"

CM_CLASS_WITHOUT_RECORD(UExtensibleView)

namespace uextensibleview_detail {

constexpr int16_t kAttachAll = 0xf00;

void storeRect(FAttributes& attributes, const char* name, const URect& rect)
{
    auto stored = Orvantide::IPtr<FAttributes>::adopt(new FAttributes);
    (void)stored->setInt64("L", rect.left);
    (void)stored->setInt64("T", rect.top);
    (void)stored->setInt64("R", rect.right);
    (void)stored->setInt64("B", rect.bottom);
    (void)attributes.setObject(name, stored);
}

// Stored coordinates are kept within a sane range; an incomplete or inverted rectangle is refused.
bool restoreRect(const FAttributes& attributes, const char* name, URect& rect)
{
    const FAttributes* stored = attributes.getAttributes(name);
    int64_t l = 0, t = 0, r = 0, b = 0;
    if (!stored || !stored->getInt64("L", l) || !stored->getInt64("T", t) || !stored->getInt64("R", r) ||
        !stored->getInt64("B", b))
        return false;
    const auto coordinate = [](int64_t x) { return static_cast<int32_t>(std::clamp<int64_t>(x, -1000000, 1000000)); };
    rect = URect(coordinate(l), coordinate(t), coordinate(r), coordinate(b));
    return rect.right >= rect.left && rect.bottom >= rect.top;
}

} // namespace uextensibleview_detail

UExtensibleView::UExtensibleView(const URect& frame, UValue* value, uint32_t options, UView* baseView,
                                 IController* controller, const char* templateName)
    : UView(frame, nullptr), m_value(value), m_options(options), m_baseView(baseView),
      m_templateName(templateName ? templateName : "")
{
    if (m_baseView) {
        (void)m_baseView->setFrame(getSizeRect(), false);
        m_baseView->setAutosizeFlags(uextensibleview_detail::kAttachAll);
        if (!addView(m_baseView)) {
            m_baseView->releaseReference();
            m_baseView = nullptr;
        }
    }
    if (m_value) {
        m_value->addReference();
        m_value->addDependent(this);
    }
    m_controller = controller;
    if (m_controller)
        m_controller->retain();
    if (m_value && m_value->getValue() > 0) {
        extend();
        if (m_options & kGrow)
            (void)setFrame(frame, false);
    }
    if (!(m_options & kSeparator) || (m_options & kRememberSize))
        setAutosizeFlags(static_cast<int16_t>(getAutosizeFlags() | kStoreState));
}

// The copy shares value and controller and starts collapsed on its own base view's copy: subviews
// are never shared between two parents.
UExtensibleView::UExtensibleView(const UExtensibleView& other)
    : UView(other), m_value(other.m_value), m_options(other.m_options), m_sizes(other.m_sizes),
      m_controller(other.m_controller), m_templateName(other.m_templateName)
{
    if (other.m_baseView) {
        m_baseView = static_cast<UView*>(other.m_baseView->clone());
        if (m_baseView)
            m_baseView->setParent(nullptr);   // a view's copy names the original's parent
        if (m_baseView && !addView(m_baseView)) {
            m_baseView->releaseReference();
            m_baseView = nullptr;
        }
    }
    if (m_value) {
        m_value->addReference();
        m_value->addDependent(this);
    }
    if (m_controller)
        m_controller->retain();
}

UExtensibleView::~UExtensibleView()
{
    if (m_value) {
        m_value->removeDependent(this);
        m_value->releaseReference();
    }
    if (m_controller)
        m_controller->releaseController();
}

UView* UExtensibleView::getExtendedView() const
{
    for (UView* view : subviews())
        if (view != m_baseView && !view->isA(USeparatorView::kClassName))
            return view;
    return nullptr;
}

USeparatorView* UExtensibleView::getSeparator() const
{
    for (UView* view : subviews())
        if (view->isA(USeparatorView::kClassName))
            return static_cast<USeparatorView*>(view);
    return nullptr;
}

int32_t UExtensibleView::extentOf(const UView& view) const
{
    return acrossIsHeight() ? view.getFrame().getWidth() : view.getFrame().getHeight();
}

void UExtensibleView::moveSeparatorToExtent(int32_t extent)
{
    USeparatorView* separator = getSeparator();
    UView* extended = getExtendedView();
    if (!separator || !extended)
        return;
    const int32_t growBy = extent - extentOf(*extended);
    // Placements are tested left, right, bottom, top: an extension on the left or on top lies
    // before the bar, so the bar moves with its growth; one on the right or below moves against it.
    const bool extendedFirst = (m_options & kLeft) || !(m_options & (kRight | kBottom));
    separator->moveBy(extendedFirst ? growBy : -growBy, true);
}

void UExtensibleView::sendToController(const char* name, UView* parentArg)
{
    if (!m_controller)
        return;
    FMessage message(name);
    if (parentArg)
        message.setObjectArg("Parent", parentArg);
    (void)m_controller->handleMessage(message);
}

void UExtensibleView::growWithAncestors(int32_t dx, int32_t dy)
{
    if (dx == 0 && dy == 0)
        return;
    for (UView* view = this; view; view = view->getParent()) {
        const bool wasFixed = (view->getFlags() & kFixedSubviews) != 0;
        view->setFixedSubviews(true);
        URect r = view->getFrame();
        r.right += dx;
        r.bottom += dy;
        (void)view->setFrame(r, true);
        view->setFixedSubviews(wasFixed);
    }
}

void UExtensibleView::extend()
{
    using namespace uextensibleview_detail;
    if (!m_controller || !m_baseView || getExtendedView())
        return;
    UView* extended = UIWizard::getOrCreate().createViewFromTemplate(m_templateName.c_str(), m_controller);
    if (!extended)
        return;
    WindowUpdateLock lock(this, false);

    const int32_t w = extended->getFrame().getWidth();
    const int32_t h = extended->getFrame().getHeight();
    const int32_t W = getWidth();
    const int32_t H = getHeight();
    (void)m_sizes.setInt64("baseDefSize", acrossIsHeight() ? m_baseView->getFrame().getHeight()
                                                             : m_baseView->getFrame().getWidth());

    const bool grow = (m_options & kGrow) != 0;
    const bool extendedFollows = (m_options & kExtendedFollowsSize) && !(m_options & kSeparator);
    URect extendedFrame = extended->getFrame();
    URect baseFrame = getSizeRect();
    int16_t baseSide = kAttachAll;
    int16_t extendedSide = kAttachAll;
    bool placed = true;
    if (m_options & kLeft) {
        extendedFrame = grow ? URect(0, 0, w, std::max(H, h)) : URect(0, 0, std::max(0, std::min(w, W - kMinBaseExtent)), H);
        baseFrame = grow ? URect(w, 0, w + W, std::max(H, h)) : URect(extendedFrame.right, 0, W, H);
        baseSide = 0xe00;
        extendedSide = 0xb00;
    } else if (m_options & kRight) {
        extendedFrame = grow ? URect(W, 0, W + w, std::max(H, h)) : URect(std::min(std::max(W - w, kMinBaseExtent), W), 0, W, H);
        baseFrame = grow ? URect(0, 0, W, std::max(H, h)) : URect(0, 0, extendedFrame.left, H);
        baseSide = 0xb00;
        extendedSide = 0xe00;
    } else if (m_options & kBottom) {
        extendedFrame = grow ? URect(0, H, std::max(W, w), H + h) : URect(0, std::min(std::max(H - h, kMinBaseExtent), H), W, H);
        baseFrame = grow ? URect(0, 0, std::max(W, w), H) : URect(0, 0, W, extendedFrame.top);
        baseSide = 0x700;
        extendedSide = 0xd00;
    } else if (m_options & kTop) {
        extendedFrame = grow ? URect(0, 0, std::max(W, w), h) : URect(0, 0, W, std::max(0, std::min(h, H - kMinBaseExtent)));
        baseFrame = grow ? URect(0, h, std::max(W, w), h + H) : URect(0, extendedFrame.bottom, W, H);
        baseSide = 0xd00;
        extendedSide = 0x700;
    } else {
        placed = false;
    }
    if (placed && grow) {
        URect both = extendedFrame;
        (void)both.unite(baseFrame);
        growWithAncestors(both.getWidth() - W, both.getHeight() - H);
    }
    if (placed) {
        m_baseView->setAutosizeFlags(extendedFollows ? baseSide : kAttachAll);
        extended->setAutosizeFlags(extendedFollows ? kAttachAll : extendedSide);
    } else {
        m_baseView->setAutosizeFlags(kAttachAll);
    }
    (void)m_baseView->setFrame(baseFrame, true);
    (void)extended->setFrame(extendedFrame, true);
    if (!addView(extended)) {
        extended->releaseReference();
        return;
    }

    if ((m_options & kSeparator) && placed) {
        uint32_t o = (m_options & kSeparatorPlain) ? USeparatorView::kLiveDrag
                                                   : USeparatorView::kLiveDrag | USeparatorView::kThin;
        if (m_options & kExtendedFollowsSize)
            o |= USeparatorView::kSecondKeepsSize;
        if (m_options & kSeparatorResetOnDoubleClick)
            o |= USeparatorView::kResetOnDoubleClick;
        USeparatorView* separator = nullptr;
        if (m_options & kLeft)
            separator = new USeparatorView(extended, m_baseView, o | USeparatorView::kSecondKeepsFrame);
        else if (m_options & kRight)
            separator = new USeparatorView(m_baseView, extended, o | USeparatorView::kFirstKeepsFrame);
        else if (m_options & kBottom)
            separator = new USeparatorView(m_baseView, extended,
                                           o | USeparatorView::kFirstKeepsFrame | USeparatorView::kHorizontal);
        else
            separator = new USeparatorView(extended, m_baseView,
                                           o | USeparatorView::kSecondKeepsFrame | USeparatorView::kHorizontal);
        if (!addView(separator))
            separator->releaseReference();
    }

    (void)m_sizes.setInt64("defSize", extentOf(*extended));
    if (m_options & kRememberSize) {
        int64_t last = 0;
        if (getSeparator() && m_sizes.getInt64("lastExtendedSize", last) && last != extentOf(*extended))
            moveSeparatorToExtent(static_cast<int32_t>(std::clamp<int64_t>(last, 0, 1000000)));
        if (FAttributes* remembered = m_sizes.getAttributes("extendedAttributes"))
            (void)extended->restoreAttributes(*remembered);
    }
    (void)m_sizes.remove("lastExtendedSize");
    (void)m_sizes.remove("extendedAttributes");
    sendToController("View Added", nullptr);
}

void UExtensibleView::collapse()
{
    using namespace uextensibleview_detail;
    WindowUpdateLock lock(this, false);
    // Separators first: a bar keeps plain pointers to the views on its sides.
    std::vector<UView*> going;
    for (UView* view : subviews())
        if (view->isA(USeparatorView::kClassName))
            going.push_back(view);
    for (UView* view : subviews())
        if (view != m_baseView && !view->isA(USeparatorView::kClassName))
            going.push_back(view);
    for (UView* view : going) {
        const bool isSeparator = view->isA(USeparatorView::kClassName);
        if (!isSeparator && m_controller) {
            sendToController("Reset State", view);
            if (m_options & kRememberSize) {
                (void)m_sizes.setInt64("lastExtendedSize", extentOf(*view));
                auto stored = Orvantide::IPtr<FAttributes>::adopt(new FAttributes);
                if (view->storeAttributes(*stored) && stored->countValues() > 0)
                    (void)m_sizes.setObject("extendedAttributes", stored);
                else
                    (void)m_sizes.remove("extendedAttributes");
            }
        }
        if (removeView(view))
            view->releaseReference();
    }
    (void)m_sizes.remove("defSize");
    if (!m_baseView)
        return;
    if ((m_options & kGrow) && !going.empty()) {
        int32_t width = m_baseView->getFrame().getWidth();
        int32_t height = m_baseView->getFrame().getHeight();
        const int64_t baseDefSize = m_sizes.getInt64Value("baseDefSize");
        if (baseDefSize > 0 && baseDefSize <= 1000000) {
            if (acrossIsHeight())
                height = static_cast<int32_t>(baseDefSize);
            else
                width = static_cast<int32_t>(baseDefSize);
        }
        const bool wasFixed = (getFlags() & kFixedSubviews) != 0;
        setFixedSubviews(true);
        growWithAncestors(width - getFrame().getWidth(), height - getFrame().getHeight());
        setFixedSubviews(wasFixed);
    }
    (void)m_baseView->setFrame(getSizeRect(), true);
    m_baseView->setAutosizeFlags(kAttachAll);
}

void UExtensibleView::update(CmObject* sender, int32_t message)
{
    if (!m_value || sender != m_value)
        return;
    if (message == 1) {
        if (m_value->getValue() > 0)
            extend();
        else
            collapse();
    } else if (message == 2) {
        m_value->removeDependent(this);
        m_value = nullptr;
    }
}

int32_t UExtensibleView::notify(FMessage& message)
{
    if (message.hasName("Reset Position") && message.getObjectArg("Separator")) {
        const int64_t defSize = m_sizes.getInt64Value("defSize");
        if (defSize > 0 && defSize <= 1000000 && getExtendedView())
            moveSeparatorToExtent(static_cast<int32_t>(defSize));
        return 1;
    }
    return CmObject::notify(message);
}

bool UExtensibleView::storeAttributes(FAttributes& attributes)
{
    using namespace uextensibleview_detail;
    UView* extended = getExtendedView();
    if (!(m_options & kSeparator) && extended && m_baseView) {
        storeRect(attributes, "BaseViewRect", m_baseView->getFrame());
        storeRect(attributes, "ExtendedViewRect", extended->getFrame());
    }
    if ((m_options & kRememberSize) && !extended) {
        int64_t last = 0;
        if (m_sizes.getInt64("lastExtendedSize", last))
            (void)attributes.setInt64("lastExtendedSize", last);
        if (FAttributes* remembered = m_sizes.getAttributes("extendedAttributes"))
            (void)attributes.setObject("extendedAttributes",
                                       Orvantide::IPtr<CmObject>::adopt(new FAttributes(*remembered)));
    }
    return true;
}

bool UExtensibleView::restoreAttributes(FAttributes& attributes)
{
    using namespace uextensibleview_detail;
    if (m_options & kRememberSize) {
        int64_t last = 0;
        if (attributes.getInt64("lastExtendedSize", last))
            (void)m_sizes.setInt64("lastExtendedSize", last);
        if (FAttributes* remembered = attributes.getAttributes("extendedAttributes"))
            (void)m_sizes.setObject("extendedAttributes",
                                    Orvantide::IPtr<CmObject>::adopt(new FAttributes(*remembered)));
    }
    UView* extended = getExtendedView();
    URect baseFrame, extendedFrame;
    if (!(m_options & kSeparator) && extended && m_baseView && restoreRect(attributes, "BaseViewRect", baseFrame) &&
        restoreRect(attributes, "ExtendedViewRect", extendedFrame)) {
        const bool wasFixed = (getFlags() & kFixedSubviews) != 0;
        setFixedSubviews(true);
        (void)m_baseView->setFrame(baseFrame, true);
        (void)extended->setFrame(extendedFrame, true);
        setFixedSubviews(wasFixed);
    }
    return true;
}
