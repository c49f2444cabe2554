#include "ui/colour/ucolorsetup.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/text/ftranslationtable.h"
#include "foundation/value/ucolorvalue.h"
#include "foundation/value/uintvalue.h"
#include "foundation/value/ustringvalue.h"
#include "ui/control/utextbutton.h"
#include "ui/control/utextedit.h"
#include "ui/control/uvaluebox.h"
#include "ui/colour/ucolorcell.h"
#include "ui/colour/ucolorset.h"
#include "ui/control/uscrollview.h"
#include "ui/dialog/umodaldialog.h"
#include "ui/draw/udrawport.h"
#include "ui/draw/uidescription.h"
#include "ui/draw/uiwizard.h"
#include "ui/view/ulabel.h"
#include "ui/view/uscheme.h"

CM_CLASS_WITHOUT_RECORD(UColorSetController)
CM_CLASS_WITHOUT_RECORD(UColorSetupController)
CM_CLASS_WITHOUT_RECORD(UColorFadeView)

namespace ucolorsetup_detail {

int32_t dialogMargin() { return UModalDialog::dialogScheme().getMetric(0); }

UColorSetupController::PickerMaker& pickerMaker()
{
    static UColorSetupController::PickerMaker s_maker;
    return s_maker;
}

struct StandardColor {
    const char* name;
    uint32_t rgb;
};

constexpr StandardColor kStandardColors[] = {
    {"Black", 0x000000},        {"White", 0xffffff},        {"Gray 5", 0xf0f0f0},        {"Gray 10", 0xebebeb},
    {"Gray 20", 0xdedede},      {"Gray 30", 0xc8c8c8},      {"Gray 40", 0xb4b4b4},       {"Gray 50", 0xa0a0a0},
    {"Gray 60", 0x8c8c8c},      {"Gray 70", 0x787878},      {"Gray 80", 0x6e6e6e},       {"Gray 90", 0x505050},
    {"Red", 0xff0000},          {"Light Red", 0xff7d7d},    {"Dark Red", 0x5a0000},      {"Green", 0x00ff00},
    {"Light Green", 0x8cff8c},  {"Dark Green", 0x005a00},   {"Blue", 0x0000ff},          {"Light Blue", 0x99c1ff},
    {"Dark Blue", 0x00005a},    {"Magenta", 0xff00ff},      {"Light Magenta", 0xffa3ff}, {"Dark Magenta", 0x700070},
    {"Yellow", 0xffff00},       {"Light Yellow", 0xffffc8}, {"Dark Yellow", 0x646400},   {"Orange", 0xffa500},
    {"Light Orange", 0xffd564}, {"Dark Orange", 0x9f6700},
};

// The view's name: the node's "name" attribute, else the node's own name.
const std::string& nodeName(const UIDescriptionNode& node)
{
    const std::string& attribute = node.getAttribute("name");
    return attribute.empty() ? node.getName() : attribute;
}

// The node's place: "size" as x, y, width, height (the skin's form), else "frame" as edges.
URect nodeFrame(const UIDescriptionNode& node)
{
    int32_t box[4] = {0, 0, 0, 0};
    if (std::sscanf(node.getAttribute("size").c_str(), "%d,%d,%d,%d", &box[0], &box[1], &box[2], &box[3]) == 4)
        return URect(box[0], box[1], box[0] + std::max(0, box[2]), box[1] + std::max(0, box[3]));
    box[0] = box[1] = box[2] = box[3] = 0;
    std::sscanf(node.getAttribute("frame").c_str(), "%d,%d,%d,%d", &box[0], &box[1], &box[2], &box[3]);
    return URect(box[0], box[1], box[2], box[3]);
}

} // namespace ucolorsetup_detail


// ---- UColorSetController

UColorSetController::UColorSetController(UColorSet* colorSet) : m_colorSet(colorSet)
{
    if (m_colorSet) {
        m_colorSet->addReference();
        m_colorSet->addDependent(this);
    }
}

