#include "ui/composite/ucustomviewsettings.h"

#include <algorithm>
#include <sstream>
#include <vector>

#include "foundation/object/cmclassinfo.h"
#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchive.h"
#include "foundation/message/fmessage.h"
#include "foundation/stream/fmemorystream.h"
#include "ui/composite/ucustomsettingsitem.h"
#include "ui/composite/ucustomview.h"
#include "ui/view/utemplateview.h"
#include "ui/view/uviewlayouter.h"
#include "ui/window/windowupdatelock.h"

CM_REGISTER_ABSTRACT_CLASS(UCustomViewSettings, 0)

namespace customviewsettings_detail {

FAttributes* s_setupStore = nullptr;

// The largest preset state read back; a bigger stream is no preset of ours.
constexpr int64_t kStateLimit = 1 << 20;

std::string joinLines(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names) {
        text += name;
        text += '\n';
    }
    return text;
}

std::vector<std::string> splitLines(const char* text)
{
    std::vector<std::string> lines;
    std::istringstream in(text ? text : "");
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

} // namespace customviewsettings_detail

UCustomViewSettings::UCustomViewSettings(const char* name, const char* title)
    : m_name(name ? name : ""), m_title(title ? title : "")
{
    (void)m_items.setOwnership(CmContainer::kOwned);
    (void)m_variants.setOwnership(CmContainer::kOwned);
}

UCustomViewSettings::~UCustomViewSettings()
{
    if (IController* delegate = getDelegate()) {
        setDelegate(nullptr);
        delegate->releaseController();
    }
}

bool UCustomViewSettings::addItem(UCustomSettingsItem* item)
{
    if (!item)
        return false;
    item->setIndex(static_cast<int16_t>(m_items.count()));
    return m_items.add(item);
}

bool UCustomViewSettings::addVariant(UCustomSettingsItem* record)
{
    return m_variants.add(record);
}

void UCustomViewSettings::attachView(UCustomView* view, IController* controller, UViewLayouter* layouter)
{
    m_layouter = layouter;
    m_view = view;
    IController* old = getDelegate();
    if (controller == old)
        return;
    // Retained before the old one goes, in case the old one holds the new.
    if (controller)
        controller->retain();
    setDelegate(controller);
    if (old)
        old->releaseController();
}

bool UCustomViewSettings::prepare()
{
    return true;
}

bool UCustomViewSettings::isItemAvailable(const UCustomSettingsItem& item)
{
    if (item.getCondition().empty())
        return true;
    return checkCondition(item.getCondition().c_str());
}

void UCustomViewSettings::resetState()
{
    if (!m_view)
        return;
    FMessage message("Reset State");
    message.setObjectArg("Parent", m_view);
    (void)handleMessage(message);
    m_view->removeAllViews();
}

void UCustomViewSettings::loadSetup()
{
    FAttributes* store = customviewsettings_detail::s_setupStore;
    FAttributes* mine = store ? store->getAttributes(m_name.c_str()) : nullptr;
    FAttributes* setup = mine ? mine->getAttributes("Setup") : nullptr;
    if (setup)
        restoreStateFrom(*setup);
}

void UCustomViewSettings::saveSetup()
{
    FAttributes* store = customviewsettings_detail::s_setupStore;
    if (!store || m_name.empty())
        return;
    auto setup = Orvantide::IPtr<FAttributes>::adopt(new FAttributes);
    storeStateInto(*setup);
    auto mine = Orvantide::IPtr<FAttributes>::adopt(new FAttributes);
    (void)mine->setObject("Setup", setup);
    (void)store->setObject(m_name.c_str(), mine);
}

void UCustomViewSettings::buildItemViews()
{
    if (!m_view)
        return;
    for (int32_t i = 0; i < m_items.count(); ++i) {
        auto* item = static_cast<UCustomSettingsItem*>(m_items.at(i));
        if (item->isHidden() || !isItemAvailable(*item))
            continue;
        if (UView* view = createItemView(*item, getDelegate()))
            if (!m_view->addView(view))
                (void)view->releaseReference();
    }
    if (m_layouter)
        m_layouter->layout(*m_view);
}

UView* UCustomViewSettings::createItemView(const UCustomSettingsItem& item, IController* controller)
{
    UView* view = UTemplateView::buildFromTemplate(item.getName().c_str(), controller);
    if (!view && !item.getAlternativeName().empty())
        view = UTemplateView::buildFromTemplate(item.getAlternativeName().c_str(), controller);
    return view;
}

