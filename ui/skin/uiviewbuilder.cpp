#include "ui/skin/uiviewbuilder.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

#include "files/image/ubitmap.h"
#include "files/image/udibitmap.h"
#include "foundation/startup/finitializer.h"
#include "foundation/util/cmvariant.h"
#include "foundation/value/icontroller.h"
#include "foundation/value/ustringlistvalue.h"
#include "foundation/value/ustringvalue.h"
#include "ui/composite/ualternateview.h"
#include "ui/composite/ubaseview.h"
#include "ui/composite/ubitmapscrollbar.h"
#include "ui/composite/ucustomview.h"
#include "ui/composite/ucustomviewsettings.h"
#include "ui/composite/uextensibleview.h"
#include "ui/control/ubitmapdisplay.h"
#include "ui/control/ubitmapscale.h"
#include "ui/control/ubitmapslider.h"
#include "ui/control/ubitmaptextdisplay.h"
#include "ui/lists/ucolumnlist.h"
#include "ui/lists/ucolumnview.h"
#include "ui/lists/umatrixvalue.h"
#include "ui/lists/umatrixview.h"
#include "ui/lists/ustringlistkinds.h"
#include "ui/text/utexteditorview.h"
#include "ui/composite/uimage.h"
#include "ui/control/ucheckbox.h"
#include "ui/control/ucheckboxbase.h"
#include "ui/control/udescriptionviews.h"
#include "ui/control/uhoverpad.h"
#include "ui/control/uknob.h"
#include "ui/control/uiconswitch.h"
#include "ui/control/uieventcollection.h"
#include "ui/control/uswitch.h"
#include "ui/control/uswitchbase.h"
#include "ui/control/utextswitch.h"
#include "ui/control/utransparentbutton.h"
#include "ui/draw/ubitmapkinds.h"
#include "ui/control/umultipane.h"
#include "ui/control/uoptionmenu.h"
#include "ui/control/uprogressbar.h"
#include "ui/control/uradiobutton.h"
#include "ui/control/uradiogroup.h"
#include "ui/control/uscrollbar.h"
#include "ui/control/uscrolldisplay.h"
#include "ui/control/uscrollview.h"
#include "ui/control/uslider.h"
#include "ui/control/utabview.h"
#include "ui/control/utextbutton.h"
#include "ui/control/utextdisplay.h"
#include "ui/control/utextedit.h"
#include "ui/control/uupdownbox.h"
#include "ui/control/uvaluebox.h"
#include "ui/dialog/idialogtemplates.h"
#include "ui/dialog/uhelpbutton.h"
#include "ui/dialog/umodaldialog.h"
#include "ui/draw/ucursor.h"
#include "ui/draw/uidescription.h"
#include "ui/draw/uiwizard.h"
#include "ui/skin/ftagnode.h"
#include "ui/skin/uiattributevalue.h"
#include "ui/skin/uiclassregistry.h"
#include "ui/skin/ulinkview.h"
#include "ui/skin/uiskinnodes.h"
#include "ui/view/ualignview.h"
#include "ui/view/uexpandview.h"
#include "ui/view/uframe.h"
#include "ui/view/ulabel.h"
#include "ui/view/urackview.h"
#include "ui/view/urowcolumn.h"
#include "ui/view/uscheme.h"
#include "ui/view/useparatorview.h"
#include "ui/view/utextview.h"
#include "ui/window/ucursorview.h"
#include "ui/window/uwindow.h"
#include "ui/window/uwindowshape.h"
#include "ui/window/uwindowsizer.h"

using Orvantide::IPtr;