UColorSetController::~UColorSetController()
{
    if (m_holder)
        m_holder->releaseReference();
    if (m_colorSet) {
        m_colorSet->removeDependent(this);
        m_colorSet->releaseReference();
    }
}

UValue* UColorSetController::cellValue(int32_t index)
{
    auto* value = new UColorValue;
    if (m_colorSet)
        value->setColor(m_colorSet->getColor(index));
    value->setTarget(this, kFirstCellTag + index, false);
    return value;
}

UValue* UColorSetController::findValue(const char* name)
{
    int32_t index = 0;
    if (!name || std::strncmp(name, "colorCell", 9) != 0)
        return nullptr;
    if (name[9] && std::sscanf(name + 9, "%d", &index) != 1)
        return nullptr;
    return cellValue(index);
}

UView* UColorSetController::createView(UIDescriptionNode* description, UView* parent)
{
    (void)parent;
    if (!description)
        return nullptr;
    const URect frame = ucolorsetup_detail::nodeFrame(*description);
    const std::string& name = ucolorsetup_detail::nodeName(*description);
    if (name == "ColorSet StdSetupView" || name == "ColorSet EditNamesSetupView")
        return createSetupView(frame, name == "ColorSet EditNamesSetupView");
    if (name == "colorfadeview") {
        const std::string& a = description->getAttribute("cellA");
        const std::string& b = description->getAttribute("cellB");
        if (a.empty() || b.empty())
            return nullptr;
        return new UColorFadeView(frame, m_colorSet, a[0] - 48, b[0] - 48);
    }
    return nullptr;
}

UColorCell* UColorSetController::getCell(int32_t index) const
{
    return index >= 0 && index < countCells() ? m_cells[size_t(index)] : nullptr;
}

int32_t UColorSetController::getSelectedIndex() const
{
    const auto found = std::find(m_cells.begin(), m_cells.end(), m_selectedCell);
    return found == m_cells.end() ? -1 : int32_t(found - m_cells.begin());
}

bool UColorSetController::selectCell(int32_t index)
{
    UColorCell* cell = getCell(index);
    if (cell && cell == m_selectedCell)
        return false;
    if (m_selectedCell)
        m_selectedCell->setSelected(false);
    m_selectedCell = cell;
    if (cell)
        cell->setSelected(true);
    return true;
}

bool UColorSetController::isScrolling() const
{
    return m_holder && m_content && m_content->getParent() != m_holder;
}

void UColorSetController::appendCell()
{
    const int32_t index = countCells();
    const int32_t m = ucolorsetup_detail::dialogMargin();
    const bool withNames = (m_viewFlags & 0x1) != 0;
    const int32_t rowHeight = std::max(UModalDialog::dialogScheme().getMetric(3), kCellSize);
    const int32_t step = withNames ? m / 2 + m + 110 : m / 2 + 20;
    const int32_t lineStep = withNames ? m / 2 + rowHeight : m / 2 + 20;
    const int32_t perRow = std::max(1, (m_holder ? m_holder->getFrame().getWidth() : step) / step);
    const int32_t x = (index % perRow) * step;
    const int32_t y = (index / perRow) * lineStep;
    UValue* value = cellValue(index);
    UColorCell* cell = UColorCell::UColorCellWithValue(URect(x, y, x + kCellSize, y + kCellSize), value,
                                                       UColorCell::kSelection | UColorCell::kDoubleClick, 0);
    value->release();
    m_content->addView(cell);
    m_cells.push_back(cell);
    if (withNames) {
        auto* text = new UStringValue(m_colorSet ? m_colorSet->getColorName(index).getText() : "");
        text->setTarget(this, kFirstNameTag + index, false);
        const int32_t left = x + kCellSize + m / 2;
        auto* field = new UTextEdit(URect(left, y, left + 88, y + rowHeight), 0, text, nullptr);
        text->release();
        m_content->addView(field);
        m_nameFields.push_back(field);
    }
}

