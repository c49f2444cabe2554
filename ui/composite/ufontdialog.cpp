#include "ui/composite/ufontdialog.h"

#include <algorithm>

#include "foundation/graphics/ufontdesc.h"
#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/text/ftranslationtable.h"
#include "foundation/value/uintvalue.h"
#include "ui/colour/ucolorcell.h"
#include "ui/control/ucheckbox.h"
#include "ui/control/utextbutton.h"
#include "ui/control/uvaluebox.h"
#include "ui/draw/udrawport.h"
#include "ui/draw/ufonttable.h"
#include "ui/lists/umatrixview.h"
#include "ui/view/ulabel.h"
#include "ui/view/uscheme.h"

// Only ever made for one modal run, never by name.
CM_REGISTER_ABSTRACT_CLASS(UFontDialog, 0)
CM_REGISTER_CLASS(UFontSelector, 0)

namespace ufontdialog_detail {

constexpr const char* kStyleNames[UFontStyleFrame::kStyles] = {"Bold", "Italic", "Underline", "Strikeout"};

} // namespace ufontdialog_detail

UFontStyleFrame::UFontStyleFrame(const URect& frame) : UFrame(frame, 3, translateText("Font Styles"))
{
    const UScheme& scheme = UModalDialog::dialogScheme();
    const int32_t m = scheme.getMetric(0);
    const int32_t r = std::max(1, scheme.getMetric(9));
    for (int32_t i = 0; i < kStyles; ++i) {
        m_values[i] = new UIntValue(0, 1);
        m_boxes[i] = new UCheckBox(URect(m, m + i * r, getWidth() + m, m + (i + 1) * r), m_values[i],
                                   translateText(ufontdialog_detail::kStyleNames[i]));
        (void)addView(m_boxes[i]);
    }
}

UFontStyleFrame::~UFontStyleFrame()
{
    for (UValue* value : m_values)
        if (value)
            value->releaseReference();
}

void UFontStyleFrame::setStyleBits(uint16_t style)
{
    for (int32_t i = 0; i < kStyles; ++i)
        m_values[i]->setValue((style >> i) & 1);
}

uint16_t UFontStyleFrame::getStyleBits() const
{
    uint16_t style = 0;
    for (int32_t i = 0; i < kStyles; ++i)
        if (m_values[i]->getValue() != 0)
            style = uint16_t(style | (1u << i));
    return style;
}

bool UFontListDef::drawCell(UDrawPort& port, const URect& cell, int32_t column, int32_t row)
{
    (void)column;
    const UFontDesc* face = m_table.getFace(row);
    if (!face)
        return false;
    UFont font(*face);
    if (getMatrixView() && getMatrixView()->isRowSelected(row))
        font.setColor(udraw::fromPlatform(UModalDialog::dialogScheme().getColor(31)));
    port.setFont(font);
    port.drawStringInRect(face->getFaceName(), platform::Rect{cell.left, cell.top, cell.getWidth(), cell.getHeight()}, 1, 2);
    return true;
}