namespace uiviewbuilder_detail {

UIDescription* s_document = nullptr;
// Templates built inside templates ("view", "extensible"), so that one naming itself ends.
int32_t s_templateNesting = 0;

bool runDialogModally(UBaseView& content, UWindow& dialog)
{
    (void)content;
    auto* modal = dynamic_cast<UModalDialog*>(&dialog);
    return modal && modal->runModal();
}

UIViewBuilder::ModalRunner s_modalRunner = &runDialogModally;

// The scheme override: controls made now take their metrics from it.
UScheme& schemeOverride()
{
    return UScheme::currentScheme();
}

// Variables, symbols and conditions are the current builder's.
std::string substituted(std::string_view text)
{
    return std::string(UIWizard::getInstance().substituteVariables(text));
}

bool conditionHolds(const std::string& condition, IController* controller)
{
    return UIWizard::getInstance().evaluateCondition(condition.c_str(), controller);
}

void pushLoopVariable(const std::string& name, int64_t value)
{
    UIWizard::getInstance().pushVariable(name.c_str(), CmVariant(value));
}

void pushTextVariable(const std::string& name, const std::string& value)
{
    UIWizard::getInstance().pushVariable(name.c_str(), CmVariant(value.c_str()));
}

void popVariable()
{
    UIWizard::getInstance().popVariable();
}

UBitmap* findBitmap(std::string_view name)
{
    UIDescription* document = UIViewBuilder::getDocument();
    return document && !name.empty() ? document->getBitmap(name) : nullptr;
}

UCursor* findCursor(std::string_view name)
{
    UIDescription* document = UIViewBuilder::getDocument();
    return document && !name.empty() ? document->getCursor(name) : nullptr;
}

IController* controllerOf(CmObject* object)
{
    return object ? dynamic_cast<IController*>(object) : nullptr;
}

// Sizes a view around its subviews without moving or resizing them.
void fitKeepingSubviews(UView& view, int32_t rightMargin, int32_t bottomMargin)
{
    const bool fixed = (view.getFlags() & UView::kFixedSubviews) != 0;
    view.setFixedSubviews(true);
    view.sizeToFit(rightMargin, bottomMargin);
    view.setFixedSubviews(fixed);
}

void setFrameKeepingSubviews(UView& view, const URect& frame)
{
    const bool fixed = (view.getFlags() & UView::kFixedSubviews) != 0;
    view.setFixedSubviews(true);
    (void)view.setFrame(frame, false);
    view.setFixedSubviews(fixed);
}

void moveView(UView& view, int32_t dx, int32_t dy)
{
    URect frame = view.getFrame();
    frame.offset(dx, dy);
    (void)view.setFrame(frame, false);
}

// Width from metric m and height from metric n where the frame has none.
void applyDefaultSize(URect& frame, int32_t widthMetric, int32_t heightMetric)
{
    const UScheme& scheme = schemeOverride();
    if (frame.getWidth() == 0)
        frame.right = frame.left + scheme.getMetric(widthMetric);
    if (frame.getHeight() == 0)
        frame.bottom = frame.top + scheme.getMetric(heightMetric);
}

// The framework's own control of a standard type; null for a type it has none of.
UView* makeStandardControl(int32_t type, const URect& frame, uint32_t style, UValue* value, const char* title)
{
    switch (type) {
    case 0:
        return new UTextButton(frame, 0, value, title);
    case 2:
        return new UCheckBox(frame, value, title);
    case 3:
        return new URadioButton(frame, value, title);
    case 4:
        return new UScrollBar(frame, frame.getHeight() > frame.getWidth(), value);
    case 5:
        return new USlider(frame, style, value);
    case 6:
        return new UKnob(frame, static_cast<uint16_t>(style), value);
    default:
        return nullptr;
    }
}

std::vector<std::string> splitAtBars(const std::string& text)
{
    std::vector<std::string> parts;
    if (text.empty())
        return parts;
    size_t start = 0;
    for (;;) {
        const size_t bar = text.find('|', start);
        parts.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
    return parts;
}

std::string textOfValue(UValue* value)
{
    if (!value)
        return {};
    Orvantide::String text;
    value->toString(text);
    const char* chars = text.getText();
    return chars ? std::string(chars) : std::string();
}

template <class Node>
Node& nodeAs(FViewNode& node)
{
    return static_cast<Node&>(node);
}

// Builds the passes of a "for" loop into the view.
void buildLoop(UView& view, FForNode& loop, IController* controller)
{
    const int64_t from = loop.getRangeFirst();
    const int64_t to = loop.getRangeSecond();
    const int64_t step = loop.getStep();
    // A step of 0 would divide by zero and a negative one runs backwards without end: no pass.
    if (step <= 0)
        return;
    const int64_t direction = from == to ? 0 : (to > from ? 1 : -1);
    const int64_t passes = std::min<int64_t>((std::llabs(to - from) + 1) / step, UIViewBuilder::kMaxLoopPasses);
    const std::string& variable = loop.getNodeName();
    const UPoint& loopOffset = loop.getOffset();
    const std::string& condition = loop.getCondition();
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    int64_t value = from;
    for (int64_t pass = 0; pass < passes; ++pass, value += step * direction) {
        if (!variable.empty())
            pushLoopVariable(variable, value);
        bool build = true;
        if (!condition.empty() && !conditionHolds(condition, controller)) {
            build = false;
            if ((loop.getStyle() & 0x2) != 0) {
                offsetX += loopOffset.x;
                offsetY += loopOffset.y;
            } else if ((loop.getStyle() & 0x1) == 0) {
                if (!variable.empty())
                    popVariable();
                break;
            }
        }
        if (build) {
            const int32_t before = view.countSubviews();
            UIViewBuilder::buildChildren(view, loop, controller);
            if (offsetX != 0 || offsetY != 0)
                for (int32_t i = before; i < view.countSubviews(); ++i)
                    moveView(*view.subviews()[static_cast<size_t>(i)], offsetX, offsetY);
            offsetX += loopOffset.x;
            offsetY += loopOffset.y;
        }
        if (!variable.empty())
            popVariable();
    }
}

void buildMutable(UView& view, FMutableNode& node, IController* controller)
{
    if (!node.getCondition().empty() && !conditionHolds(node.getCondition(), controller)) {
        UIViewBuilder::buildChildren(view, node, controller);
        return;
    }
    const std::vector<std::string> names = splitAtBars(node.getVariable());
    const std::vector<std::string> settings = splitAtBars(node.getSetting());
    size_t pushed = 0;
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i].empty())
            continue;
        pushTextVariable(names[i], i < settings.size() ? settings[i] : std::string());
        ++pushed;
    }
    UIViewBuilder::buildChildren(view, node, controller);
    while (pushed-- > 0)
        popVariable();
}

void buildLayoutGroup(UView& view, FFrameNode& group, IController* controller)
{
    const uint32_t direction = group.getKind() == UIElement::kRow ? UViewLayouter::kRow : UViewLayouter::kColumn;
    const uint32_t ownFlags = static_cast<uint32_t>(group.getStyle());
    auto rowColumn = IPtr<URowColumn>::adopt(
        new URowColumn(URect(group.getWidth(), group.getHeight()), ownFlags | direction | UViewLayouter::kKeepSubviews));
    rowColumn->setTitle(group.getTitle().c_str());
    rowColumn->setMargins(group.getMargin(), group.getMargin(), group.getSpacing(), group.getSpacing());
    UIViewBuilder::buildChildren(*rowColumn, group, controller);
    fitKeepingSubviews(*rowColumn, 0, 0);
    if (group.getAttach() != 0)
        rowColumn->setAutosizeFlags(static_cast<int16_t>(group.getAttach()));
    URowColumn* added = rowColumn.get();
    if (!view.addView(rowColumn.take()))
        return;
    // Joining the parent lays the group out around its content: the group's own size comes after.
    URect frame = added->getFrame();
    frame.right = std::max(frame.right, frame.left + group.getWidth());
    frame.bottom = std::max(frame.bottom, frame.top + group.getHeight());
    setFrameKeepingSubviews(*added, frame);
    if ((ownFlags & UViewLayouter::kKeepSubviews) == 0)
        added->getLayouter().setOptions(added->getLayouter().getOptions() & ~uint32_t(UViewLayouter::kKeepSubviews));
}

void buildSeparated(UView& view, FSeparatedNode& node, IController* controller)
{
    const int32_t before = view.countSubviews();
    UIViewBuilder::buildChildren(view, node, controller);
    UBitmap* bitmap = findBitmap(node.getBitmapName());
    std::vector<UView*> added(view.subviews().begin() + before, view.subviews().end());
    for (size_t i = 0; i + 1 < added.size(); ++i) {
        auto separator =
            IPtr<UView>::adopt(new USeparatorView(added[i], added[i + 1], static_cast<uint32_t>(node.getStyle()), bitmap));
        auto* bar = static_cast<USeparatorView*>(separator.get());
        bar->setFirstMinSize(node.getMinTopLeft());
        bar->setSecondMinSize(node.getMinBottomRight());
        if (controller) {
            UView* answer = controller->adjustView(separator.get(), &node);
            if (!answer)
                continue;
            // A replacement comes with its reference for the builder.
            if (answer != separator.get())
                separator = IPtr<UView>::adopt(answer);
        }
        (void)view.addView(separator.take());
    }
}