void UColorSetController::layoutContent()
{
    int32_t bottom = m_cells.empty() ? 0 : m_cells.back()->getFrame().bottom;
    if (!m_nameFields.empty())
        bottom = std::max(bottom, m_nameFields.back()->getFrame().bottom);
    URect frame = m_content->getFrame();
    frame.bottom = frame.top + bottom + ucolorsetup_detail::dialogMargin();
    m_content->setFrame(frame, false);
}

void UColorSetController::wrapIfNeeded()
{
    const URect area(0, 0, m_holder->getFrame().getWidth(), m_holder->getFrame().getHeight());
    const bool fits = m_content->getFrame().getHeight() <= area.getHeight();
    if (!fits && !isScrolling()) {
        m_holder->removeView(m_content); // its reference passes to the scroll view
        m_holder->addView(new UScrollView(area, 258, m_content));
    } else if (fits && isScrolling()) {
        auto* scroll = static_cast<UScrollView*>(m_holder->subviews().front());
        m_content->addReference();
        scroll->setContentView(nullptr);
        m_holder->removeView(scroll);
        scroll->releaseReference();
        URect frame = m_content->getFrame();
        frame.moveTo(Orvantide::Point{0, 0});
        m_content->setFrame(frame, false);
        m_holder->addView(m_content);
    }
}

UView* UColorSetController::createSetupView(const URect& rect, bool withNames)
{
    // A template named after the set lays the cells out its own way; its "ColorSet StdSetupView" or
    // "ColorSet EditNamesSetupView" node comes back here for the cells themselves.
    UIWizard* wizard = UIWizard::instance();
    const char* setName = m_colorSet ? m_colorSet->getName().getText() : nullptr;
    const std::string templateName = std::string(setName ? setName : "") + " SetupView";
    if (!m_buildingTemplate && setName && *setName && wizard && wizard->hasTemplate(templateName.c_str())) {
        m_buildingTemplate = true;
        UView* built = wizard->createViewFromTemplate(templateName.c_str(), this);
        m_buildingTemplate = false;
        if (built) {
            const URect& f = built->getFrame();
            (void)built->setFrame(URect(rect.left, rect.top, rect.left + f.getWidth(), rect.top + f.getHeight()), false);
            return built;
        }
    }
    if (m_holder)
        m_holder->releaseReference();
    m_cells.clear();
    m_nameFields.clear();
    m_viewFlags = withNames ? (m_viewFlags | 0x1) : (m_viewFlags & ~0x1);
    m_selectedCell = nullptr;
    m_holder = new UView(rect, nullptr);
    m_content = new UView(URect(0, 0, rect.getWidth(), 0), nullptr);
    m_holder->addView(m_content);
    m_viewFlags |= 0x2;
    for (int32_t i = 0; m_colorSet && i < m_colorSet->getCount(); ++i)
        appendCell();
    layoutContent();
    wrapIfNeeded();
    m_holder->addReference(); // one for the caller, one kept
    return m_holder;
}

int32_t UColorSetController::notify(FMessage& message)
{
    if (!message.hasName("ColorCell Selected"))
        return CmObject::notify(message);
    auto* cell = castTo<UColorCell>(message.getObjectArg("ColorCell"));
    const auto found = std::find(m_cells.begin(), m_cells.end(), cell);
    if (found == m_cells.end())
        return 1;
    selectCell(int32_t(found - m_cells.begin()));
    if (message.getInt64Arg("Dbl Click") != 0)
        return 1;
    message.setObjectArg("ColorSet", m_colorSet);
    message.setInt64Arg("Index", getSelectedIndex());
    if (m_forward)
        m_forward->notify(message);
    else if (UView* window = cell->getWindow())
        window->notify(message);
    return 1;
}