UFontDialog::UFontDialog(CmObject* applyTarget, const UFontTable* table)
    : UModalDialog(platform::Rect{0, 0, 1, 1}, 0x3001, translateText("Select Font")),
      m_table(table ? *table : UFontTable::get()),
      m_applyTarget(applyTarget)
{
    const UScheme& scheme = dialogScheme();
    const int32_t m = scheme.getMetric(0);
    const int32_t h = scheme.getMetric(1);
    const int32_t w = scheme.getMetric(2);
    m_size = new UIntValue(1, 200);

    m_list = new UMatrixView(URect(m, m, 200 + m, 300 + m), 0x3E001A, new UFontListDef(m_table), nullptr, -1, 0);
    (void)m_list->setRowCount(m_table.countFaces());
    m_list->setRowMetric(scheme.getMetric(7));
    m_list->setAutosizeFlags(int16_t(kAttachLeft | kAttachTop | kAttachRight | kAttachBottom));
    (void)addView(m_list);

    m_styleFrame = new UFontStyleFrame(URect(200 + 2 * m, m, 300 + 2 * m, 300 + m));
    m_styleFrame->setAutosizeFlags(int16_t(kAttachRight));
    (void)addView(m_styleFrame);
    const URect& styles = m_styleFrame->getFrame();

    const URect boxFrame(styles.left, styles.bottom + m, styles.left + 2 * w, styles.bottom + m + h);
    auto* sizeBox = new UValueBox(boxFrame, 5, m_size, translateText("Size"), w / 2);
    sizeBox->setAutosizeFlags(int16_t(kAttachRight));
    (void)addView(sizeBox);

    const URect labelFrame(boxFrame.left + 25, boxFrame.bottom + 2 * m, boxFrame.left + 75, boxFrame.bottom + 2 * m + h / 2);
    auto* label = new ULabel(labelFrame, translateText("Color"));
    label->setAutosizeFlags(int16_t(kAttachRight));
    (void)addView(label);

    const UColor black = UColor::UColorFromTable(0);
    m_colorCell = new UColorCell(URect(labelFrame.left, labelFrame.bottom + m, labelFrame.left + 50, labelFrame.bottom + m + 50),
                                 &black, UColorCell::kBorder | UColorCell::kClick, 0);
    m_colorCell->getValueObject()->setTarget(this, 0, false);
    m_colorCell->setAutosizeFlags(int16_t(kAttachRight));
    (void)addView(m_colorCell);

    fitToContent(m, h + 2 * m);
    platform::Point row{m, getHeight() - h - m};
    addOkCancelButtons(kOk, kCancel, &row);
    if (m_applyTarget) {
        m_apply = new UTextButton(URect(m, row.y, m + w, row.y + h), 0, nullptr, translateText("Apply"));
        m_apply->setTarget(this, kApply);
        m_apply->setAutosizeFlags(int16_t(kAttachBottom));
        (void)addView(m_apply);
    }
    setSizeLimits(platform::Rect{300, 300, 0, 0});
    centerOnScreen();
}

UFontDialog::~UFontDialog()
{
    if (m_colorCell)
        m_colorCell->getValueObject()->setTarget(nullptr, 0, false);
    if (m_size)
        m_size->releaseReference();
}

void UFontDialog::setFont(const UFont& font)
{
    m_font = font;
    const int32_t index = m_table.indexOfFace(font.getFaceName());
    m_list->deselectAll();
    if (index >= 0) {
        m_list->selectRow(index);
        m_list->showCell(0, index);
    }
    m_styleFrame->setStyleBits(font.getStyle());
    m_size->setValue(font.getSize());
    m_colorCell->setColor(font.getColor());
}

bool UFontDialog::currentChoice(UFont& font) const
{
    const int32_t row = m_list->getFirstSelectedRow();
    const UFontDesc* face = row >= 0 ? m_table.getFace(row) : nullptr;
    if (face)
        font.setFace(face->getFaceCode(), face->getFaceName());
    font.setStyle(m_styleFrame->getStyleBits());
    font.setSize(m_size->getValue());
    font.setColor(m_colorCell->getColor());
    return face != nullptr;
}

void UFontDialog::update(CmObject* sender, int32_t message)
{
    auto* value = sender && sender->isA("UValue") ? static_cast<UValue*>(sender) : nullptr;
    if (!value || value == m_colorCell->getValueObject()) {
        UModalDialog::update(sender, message);
        return;
    }
    switch (value->getTag()) {
    case kOk:
        (void)currentChoice(m_font);
        m_cancelled = false;
        performClose();
        break;
    case kCancel:
        performClose();
        break;
    case kApply:
        if (m_applyTarget) {
            UFont choice(m_font);
            if (currentChoice(choice))
                m_applyTarget->update(&choice, 1);
        }
        break;
    default:
        UModalDialog::update(sender, message);
        break;
    }
}

int32_t UFontDialog::notify(FMessage& message)
{
    if (!message.hasName("ColorCell Selected"))
        return UModalDialog::notify(message);
    auto selector = Orvantide::IPtr<UColorSelector>::adopt(new UColorSelector(0));
    selector->setColor(&m_colorCell->getColor());
    if (selector->select())
        m_colorCell->setColor(selector->getColor());
    return 1;
}

bool UFontSelector::choose(CmObject* applyTarget)
{
    auto dialog = Orvantide::IPtr<UFontDialog>::adopt(new UFontDialog(applyTarget));
    dialog->setFont(m_font);
    if (!dialog->runModal() || dialog->isCancelled())
        return false;
    m_font = dialog->getFont();
    return true;
}