// The children of a radio group that make its items: variants whose condition fails are left out
// with their subtree; every other child counts, followed by its own children.
void collectRadioItems(FTagNode& node, IController* controller, std::vector<FViewNode*>& items, int32_t depth)
{
    if (depth > FTagNode::kMaxDepth)
        return;
    for (int32_t i = 0; i < node.countChildren(); ++i) {
        FTagNode* child = node.getChildNode(i);
        if (!child)
            continue;
        if (child->getKind() == UIElement::kVariant && !child->getNodeName().empty() &&
            !conditionHolds(child->getNodeName(), controller))
            continue;
        if (child->getKind() >= UIElement::kView && child->isKind(UIElement::kView))
            items.push_back(static_cast<FViewNode*>(child));
        collectRadioItems(*child, controller, items, depth + 1);
    }
}

void buildRadioItems(URadioGroup& group, FRadioGroupNode& node, IController* controller)
{
    std::vector<FViewNode*> items;
    collectRadioItems(node, controller, items, 0);
    int32_t position = 0;
    for (FViewNode* item : items) {
        UView* made = UIViewBuilder::createView(*item, controller, &group);
        if (!made)
            continue;
        URect frame = made->getFrame();
        if (node.getAlignment() == 1) {
            frame.moveTo({0, position});
            position += node.getSpacing() + frame.getHeight();
        } else if (node.getAlignment() == 2) {
            frame.moveTo({position, 0});
            position += node.getSpacing() + frame.getWidth();
        } else {
            continue;
        }
        (void)made->setFrame(frame, false);
    }
}

// The handlers of a switch's six events: a named script, an inline script (only with a UI script
// context, which this layer has none of) or an animation of the switch's animated bitmap.
void attachSwitchHandlers(UView& view, FSwitchNode& node, UAnimatedBitmap* animated)
{
    UIDescription* document = UIViewBuilder::getDocument();
    for (int32_t event = 0; event < static_cast<int32_t>(FSwitchNode::kEventNames.size()); ++event) {
        const std::string& text = node.getEventScript(event);
        if (text.empty())
            continue;
        IPtr<UIEventHandler> handler;
        if (text.rfind("script:", 0) == 0) {
            if (UIScript* script = document ? document->getScript(text.substr(7)) : nullptr)
                handler = IPtr<UIEventHandler>::adopt(new UIScriptExecutor(script, &view));
        } else if (text.rfind("inline:", 0) == 0) {
            continue;
        } else if (animated && document) {
            if (IPtr<UAnimation> animation = document->getAnimation(text, &view, animated))
                handler = IPtr<UIEventHandler>::adopt(new UAnimationExecutor(animation.get(), animated));
        }
        if (handler)
            (void)UIEventCollection::instance().setHandler(&view, event, handler.get());
    }
}

UView* makeSwitch(FSwitchNode& node, IController* controller, URect& frame, UValue* value)
{
    const auto style = static_cast<uint32_t>(node.getStyle());
    const char* title = node.getTitle().c_str();
    UBitmap* bitmap = findBitmap(node.getBitmapName());
    UBitmap* icon = findBitmap(node.getIcon());
    IPtr<UAnimatedBitmap> animated;
    IPtr<UView> made;
    if (node.getTitle().empty()) {
        if (node.hasEventScripts() && (icon || bitmap)) {
            animated = IPtr<UAnimatedBitmap>::adopt(new UAnimatedBitmap(icon ? icon : bitmap));
            (icon ? icon : bitmap) = animated.get();
        }
        if (bitmap && icon)
            made = IPtr<UView>::adopt(new UIconSwitch(frame, bitmap, icon, style, value));
        else if (bitmap)
            made = IPtr<UView>::adopt(new USwitch(frame, value, bitmap, style));
        else
            made = IPtr<UView>::adopt(new UTransparentButton(frame, icon, style));
    } else {
        applyDefaultSize(frame, 2, 1);
        UValue* text = controller ? controller->findValue(title) : nullptr;
        if (icon) {
            made = IPtr<UView>::adopt(new UTransparentButton(frame, icon, style));
            made->setTitle(title);
        } else if (auto* textValue = dynamic_cast<UStringValue*>(text)) {
            made = IPtr<UView>::adopt(new UTextSwitch(frame, bitmap, style, value, textValue));
        } else if (!text && frame.getHeight() == schemeOverride().getMetric(1) && (style == 0 || style == 4)) {
            made = IPtr<UView>::adopt(makeStandardControl(0, frame, style, value, title));
        } else {
            made = IPtr<UView>::adopt(new UTextSwitch(frame, bitmap, title, style, value));
        }
        if (auto* textSwitch = dynamic_cast<UTextSwitch*>(made.get())) {
            UFont font;
            if (node.findFont(font))
                textSwitch->setFont(font);
        }
    }
    if (!made)
        return nullptr;
    if (node.hasEventScripts())
        attachSwitchHandlers(*made, node, animated.get());
    if ((style & 0x10000) != 0)
        if (auto* switchBase = dynamic_cast<USwitchBase*>(made.get()))
            if (const char* action = node.getProperty("action")) {
                const std::string text(action);
                const size_t bar = text.find('|');
                if (bar != std::string::npos && bar > 0)
                    switchBase->setAction(text.substr(0, bar).c_str(), text.substr(bar + 1).c_str());
            }
    return made.take();
}