void UColorSetController::update(CmObject* sender, int32_t message)
{
    (void)message;
    if (m_viewFlags & 0x4)
        return;
    m_viewFlags |= 0x4;
    if (sender == m_colorSet && m_colorSet) {
        if (m_content) {
            const int32_t count = m_colorSet->getCount();
            while (countCells() > count) {
                UColorCell* last = m_cells.back();
                if (last == m_selectedCell)
                    m_selectedCell = nullptr;
                m_cells.pop_back();
                if (m_content->removeView(last))
                    last->releaseReference();
                if (!m_nameFields.empty() && int32_t(m_nameFields.size()) > count) {
                    UView* field = m_nameFields.back();
                    m_nameFields.pop_back();
                    if (m_content->removeView(field))
                        field->releaseReference();
                }
            }
            while (countCells() < count)
                appendCell();
            layoutContent();
            wrapIfNeeded();
        }
        for (int32_t i = 0; i < countCells(); ++i)
            m_cells[size_t(i)]->setColor(m_colorSet->getColor(i));
        for (size_t i = 0; i < m_nameFields.size(); ++i) {
            if (auto* text = castTo<UStringValue>(static_cast<UControl*>(m_nameFields[i])->getValueObject()))
                text->setText(m_colorSet->getColorName(int32_t(i)).getText());
        }
    } else if (auto* text = castTo<UStringValue>(sender)) {
        const int32_t tag = text->getTag();
        if (m_colorSet && tag >= kFirstNameTag && tag <= kLastNameTag)
            m_colorSet->setColorName(tag - kFirstNameTag, text->getText().getText());
    } else if (auto* value = castTo<UColorValue>(sender)) {
        const int32_t tag = value->getTag();
        if (m_colorSet && tag >= kFirstCellTag && tag <= kLastCellTag) {
            UColor color;
            value->getColor(color);
            m_colorSet->setColor(tag - kFirstCellTag, &color);
        }
    }
    m_viewFlags &= ~0x4;
}

// ---- UColorFadeView

UColorFadeView::UColorFadeView(const URect& frame, UColorSet* colorSet, int32_t indexA, int32_t indexB)
    : UView(frame, nullptr), m_colorSet(colorSet), m_indexA(indexA), m_indexB(indexB)
{
    if (m_colorSet) {
        m_colorSet->addReference();
        m_colorSet->addDependent(this);
    }
    reload();
}

UColorFadeView::~UColorFadeView()
{
    if (m_colorSet) {
        m_colorSet->removeDependent(this);
        m_colorSet->releaseReference();
    }
}

void UColorFadeView::reload()
{
    if (!m_colorSet)
        return;
    m_colorA = m_colorSet->getColor(m_indexA);
    m_colorB = m_colorSet->getColor(m_indexB);
}

UColor UColorFadeView::columnColor(int32_t x) const
{
    const int32_t width = getFrame().getWidth();
    return UColor::UColorBlend(m_colorA, m_colorB, width > 0 ? float(x) / float(width) : 0.0f);
}

void UColorFadeView::update(CmObject* sender, int32_t message)
{
    if (sender == m_colorSet) {
        reload();
        invalidate();
        return;
    }
    UView::update(sender, message);
}

void UColorFadeView::draw(UDrawPort& port, const platform::Rect& update)
{
    (void)update;
    const int32_t height = getFrame().getHeight();
    for (int32_t x = 0; x < getFrame().getWidth(); ++x)
        port.fillRect(platform::Rect{x, 0, 1, height}, 0xff000000u | columnColor(x).getRGB());
}

// ---- UColorSetupController

void UColorSetupController::setPickerMaker(PickerMaker maker) { ucolorsetup_detail::pickerMaker() = std::move(maker); }

Orvantide::IPtr<UColorSet> UColorSetupController::makeStandardColors()
{
    auto set = Orvantide::IPtr<UColorSet>::adopt(new UColorSet("Standard Colors"));
    set->suspendChanges(true);
    for (const auto& entry : ucolorsetup_detail::kStandardColors) {
        const UColor color = UColor::UColorWithRGB(entry.rgb);
        set->addColor(translateText(entry.name), &color, -1);
    }
    set->suspendChanges(false);
    return set;
}