void UCustomViewSettings::rebuildView()
{
    if (!m_view)
        return;
    WindowUpdateLock hold(m_view, false);
    resetState();
    if (m_items.isEmpty() && m_currentVariant < 0)
        m_currentVariant = 0;
    if (m_currentVariant >= 0) {
        auto* record = static_cast<UCustomSettingsItem*>(m_variants.at(m_currentVariant));
        UView* view = record ? createItemView(*record, getDelegate()) : nullptr;
        if (view) {
            const URect frame(0, 0, m_view->getWidth(), m_view->getHeight());
            if (UView* parent = m_view->parent())
                (void)parent->setSubviewFrame(m_view, frame, false);
            else
                (void)m_view->setFrame(frame, false);
            if (!m_view->addView(view))
                (void)view->releaseReference();
        }
        variantViewAdded();
    } else {
        buildItemViews();
    }
    m_view->invalidate();
    if ((m_flags & kFitWindow) != 0)
        if (UView* window = m_view->getWindow()) {
            window->setFixedSubviews(true);
            window->sizeToFit(0, 0);
            window->setFixedSubviews(false);
        }
}

UCustomSettingsItem* UCustomViewSettings::itemNamed(const std::string& name) const
{
    for (int32_t i = 0; i < m_items.count(); ++i) {
        auto* item = static_cast<UCustomSettingsItem*>(m_items.at(i));
        if (item->getName() == name)
            return item;
    }
    return nullptr;
}

void UCustomViewSettings::storeStateInto(FAttributes& attributes) const
{
    std::vector<std::string> order;
    std::vector<std::string> hidden;
    for (int32_t i = 0; i < m_items.count(); ++i) {
        const auto* item = static_cast<const UCustomSettingsItem*>(m_items.at(i));
        order.push_back(item->getName());
        if (item->isHidden())
            hidden.push_back(item->getName());
    }
    (void)attributes.setInt64("Variant", m_currentVariant);
    (void)attributes.setText("Items", customviewsettings_detail::joinLines(order).c_str());
    (void)attributes.setText("Hidden", customviewsettings_detail::joinLines(hidden).c_str());
}

void UCustomViewSettings::restoreStateFrom(const FAttributes& attributes)
{
    int16_t variant = -1;
    if (attributes.getInt16("Variant", variant))
        m_currentVariant = variant < -1 ? -1 : variant;
    // Names the settings do not know are skipped; items the state does not name keep their place
    // behind the named ones.
    std::vector<UCustomSettingsItem*> ordered;
    for (const std::string& name : customviewsettings_detail::splitLines(attributes.getText("Items")))
        if (UCustomSettingsItem* item = itemNamed(name);
            item && std::find(ordered.begin(), ordered.end(), item) == ordered.end())
            ordered.push_back(item);
    if (ordered.empty())
        return;
    for (int32_t i = 0; i < m_items.count(); ++i) {
        auto* item = static_cast<UCustomSettingsItem*>(m_items.at(i));
        if (std::find(ordered.begin(), ordered.end(), item) == ordered.end())
            ordered.push_back(item);
    }
    const std::vector<std::string> hidden = customviewsettings_detail::splitLines(attributes.getText("Hidden"));
    for (UCustomSettingsItem* item : ordered) {
        (void)item->addReference();
        (void)m_items.remove(item);
    }
    for (UCustomSettingsItem* item : ordered) {
        const bool isHidden = std::find(hidden.begin(), hidden.end(), item->getName()) != hidden.end();
        item->setFlags(isHidden ? (item->getFlags() | UCustomSettingsItem::kHidden)
                                : (item->getFlags() & ~UCustomSettingsItem::kHidden));
        item->setIndex(static_cast<int16_t>(m_items.count()));
        (void)m_items.add(item);
    }
}

FAttributes* UCustomViewSettings::saveState() const
{
    auto* attributes = new FAttributes;
    storeStateInto(*attributes);
    return attributes;
}

bool UCustomViewSettings::restoreState(CmObject* state)
{
    auto* attributes = castTo<FAttributes>(state);
    if (!attributes)
        return false;
    restoreStateFrom(*attributes);
    rebuildView();
    changed(kChanged);
    return true;
}

void UCustomViewSettings::setSetupStore(FAttributes* store)
{
    customviewsettings_detail::s_setupStore = store;
}

FMemoryStream* UCustomViewSettings::storePreset(CmObject* target)
{
    if (target && target != this)
        return nullptr;
    auto state = Orvantide::IPtr<FAttributes>::adopt(saveState());
    auto* stream = new FMemoryStream;
    FObjectArchive archive(stream, true);
    if (!state->writeObject(archive)) {
        (void)stream->releaseReference();
        return nullptr;
    }
    return stream;
}

bool UCustomViewSettings::loadPreset(CmObject* target, CmObject* stream)
{
    auto* memory = castTo<FMemoryStream>(stream);
    if (!memory || (target && target != this))
        return false;
    if (memory->getSize() > customviewsettings_detail::kStateLimit)
        return false;
    memory->rewind();
    FObjectArchive archive(memory, false);
    auto state = Orvantide::IPtr<FAttributes>::adopt(new FAttributes);
    if (!state->readObject(archive))
        return false;
    return restoreState(state.get());
}