// The element's own creation step; the caller's reference, or null.
UView* makeElementView(FViewNode& node, IController* controller, UView* parent, URect& frame, UValue* value)
{
    const char* title = node.getTitle().c_str();
    switch (node.getKind()) {
    case UIElement::kView: {
        if (controller)
            if (UView* own = controller->createView(&node, parent))
                return own;
        const std::string name = substituted(node.getNodeName());
        if (FTagNode* templateNode = UIViewBuilder::findTemplate(name)) {
            IController* inner = controller;
            if (!node.getNodeText().empty() && controller)
                if (IController* named = controllerOf(controller->findObject(node.getNodeText().c_str())))
                    inner = named;
            UView* built = UIViewBuilder::createViewFromNode(*templateNode, inner, nullptr);
            if (!built)
                return nullptr;
            if (frame.getWidth() < 1)
                frame.right = frame.left + built->getFrame().getWidth();
            if (frame.getHeight() < 1)
                frame.bottom = frame.top + built->getFrame().getHeight();
            if (!(static_cast<const Orvantide::Rect&>(frame) == static_cast<const Orvantide::Rect&>(built->getFrame())))
                setFrameKeepingSubviews(*built, frame);
            return built;
        }
        return new UView(frame, title);
    }
    case UIElement::kControl: {
        if (controller)
            if (UView* own = controller->createView(&node, parent))
                return own;
        std::string className;
        if (!static_cast<FControlNode&>(node).getClassName(className))
            return nullptr;
        return uiclassregistry::createControl(className, &node, controller);
    }
    case UIElement::kAlign:
        return new UAlignView(frame, static_cast<uint32_t>(nodeAs<FAlignNode>(node).getStyle()));
    case UIElement::kAlternative:
        return new UAlternateView(frame, value, static_cast<uint32_t>(nodeAs<FAlternativeNode>(node).getStyle()));
    case UIElement::kButton:
        applyDefaultSize(frame, 2, 1);
        return makeStandardControl(0, frame, 0, value, title);
    case UIElement::kHelpButton:
        applyDefaultSize(frame, 2, 1);
        return new UHelpButton(frame, 0, node.getTitle().empty() ? nullptr : title,
                               nodeAs<FHelpButtonNode>(node).getLocator().c_str());
    case UIElement::kSwitch:
        return makeSwitch(nodeAs<FSwitchNode>(node), controller, frame, value);
    case UIElement::kCheckBox: {
        auto& box = nodeAs<FCheckBoxNode>(node);
        applyDefaultSize(frame, 9, 9);
        UView* made = nullptr;
        if (UBitmap* bitmap = findBitmap(box.getBitmapName()))
            made = new UBitmapCheckBox(frame, value, title, bitmap);
        else if ((box.getStyle() & 0x1) != 0)
            made = new UCheckBoxBase(frame, value, title);
        else
            made = makeStandardControl(2, frame, 0, value, title);
        if (auto* base = dynamic_cast<UCheckBoxBase*>(made)) {
            int32_t options = base->getOptions();
            if ((box.getStyle() & 0x2) != 0)
                options |= 0x1;
            if ((box.getStyle() & 0x8) != 0)
                options |= 0x4;
            base->setOptions(options);
        }
        return made;
    }
    case UIElement::kRadioButton:
    case UIElement::kBitmapRadioButton:
        applyDefaultSize(frame, 8, 8);
        return makeStandardControl(3, frame, 0, value, title);
    case UIElement::kRadioGroup: {
        auto& groupNode = nodeAs<FRadioGroupNode>(node);
        auto group = IPtr<URadioGroup>::adopt(new URadioGroup(frame, title, value, 0));
        buildRadioItems(*group, groupNode, controller);
        return group.take();
    }
    case UIElement::kScrollBar: {
        auto& bar = nodeAs<FScrollBarNode>(node);
        applyDefaultSize(frame, 6, 6);
        UView* made = UBitmapScrollBar::makeDescriptionBar(frame, bar.getBitmaps().c_str(),
                                                           static_cast<uint32_t>(bar.getDirection()), value,
                                                           schemeOverride());
        if (made)
            made->setTitle(title);
        return made;
    }
    case UIElement::kSlider: {
        auto& slider = nodeAs<FSliderNode>(node);
        auto style = static_cast<uint32_t>(slider.getStyle());
        UBitmap* handle = findBitmap(slider.getHandle());
        UBitmap* background = findBitmap(slider.getBackground());
        UView* made = nullptr;
        if (handle || background) {
            if (!background)
                style |= UBitmapSlider::kNoBackgroundMark;
            made = new UBitmapSlider(frame, style, value, handle, background, slider.getOffset());
        } else {
            made = makeStandardControl(5, frame, style, value, title);
        }
        if (made)
            made->setTitle(title);
        return made;
    }
    case UIElement::kKnob: {
        auto& knob = nodeAs<FKnobNode>(node);
        const auto style = static_cast<uint16_t>(knob.getStyle());
        UView* made = nullptr;
        if (UBitmap* background = findBitmap(knob.getBackground()))
            made = new UBitmapKnob(frame, style, value, findBitmap(knob.getHandle()), background, knob.getOffset());
        else
            made = makeStandardControl(6, frame, style, value, title);
        if (!made)
            made = new UKnob(frame, style, value);
        made->setTitle(title);
        return made;
    }
    case UIElement::kImage: {
        auto& image = nodeAs<FImageNode>(node);
        UBitmap* bitmap = findBitmap(substituted(image.getBitmapName()));
        IPtr<UImage> made = createImageView(frame, bitmap, static_cast<uint32_t>(image.getStyle()));
        if (made)
            made->setTitle(title);
        return made.take();
    }
    case UIElement::kBitmapDisplay: {
        auto& display = nodeAs<FBitmapDisplayNode>(node);
        auto* made = new UBitmapDisplay(frame, value, findBitmap(display.getBitmapName()),
                                        static_cast<uint32_t>(display.getStyle()));
        made->setTitle(title);
        return made;
    }
    case UIElement::kBitmapScale: {
        auto& scale = nodeAs<FBitmapScaleNode>(node);
        UBitmap* lit = findBitmap(scale.getBitmapName());
        UBitmap* unlit = findBitmap(scale.getBackground());
        if (!lit || !unlit)
            return nullptr;
        UValue* maximum = controller && !scale.getMaximum().empty() ? controller->findValue(scale.getMaximum().c_str())
                                                                     : nullptr;
        auto* made = maximum ? new UBitmapScale(frame, value, maximum, static_cast<uint32_t>(scale.getStyle()), lit, unlit,
                                                scale.getOffset())
                             : new UBitmapScale(frame, value, static_cast<uint32_t>(scale.getStyle()), lit, unlit,
                                                scale.getOffset());
        made->setTitle(title);
        return made;
    }
    case UIElement::kListBox:
        if (controller)
            if (UView* own = controller->createView(&node, parent))
                return own;
        return new UListBox(frame, nodeAs<FListBoxNode>(node).getStyle(), title, value);
    case UIElement::kTextEditor: {
        auto& editor = nodeAs<FTextEditorNode>(node);
        return new UTextEditorView(frame, value, editor.getStyle());
    }
    case UIElement::kCustomView: {
        CmObject* object = controller ? controller->findObject(node.getNodeName().c_str()) : nullptr;
        auto settings = IPtr<UCustomViewSettings>::share(dynamic_cast<UCustomViewSettings*>(object));
        UIDescription* document = UIViewBuilder::getDocument();
        if (!settings && document)
            settings = document->getCustomSettings(node.getNodeName());
        if (!settings)
            return nullptr;
        return new UCustomView(settings.take(), controller, frame);
    }
    case UIElement::kExtensible: {
        auto& extensible = nodeAs<FExtensibleNode>(node);
        FTagNode* baseTemplate = UIViewBuilder::findTemplate(extensible.getBase());
        if (!value || !baseTemplate)
            return nullptr;
        IController* inner = controller;
        if (!node.getNodeText().empty() && controller)
            if (IController* named = controllerOf(controller->findObject(node.getNodeText().c_str())))
                inner = named;
        UView* base = UIViewBuilder::createViewFromNode(*baseTemplate, inner, nullptr);
        if (!base)
            return nullptr;
        return new UExtensibleView(frame, value, static_cast<uint32_t>(extensible.getStyle()), base, inner,
                                   extensible.getExtension().c_str());
    }
    case UIElement::kTextKind:
    case UIElement::kEdit:
    case UIElement::kValueBox:
    case UIElement::kOptMenu:
    case UIElement::kBitmapText: {
        auto& text = nodeAs<FTextNode>(node);
        applyDefaultSize(frame, 4, 3);
        const std::string shown = substituted(node.getTitle());
        int32_t width = text.getDisplayWidth();
        if (width == -1 && node.getKind() != UIElement::kTextKind)
            width = 0;
        const auto flags = static_cast<uint32_t>(text.getStyle());
        UTextDisplay* display = nullptr;
        UBitmapFont* bitmapFont = nullptr;
        if (node.getKind() == UIElement::kBitmapText)
            if (UIDescription* document = UIViewBuilder::getDocument())
                bitmapFont = document->getBitmapFont(nodeAs<FBitmapTextNode>(node).getBitmapFont());
        switch (node.getKind()) {
        case UIElement::kBitmapText:
            if (bitmapFont) {
                display = new UBitmapTextDisplay(frame, flags, value, bitmapFont, shown.c_str(), width);
                break;
            }
            display = new UTextDisplay(frame, flags, value, shown.c_str(), width);
            break;
        case UIElement::kEdit:
            display = new UTextEdit(frame, flags, value, shown.c_str(), width);
            break;
        case UIElement::kValueBox:
            display = new UValueBox(frame, flags, value, shown.c_str(), width);
            break;
        case UIElement::kOptMenu:
            display = new UOptionMenu(frame, flags, value, shown.c_str(), width);
            break;
        default:
            display = new UTextDisplay(frame, flags, value, shown.c_str(), width);
            break;
        }
        if (text.getJust() >= 0)
            display->setAlignment(text.getJust());
        if (!text.getUnits().empty())
            display->setSuffix(substituted(text.getUnits()).c_str());
        return display;
    }
    case UIElement::kOptToggle: {
        auto& text = nodeAs<FTextNode>(node);
        applyDefaultSize(frame, 4, 3);
        const std::string shown = substituted(node.getTitle());
        return new UOptionToggle(frame, static_cast<uint16_t>(text.getStyle()), value, shown.c_str(),
                                 static_cast<uint32_t>(std::max(text.getDisplayWidth(), 0)));
    }
    case UIElement::kRationalBox: {
        applyDefaultSize(frame, 2, 1);
        auto* box = new URationalValueBox(frame, 0, title, value);
        return box;
    }
    case UIElement::kUpDownBox:
        applyDefaultSize(frame, 1, 1);
        return new UUpDownBox(frame, 0, value, title);
    case UIElement::kLabel: {
        auto& labelNode = nodeAs<FLabelNode>(node);
        applyDefaultSize(frame, 4, 3);
        std::string text = substituted(node.getTitle());
        if (value)
            text = textOfValue(value);
        return new ULabel(frame, text.c_str(), labelNode.getJust(), labelNode.getStyle());
    }
    case UIElement::kTextView:
        return new UTextView(frame, title, nodeAs<FTextViewNode>(node).getJust(), value);
    case UIElement::kExpandable: {
        auto* expand = new UExpandView(frame, static_cast<uint32_t>(nodeAs<FExpandableNode>(node).getStyle()), title, value);
        return expand;
    }
    case UIElement::kRowCol: {
        auto& rc = nodeAs<FRowColNode>(node);
        auto* rowColumn = new URowColumn(frame, static_cast<uint32_t>(rc.getStyle()));
        rowColumn->setTitle(title);
        rowColumn->setMargins(rc.getSpacingFirst().x, rc.getSpacingFirst().y, rc.getSpacingSecond().x,
                              rc.getSpacingSecond().y);
        if (rc.getCellSize() > 0)
            rowColumn->getLayouter().setFixedSize(rc.getCellSize());
        return rowColumn;
    }
    case UIElement::kRack: {
        auto& rc = nodeAs<FRowColNode>(node);
        auto* rack = new URackView(frame, value);
        rack->setMargins(rc.getSpacingFirst().x, rc.getSpacingFirst().y, rc.getSpacingSecond().x,
                         rc.getSpacingSecond().y);
        return rack;
    }
    case UIElement::kDecor: {
        auto& decor = nodeAs<FDecorNode>(node);
        auto* made = new UFrame(frame, decor.getStyle(), node.getTitle().empty() ? nullptr : title);
        if (decor.getBackgroundColor())
            made->setBrush(UBrush(*decor.getBackgroundColor()));
        return made;
    }
    case UIElement::kMultiPane: {
        auto& pane = nodeAs<FMultiPaneNode>(node);
        const auto style = static_cast<uint32_t>(pane.getStyle());
        if ((style & 0x8) != 0) {
            auto* tabs = new UTabView(frame, style);
            tabs->setTitle(title);
            tabs->bindValue(value);
            if (pane.getTabWidth() > 0)
                tabs->setFixedTabWidth(pane.getTabWidth());
            return tabs;
        }
        auto* panes = new UMultiPane(frame, style);
        panes->setTitle(title);
        panes->bindValue(value);
        if (pane.getTabWidth() > 0)
            panes->setFixedTabWidth(pane.getTabWidth());
        return panes;
    }
    case UIElement::kProgressBar: {
        auto* bar = new UProgressBar(frame, value, static_cast<uint32_t>(nodeAs<FProgressBarNode>(node).getStyle()));
        if (!node.getTitle().empty())
            bar->setTitle(title);
        return bar;
    }
    case UIElement::kLink: {
        std::string address = nodeAs<FLinkNode>(node).getHref();
        if (!node.getNodeName().empty() && value)
            address = textOfValue(value);
        if (node.getTitle().empty())
            return new ULinkView(frame, address.c_str());
        const std::string shown = node.getTitle() == "%url" ? address : substituted(node.getTitle());
        return ULinkView::createTextLink(frame, shown.c_str(), address.c_str()).take();
    }
    case UIElement::kScrollDisplay: {
        auto& scroll = nodeAs<FScrollDisplayNode>(node);
        UIDescription* document = UIViewBuilder::getDocument();
        UBitmapFont* font = document ? document->getBitmapFont(scroll.getBitmapFont()) : nullptr;
        IPtr<UValue> speed;
        if (!scroll.getModeValue().empty())
            speed = IPtr<UValue>::adopt(findDescriptionValue(substituted(scroll.getModeValue()), controller));
        auto* made = new UScrollDisplay(frame, value, 0, font ? new UBitmapScrollDisplayDef(font) : nullptr, speed.get(), title);
        UFont nodeFont;
        if (!font && node.findFont(nodeFont))
            made->setFont(nodeFont);
        made->setStep(scroll.getStep());
        made->setGap(scroll.getDistance());
        if (scroll.getRate() > 0)
            made->setInterval(scroll.getRate());
        return made;
    }
    case UIElement::kSizeHandle:
        return new USizeHandleView(platform::Rect{frame.left, frame.top, frame.getWidth(), frame.getHeight()});
    case UIElement::kHoverPad:
        return new UHoverPad(frame, value, static_cast<uint32_t>(nodeAs<FHoverPadNode>(node).getStyle()));
    case UIElement::kMatrix: {
        auto* matrixValue = dynamic_cast<UMatrixValue*>(value);
        if (!matrixValue)
            return nullptr;
        auto& matrix = nodeAs<FMatrixNode>(node);
        UPlugMatrixDef* definition = matrixValue->getMatrixDef();
        IPtr<UColumnList> columnList;
        if (const FColumnsNode* columns = matrix.getColumns()) {
            columnList = IPtr<UColumnList>::adopt(new UColumnList(columns->getStyle()));
            for (int32_t i = 0, count = columns->countChildren(); i < count; ++i) {
                const auto* column = dynamic_cast<const FColumnNode*>(columns->getChildNode(i));
                if (!column)
                    continue;
                (void)columnList->addColumn(column->getWidth(), column->getTitle().c_str(), column->getMinWidth(),
                                            static_cast<uint32_t>(column->getDisable()),
                                            column->getTip().empty() ? nullptr : column->getTip().c_str());
                UBitmap* picture = (column->getStyle() & FColumnNode::kBitmapColumn) != 0
                                       ? findBitmap(column->getNodeText())
                                       : nullptr;
                (void)definition->addColumn(column->getNodeName().c_str(), static_cast<uint32_t>(column->getStyle()),
                                            column->getWidth(), picture);
            }
        }
        definition->addReference(); // the view's own
        auto* made = new UMatrixView(frame, static_cast<uint64_t>(static_cast<uint32_t>(matrix.getStyle())), definition,
                                     columnList.get(), 16, 0);
        made->setTitle(title);
        // The user's column setup is kept under the "columns" element's name.
        if (const FColumnsNode* columns = matrix.getColumns(); columns && !columns->getNodeName().empty())
            if (auto* header = dynamic_cast<UColumnView*>(made->getHeaderView()))
                header->setSetupName(columns->getNodeName().c_str());
        for (int32_t index = 0; index < static_cast<int32_t>(FMatrixNode::kColorNames.size()); ++index) {
            UColor colour;
            if (matrix.getMatrixColor(index, colour))
                definition->setColor(index, colour);
        }
        return made;
    }
    default:
        // "graphics" and switch scripts wait for a UI script context; the other kinds come with
        // their subsystems.
        return nullptr;
    }
}