UColorSetupController::UColorSetupController(UColorSet* basicSet, UColorSet* customSet, const char* dialogName)
    : UDialogController(dialogName, nullptr), m_customSet(customSet)
{
    if (basicSet) {
        basicSet->addReference();
        m_basicSet = basicSet;
    } else {
        m_basicSet = makeStandardColors().take();
    }
    if (m_customSet) {
        m_customSet->addReference();
        m_workingSet = static_cast<UColorSet*>(m_customSet->clone());
    } else {
        m_workingSet = new UColorSet;
    }
    m_basicController = new UColorSetController(m_basicSet);
    m_basicController->setForward(this);
    m_customController = new UColorSetController(m_workingSet);
    m_customController->setForward(this);
}

UColorSetupController::~UColorSetupController()
{
    for (auto& entry : m_values)
        entry.second->release();
    if (m_chosenCell)
        m_chosenCell->releaseReference();
    m_basicController->releaseReference();
    m_customController->releaseReference();
    m_workingSet->releaseReference();
    if (m_customSet)
        m_customSet->releaseReference();
    m_basicSet->releaseReference();
}

std::string UColorSetupController::getTitle() const
{
    const char* name = m_workingSet->getName().getText();
    return translateText(name && *name ? name : "Color Setup");
}

UValue* UColorSetupController::value(const char* name)
{
    for (auto& entry : m_values)
        if (entry.first == name)
            return entry.second;
    struct Kind {
        const char* name;
        int32_t tag;
        int32_t maximum;
        int32_t start;
    };
    static const Kind kKinds[] = {
        {"red", kTagChannel, 255, 255},  {"green", kTagChannel, 255, 255}, {"blue", kTagChannel, 255, 255},
        {"hue", kTagHls, 255, 0},        {"sat", kTagHls, 255, 0},         {"lum", kTagHls, 255, 255},
        {"apply", kTagApply, 1, 0},      {"reset", kTagReset, 1, 0},       {"insert", kTagInsert, 1, 0},
        {"remove", kTagRemove, 1, 0},    {"incSat", kTagIncSat, 1, 0},     {"decSat", kTagDecSat, 1, 0},
        {"incLum", kTagIncLum, 1, 0},    {"decLum", kTagDecLum, 1, 0},
    };
    // A skin may show the set names as labels bound to values of these names.
    if (std::strcmp(name, "BasicSetName") == 0 || std::strcmp(name, "CustomSetName") == 0) {
        const UColorSet* set = name[0] == 'B' ? m_basicSet : m_workingSet;
        const char* text = set->getName().getText();
        auto* made = new UStringValue(translateText(text ? text : ""));
        m_values.emplace_back(name, made);
        return made;
    }
    for (const Kind& kind : kKinds) {
        if (std::strcmp(kind.name, name) != 0)
            continue;
        auto* made = new UIntValue(0, kind.maximum);
        made->setValue(kind.start);
        made->setTarget(this, kind.tag, false);
        if (kind.tag == kTagInsert || kind.tag == kTagRemove)
            made->setEnabled(!m_workingSet->isFixedSize());
        m_values.emplace_back(kind.name, made);
        return made;
    }
    return nullptr;
}

UValue* UColorSetupController::findValue(const char* name) { return name ? value(name) : nullptr; }

UView* UColorSetupController::createNamedView(const std::string& name, const URect& frame)
{
    if (name == "BasicColors")
        return m_basicController->createSetupView(frame);
    if (name == "CustomColors") {
        UView* view = m_customController->createSetupView(frame);
        if (m_customController->selectCell(m_selectedIndex) && m_customController->getCell(m_selectedIndex))
            showColor(m_workingSet->getColor(m_selectedIndex));
        return view;
    }
    if (name == "BasicSetName" || name == "CustomSetName") {
        const UColorSet* set = name == "BasicSetName" ? m_basicSet : m_workingSet;
        const char* text = set->getName().getText();
        return new ULabel(frame, translateText(text ? text : ""), 1, ULabel::kFitWidth);
    }
    if (name == "ChooseColorCell") {
        const UColor white = UColor::UColorFromTable(1);
        if (m_chosenCell)
            m_chosenCell->releaseReference();
        m_chosenCell = new UColorCell(frame, &white, UColorCell::kOffscreen, 0);
        m_chosenCell->addReference();
        return m_chosenCell;
    }
    if ((name == "RoundSelector" || name == "LumSelector") && ucolorsetup_detail::pickerMaker()) {
        IColorPicker* picker = nullptr;
        UView* view = ucolorsetup_detail::pickerMaker()(name, frame, picker);
        (name == "RoundSelector" ? m_colorCircle : m_lumBar) = picker;
        (name == "RoundSelector" ? m_circleView : m_lumBarView) = view;
        return view;
    }
    return nullptr;
}