// A "bgcolor" among a control's own attributes: a skin colour name, else a colour text.
void applyControlBackground(UView& view, const FControlNode& node)
{
    std::string text;
    if (!UIKeptAttributes(node.getCopiedAttributes()).getKeptString("bgcolor", text) || text.empty())
        return;
    UColor color;
    UIDescription* document = UIViewBuilder::getDocument();
    if (!(document && document->getColor(text, color)) && !UColor::parse(text.c_str(), color))
        return;
    const UBrush brush(color);
    if (auto* display = dynamic_cast<UTextDisplay*>(&view))
        display->setBrush(brush);
    else if (auto* frame = dynamic_cast<UFrame*>(&view))
        frame->setBrush(brush);
    else if (auto* scrolling = dynamic_cast<UScrollDisplay*>(&view))
        scrolling->setBackground(brush);
    else if (auto* scroller = dynamic_cast<UScrollView*>(&view))
        scroller->setBackground(brush);
}

// The template's "shape" resource, else a shape from the background's pixels apart from its
// mask colour; the node keeps it for the windows that show the template.
void applyTemplateShape(FTemplateNode& node, UIDescription* document)
{
    if (!document)
        return;
    if (!node.getShapeName().empty())
        if (UCompositeShape* shape = document->getShape(node.getShapeName())) {
            node.setShape(IPtr<UTemplateShape>::adopt(new UTemplateShape(shape)).get());
            return;
        }
    if (node.getShape() || node.getBackground().empty())
        return;
    auto* bitmapNode = static_cast<FBitmapNode*>(document->findBitmapNode(node.getBackground()));
    const auto* pixels = bitmapNode && bitmapNode->hasMask()
                             ? dynamic_cast<const UDIBitmap*>(document->getBitmap(node.getBackground(), 0))
                             : nullptr;
    if (!pixels)
        return;
    auto shape = IPtr<UCompositeShape>::adopt(new UCompositeShape);
    shape->addPart(new URegion(*pixels, bitmapNode->getMask()), 0, nullptr);
    node.setShape(IPtr<UTemplateShape>::adopt(new UTemplateShape(shape.get())).get());
}

bool bindsValue(int32_t kind)
{
    return kind != UIElement::kView && kind != UIElement::kControl && kind != UIElement::kAlign &&
           kind != UIElement::kCustomView;
}

// The dialogs' view of the skin's templates.
class UIViewBuilderTemplates : public IDialogTemplates {
public:
    bool findTemplate(const char* name, TemplateInfo& info) override
    {
        FTagNode* node = name ? UIViewBuilder::findTemplate(name) : nullptr;
        if (!node)
            return false;
        auto& templateNode = static_cast<FTemplateNode&>(*node);
        info.windowFlags = static_cast<uint32_t>(templateNode.getStyle());
        info.hasCancel = (templateNode.getButtons() & 0x2) != 0;
        info.title = templateNode.getTitle();
        info.helpTopic = templateNode.getHelp();
        const URect& limits = templateNode.getSizeLimit();
        info.sizeLimits = platform::Rect{limits.left, limits.top, limits.right, limits.bottom};
        return true;
    }

    UView* createView(const char* name, IController* controller) override
    {
        return UIViewBuilder::createViewFromTemplate(name, controller, nullptr);
    }

    CmObject* findWindowObject(const char* name) override
    {
        FTagNode* node = name ? UIViewBuilder::findTemplate(name) : nullptr;
        return node ? static_cast<FTemplateNode*>(node)->getShape() : nullptr;
    }
};