UView* UColorSetupController::createView(UIDescriptionNode* description, UView* parent)
{
    (void)parent;
    if (!description)
        return nullptr;
    return createNamedView(ucolorsetup_detail::nodeName(*description), ucolorsetup_detail::nodeFrame(*description));
}

void UColorSetupController::setChannels(const UColor& color)
{
    value("red")->setValue(color.red8());
    value("green")->setValue(color.green8());
    value("blue")->setValue(color.blue8());
}

void UColorSetupController::showColor(const UColor& color)
{
    if (m_chosenCell)
        m_chosenCell->setColor(color);
    int32_t hue = 0, luminance = 0, saturation = 0;
    color.getHLS(hue, luminance, saturation);
    value("hue")->setValue(hue);
    value("sat")->setValue(saturation);
    value("lum")->setValue(luminance);
    if (m_lumBar)
        m_lumBar->setHLS(hue, luminance, saturation);
    if (m_colorCircle)
        m_colorCircle->setHLS(hue, luminance, saturation);
    setChannels(color);
}

int32_t UColorSetupController::notify(FMessage& message)
{
    if (message.hasName("ColorCell Selected")) {
        if (auto* set = castTo<UColorSet>(message.getObjectArg("ColorSet")))
            showColor(set->getColor(int32_t(message.getInt64Arg("Index"))));
        return 1;
    }
    if (message.hasName("HLS Change")) {
        const auto hue = int32_t(message.getInt64Arg("Hue"));
        const auto saturation = int32_t(message.getInt64Arg("Sat"));
        if (m_lumBarView && message.getObjectArg("Sender") == m_lumBarView) {
            value("lum")->setValue(int32_t(message.getInt64Arg("Lum")));
        } else {
            value("hue")->setValue(hue);
            value("sat")->setValue(saturation);
            if (m_lumBar)
                m_lumBar->setHLS(hue, value("lum")->getValue(), saturation);
        }
        UColor color;
        color.setHLS(hue, value("lum")->getValue(), saturation);
        setChannels(color);
        if (m_chosenCell)
            m_chosenCell->setColor(color);
        return 1;
    }
    return UDialogController::notify(message);
}

bool UColorSetupController::runDialog()
{
    const char* name = getName().empty() ? kTemplateName : getName().c_str();
    UIWizard& wizard = UIWizard::getOrCreate();
    // Built from the loaded skin only: without one there is no dialog.
    UView* view = wizard.createViewFromTemplate(name, this);
    if (!view)
        return false;
    // The dialog holds this controller only as a pointer: keep it while the dialog runs.
    Orvantide::IPtr<CmObject> self = Orvantide::IPtr<CmObject>::share(this);
    m_closed = false;
    auto dialog = Orvantide::IPtr<UStandardDialog>::adopt(
        new UStandardDialog(view, 0, true, getTitle().c_str(), nullptr, this));
    m_dialog = dialog.get();
    const bool shown = dialog->runModal();
    m_dialog = nullptr;
    dialog->setController(nullptr);
    finish(shown && !dialog->isCancelled() ? 1 : -1);
    return shown;
}

void UColorSetupController::finish(int32_t tag)
{
    m_closed = true;
    if (tag == 1) {
        m_accepted = true;
        if (m_customSet) {
            const bool wasSuspended = (m_customSet->getFlags() & UColorSet::kSuspended) != 0;
            m_customSet->suspendChanges(true);
            m_customSet->removeAll();
            for (int32_t i = 0; i < m_workingSet->getCount(); ++i) {
                const UColor color = m_workingSet->getColor(i);
                m_customSet->addColor(m_workingSet->getColorName(i).getText(), &color, -1);
            }
            if (!wasSuspended)
                m_customSet->suspendChanges(false);
        }
    } else if (tag == -1) {
        m_accepted = false;
    }
}