UIViewBuilderTemplates s_dialogTemplates;

UView* buildTemplateFromSkin(const char* name, IController* controller, UView* base)
{
    return UIViewBuilder::createViewFromTemplate(name, controller, base);
}

bool installViewBuilder()
{
    UIViewBuilder::install();
    return true;
}

const FInitializer s_viewBuilderStartup(&installViewBuilder, "UIViewBuilder");

} // namespace uiviewbuilder_detail


void UIViewBuilder::setDocument(UIDescription* document)
{
    uiviewbuilder_detail::s_document = document;
}

UIDescription* UIViewBuilder::getDocument()
{
    if (uiviewbuilder_detail::s_document)
        return uiviewbuilder_detail::s_document;
    UIWizard* wizard = UIWizard::instance();
    return wizard ? wizard->findDocument() : nullptr;
}

FTagNode* UIViewBuilder::findTemplate(std::string_view name)
{
    UIDescription* document = getDocument();
    return document && !name.empty() ? document->findTemplateNode(name) : nullptr;
}

UView* UIViewBuilder::createViewFromTemplate(const char* name, IController* controller, UView* base)
{
    if (!controller || !name)
        return nullptr;
    FTagNode* templateNode = findTemplate(name);
    return templateNode ? createViewFromNode(*templateNode, controller, base) : nullptr;
}

UView* UIViewBuilder::createViewFromNode(FTagNode& node, IController* controller, UView* base)
{
    if (node.getKind() != UIElement::kTemplate || uiviewbuilder_detail::s_templateNesting >= kMaxTemplateNesting)
        return nullptr;
    struct NestingScope {
        NestingScope() { ++uiviewbuilder_detail::s_templateNesting; }
        ~NestingScope() { --uiviewbuilder_detail::s_templateNesting; }
    } nesting;
    auto& templateNode = static_cast<FTemplateNode&>(node);
    URect frame = templateNode.getFrame();
    IPtr<UView> made;
    UView* view = base;
    if (view) {
        view->removeAllViews();
        view->setTitle(templateNode.getTitle().c_str());
        (void)view->setFrame(frame, false);
    } else {
        auto* baseView = new UBaseView(frame, 0, templateNode.getTitle().c_str());
        baseView->setName(templateNode.getNodeName().c_str());
        made = IPtr<UView>::adopt(baseView);
        view = baseView;
    }
    if (!templateNode.getNodeText().empty() && controller)
        if (IController* named = uiviewbuilder_detail::controllerOf(controller->findObject(templateNode.getNodeText().c_str())))
            controller = named;
    auto* baseView = dynamic_cast<UBaseView*>(view);
    if (baseView) {
        baseView->setStyle(static_cast<uint32_t>(templateNode.getStyle()));
        if (!(static_cast<const Orvantide::Rect&>(templateNode.getSizeLimit()) == Orvantide::Rect{}))
            baseView->setSizeLimits(templateNode.getSizeLimit());
    }
    // A named scheme stays the override for everything built after this template.
    UScheme* scheme = uiclassregistry::findSchemeClass(templateNode.getSchemeName());
    if (scheme) {
        UScheme::setTemporaryScheme(scheme);
        if (baseView)
            baseView->setScheme(scheme);
    }
    uiviewbuilder_detail::applyTemplateShape(templateNode, getDocument());
    UView* content = view;
    if (UBitmap* background = uiviewbuilder_detail::findBitmap(templateNode.getBackground())) {
        IPtr<UImage> image = createImageView(frame, background, static_cast<uint32_t>(templateNode.getBackgroundStyle()));
        if (image) {
            if (templateNode.getBackgroundStyle() != 0)
                image->setAutosizeFlags(static_cast<int16_t>(UView::kAutosizeMask));
            content = image.get();
            (void)view->addView(image.take());
            frame = URect(Orvantide::Point{frame.left, frame.top}, background->getWidth(), background->getHeight());
            uiviewbuilder_detail::setFrameKeepingSubviews(*view, frame);
        }
    }
    buildChildren(*content, templateNode, controller);
    if (frame.isEmpty()) {
        uiviewbuilder_detail::fitKeepingSubviews(*view, 0, 0);
        if (frame.left > 0 && frame.top > 0) {
            URect fitted = view->getFrame();
            fitted.moveTo({frame.left, frame.top});
            uiviewbuilder_detail::setFrameKeepingSubviews(*view, fitted);
        }
    }
    if (templateNode.getAttach() != 0)
        view->setAutosizeFlags(static_cast<int16_t>(templateNode.getAttach()));
    if (made && baseView)
        baseView->setController(controller);
    if (controller)
        controller->viewCreated(view, &templateNode);
    return made ? made.take() : view;
}

void UIViewBuilder::buildChildren(UView& view, FTagNode& node, IController* controller)
{
    for (int32_t i = 0; i < node.countChildren(); ++i) {
        FTagNode* child = node.getChildNode(i);
        if (!child)
            continue;
        switch (child->getKind()) {
        case UIElement::kFrame:
        case UIElement::kRow:
        case UIElement::kCol:
            uiviewbuilder_detail::buildLayoutGroup(view, static_cast<FFrameNode&>(*child), controller);
            continue;
        case UIElement::kVariant:
            if (!child->getNodeName().empty()) {
                if (uiviewbuilder_detail::conditionHolds(child->getNodeName(), controller))
                    buildChildren(view, *child, controller);
                continue;
            }
            break;
        case UIElement::kController: {
            const std::string name = uiviewbuilder_detail::substituted(child->getNodeName());
            if (controller)
                if (IController* inner = uiviewbuilder_detail::controllerOf(controller->findObject(name.c_str())))
                    buildChildren(view, *child, inner);
            continue;
        }
        case UIElement::kSeparated:
            uiviewbuilder_detail::buildSeparated(view, static_cast<FSeparatedNode&>(*child), controller);
            continue;
        case UIElement::kFor:
            uiviewbuilder_detail::buildLoop(view, static_cast<FForNode&>(*child), controller);
            continue;
        case UIElement::kSet: {
            const std::string& symbol = child->getNodeName();
            UIWizard& wizard = UIWizard::getInstance();
            const bool defineHere = !symbol.empty() && !wizard.isDefined(symbol.c_str());
            if (defineHere)
                wizard.define(symbol.c_str());
            buildChildren(view, *child, controller);
            if (defineHere)
                wizard.undefine(symbol.c_str());
            continue;
        }
        case UIElement::kMutable:
            uiviewbuilder_detail::buildMutable(view, static_cast<FMutableNode&>(*child), controller);
            continue;
        default:
            break;
        }
        if (child->getKind() >= UIElement::kView && child->isKind(UIElement::kView)) {
            auto& viewNode = static_cast<FViewNode&>(*child);
            UView* made = createView(viewNode, controller, &view);
            if (!made)
                continue;
            if (!dynamic_cast<URadioGroup*>(made))
                buildChildren(*made, viewNode, controller);
            // A frame the element took from elsewhere (a template's size, metrics) stays.
            if (made->getFrame().isEmpty())
                uiviewbuilder_detail::fitKeepingSubviews(*made, 0, 0);
            continue;
        }
        buildChildren(view, *child, controller);
    }
}

UView* UIViewBuilder::createView(FViewNode& node, IController* controller, UView* parent)
{
    URect frame = node.getFrame();
    // A value from the shared registry or the controller; held until the view has taken its own.
    IPtr<UValue> value;
    if (uiviewbuilder_detail::bindsValue(node.getKind()) && !node.getNodeName().empty())
        value = IPtr<UValue>::adopt(findDescriptionValue(uiviewbuilder_detail::substituted(node.getNodeName()), controller));
    // "view" and "control" see their substituted name while they are made.
    std::string savedName;
    const bool renames = node.getKind() == UIElement::kView || node.getKind() == UIElement::kControl;
    if (renames) {
        savedName = node.getNodeName();
        node.setNodeName(uiviewbuilder_detail::substituted(savedName));
    }
    IPtr<UView> view = IPtr<UView>::adopt(uiviewbuilder_detail::makeElementView(node, controller, parent, frame, value.get()));
    if (renames)
        node.setNodeName(savedName);
    if (!view)
        return nullptr;

    UFont font;
    const bool hasFont = node.findFont(font);
    if (auto* display = dynamic_cast<UTextDisplay*>(view.get())) {
        if (hasFont)
            display->setFont(font);
        if (node.getKind() >= UIElement::kTextKind && node.getKind() <= UIElement::kBitmapText &&
            node.isKind(UIElement::kTextKind) && static_cast<FTextNode&>(node).getBackgroundColor())
            display->setBrush(UBrush(*static_cast<FTextNode&>(node).getBackgroundColor()));
    }
    if (node.getKind() == UIElement::kControl)
        uiviewbuilder_detail::applyControlBackground(*view, static_cast<FControlNode&>(node));
    if (auto* label = dynamic_cast<ULabel*>(view.get())) {
        if (hasFont)
            label->setFont(font);
    } else if (auto* box = dynamic_cast<UCheckBoxBase*>(view.get())) {
        if (hasFont)
            box->setFont(font);
    }
    if (!node.getTip().empty())
        view->setTooltip(uiviewbuilder_detail::substituted(node.getTip()).c_str());
    if (node.getAttach() != 0)
        view->setAutosizeFlags(static_cast<int16_t>(node.getAttach()));
    if (frame.isEmpty())
        uiviewbuilder_detail::fitKeepingSubviews(*view, 0, 0);
    if (node.hasNoFocus())
        view->setWantsFocus(false);
    if (controller) {
        UView* answer = controller->adjustView(view.get(), &node);
        if (!answer)
            return nullptr;
        // A replacement comes with its reference for the builder.
        if (answer != view.get())
            view = IPtr<UView>::adopt(answer);
    }
    if (!parent)
        return view.take();
    if (!node.getCursorName().empty())
        if (UCursor* cursor = uiviewbuilder_detail::findCursor(node.getCursorName()))
            (void)parent->addView(new UCursorView(view->frame(), nullptr, cursor));
    UView* borrowed = view.get();
    return parent->addView(view.take()) ? borrowed : nullptr;
}

bool UIViewBuilder::runTemplateModal(const char* name, IController* controller, uint32_t style, const char* title,
                                     int32_t border)
{
    // Whatever way this returns, the views built after it take the scheme in force now.
    struct SchemeRestorer {
        UScheme* saved = UScheme::getTemporaryScheme();
        ~SchemeRestorer() { UScheme::setTemporaryScheme(saved); }
    } restorer;
    UScheme::setTemporaryScheme(&UModalDialog::dialogScheme());

    FTagNode* templateNode = name ? findTemplate(name) : nullptr;
    if (!templateNode || !controller)
        return false;
    IPtr<UView> built = IPtr<UView>::adopt(createViewFromNode(*templateNode, controller, nullptr));
    auto* content = dynamic_cast<UBaseView*>(built.get());
    if (!content)
        return false;
    const std::string dialogTitle = title ? std::string(title) : static_cast<FViewNode*>(templateNode)->getTitle();
    // The dialog keeps the dialog scheme while it lives and puts back what it found: let it find
    // the scheme in force before, so that however late it goes, that is what it restores.
    UScheme::setTemporaryScheme(restorer.saved);
    auto dialog = IPtr<UModalDialog>::adopt(new UModalDialog(platform::Rect{0, 0, 100, 100}, style, dialogTitle.c_str()));
    UScheme::setTemporaryScheme(&UModalDialog::dialogScheme());
    placeInWindow(*built.take(), *dialog, border);
    std::vector<UView*> controls;
    content->collectViews("UControl", controls, true);
    for (UView* candidate : controls)
        if (auto* control = dynamic_cast<UControl*>(candidate); control && control->isDefaultButton()) {
            dialog->setDefaultControl(control);
            break;
        }
    dialog->setController(controller);
    dialog->setName(name);
    dialog->centerOnScreen();
    return uiviewbuilder_detail::s_modalRunner ? uiviewbuilder_detail::s_modalRunner(*content, *dialog) : false;
}

void UIViewBuilder::placeInWindow(UView& view, UWindow& window, int32_t border)
{
    if (border < 0)
        border = window.getScheme().getMetric(0);
    if (!window.addView(&view))
        return;
    uiviewbuilder_detail::fitKeepingSubviews(window, border, border);
    window.setSizeLimits(platform::Rect{window.getWidth(), window.getHeight(), INT_MAX, INT_MAX});
}

UIViewBuilder::ModalRunner UIViewBuilder::setModalRunner(ModalRunner runner)
{
    ModalRunner previous = uiviewbuilder_detail::s_modalRunner;
    uiviewbuilder_detail::s_modalRunner = runner;
    return previous;
}

void UIViewBuilder::install()
{
    UIWizard::setTemplateBuildHook(&uiviewbuilder_detail::buildTemplateFromSkin);
    setDialogTemplates(&uiviewbuilder_detail::s_dialogTemplates);
}