void UColorSetupController::pressed(int32_t tag)
{
    UColorSetController& custom = *m_customController;
    int32_t i = custom.getSelectedIndex();
    switch (tag) {
    case kTagApply: {
        if (i < 0)
            return;
        UColor color;
        if (m_chosenCell) {
            color = m_chosenCell->getColor();
        } else {
            const int32_t basic = m_basicController->getSelectedIndex();
            if (basic < 0)
                return;
            color = m_basicSet->getColor(basic);
        }
        m_workingSet->setColor(i, &color);
        break;
    }
    case kTagReset:
        m_workingSet->resetToDefaults();
        if (i >= m_workingSet->getCount())
            i = m_workingSet->getCount() - 1;
        if (i >= 0 && custom.selectCell(i))
            showColor(m_workingSet->getColor(i));
        break;
    case kTagInsert: {
        if (m_workingSet->isFixedSize())
            return;
        if (i < 0)
            i = m_workingSet->getCount();
        const UColor color = m_chosenCell ? UColor(m_chosenCell->getColor()) : UColor::UColorFromTable(1);
        m_workingSet->addColor("New Color", &color, i);
        if (custom.selectCell(i))
            showColor(m_workingSet->getColor(i));
        break;
    }
    case kTagRemove:
        if (m_workingSet->isFixedSize() || i < 0)
            return;
        m_workingSet->removeAt(i);
        if (i >= m_workingSet->getCount())
            i = m_workingSet->getCount() - 1;
        if (i >= 0 && custom.selectCell(i))
            showColor(m_workingSet->getColor(i));
        break;
    case kTagIncSat:
        m_workingSet->increaseSaturation(20);
        break;
    case kTagDecSat:
        m_workingSet->decreaseSaturation(20);
        break;
    case kTagIncLum:
        m_workingSet->increaseLuminance(20);
        break;
    case kTagDecLum:
        m_workingSet->decreaseLuminance(20);
        break;
    default:
        break;
    }
}

void UColorSetupController::update(CmObject* sender, int32_t message)
{
    auto* changed = sender && sender->isA("UValue") ? static_cast<UValue*>(sender) : nullptr;
    if (!changed) {
        UDialogController::update(sender, message);
        return;
    }
    const int32_t tag = changed->getTag();
    if (tag == 1 || tag == -1) {
        finish(tag);
        return;
    }
    if (tag == kTagChannel) {
        // Channels and HLS values of 0 are colours like any other.
        const UColor color = UColor::fromRgb8(uint8_t(value("red")->getValue()), uint8_t(value("green")->getValue()),
                                              uint8_t(value("blue")->getValue()));
        if (m_chosenCell)
            m_chosenCell->setColor(color);
        int32_t hue = 0, luminance = 0, saturation = 0;
        color.getHLS(hue, luminance, saturation);
        value("hue")->setValue(hue);
        value("lum")->setValue(luminance);
        value("sat")->setValue(saturation);
        if (m_lumBar)
            m_lumBar->setHLS(hue, luminance, saturation);
        if (m_colorCircle)
            m_colorCircle->setHLS(hue, luminance, saturation);
        return;
    }
    if (tag == kTagHls) {
        UColor color;
        color.setHLS(value("hue")->getValue(), value("lum")->getValue(), value("sat")->getValue());
        setChannels(color);
        const int32_t hue = value("hue")->getValue(), lum = value("lum")->getValue(), sat = value("sat")->getValue();
        if (m_lumBar)
            m_lumBar->setHLS(hue, lum, sat);
        if (m_colorCircle)
            m_colorCircle->setHLS(hue, lum, sat);
        if (m_chosenCell)
            m_chosenCell->setColor(color);
        return;
    }
    // Buttons act when pressed, not again when they spring back to 0.
    if (changed->getValue() > 0)
        pressed(tag);
}
