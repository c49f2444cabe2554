#include "ui/composite/ucustomviewsettings.h"

#include <algorithm>
#include <sstream>
#include <vector>

#include "foundation/object/cmclassinfo.h"
#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchive.h"
#include "foundation/message/fmessage.h"
#include "foundation/object/cmstring.h"
#include "foundation/stream/fmemorystream.h"
#include "foundation/text/ftranslationtable.h"
#include "ui/composite/ucustomsettingsitem.h"
#include "ui/composite/ucustomview.h"
#include "ui/composite/ucustomviewsetupcontroller.h"
#include "ui/dialog/umodaldialog.h"
#include "ui/draw/uiwizard.h"
#include "ui/menu/umenu.h"
#include "studio/pluginhost/fpresetpool.h"
#include "ui/view/utemplateview.h"
#include "ui/view/uviewlayouter.h"
#include "ui/window/windowupdatelock.h"

CM_REGISTER_ABSTRACT_CLASS(UCustomViewSettings, 0)

namespace customviewsettings_detail {

FAttributes* s_setupStore = nullptr;

// The largest preset state read back; a bigger stream is no preset of ours.
constexpr int64_t kStateLimit = 1 << 20;

bool sameName(const std::string& a, const char* b)
{
    return Orvantide::String(a.c_str()).compare(b ? b : "", Orvantide::kCompareByDefault) == 0;
}

// Templates registered with the skin manager first, then the view layer's builder.
UView* buildItemTemplate(const char* name, IController* controller)
{
    if (UIWizard* wizard = UIWizard::instance(); wizard && wizard->hasTemplate(name))
        return wizard->createViewFromTemplate(name, controller);
    return UTemplateView::buildFromTemplate(name, controller);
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


UCustomSettingsItem* UCustomViewSettings::itemAt(int32_t index) const
{
    return static_cast<UCustomSettingsItem*>(m_items.at(index));
}

UCustomSettingsItem* UCustomViewSettings::findItem(const char* name) const
{
    for (const CmLinkedList* list : {&m_items, &m_variants})
        for (int32_t i = 0; i < list->count(); ++i) {
            auto* item = static_cast<UCustomSettingsItem*>(list->at(i));
            if (customviewsettings_detail::sameName(item->getName(), name))
                return item;
        }
    return nullptr;
}

void UCustomViewSettings::moveItems(UCustomSettingsItem* anchor, const CmLinkedList& list, bool after)
{
    if (!anchor || m_items.indexOf(anchor) < 0)
        return;
    // Nothing may be released while the items change places.
    const uint16_t ownership = m_items.ownership();
    (void)m_items.setOwnership(CmContainer::kPlain);
    for (int32_t i = 0; i < list.count(); ++i) {
        auto* item = castTo<UCustomSettingsItem>(list.at(i));
        if (!item || item == anchor || m_items.indexOf(item) < 0)
            continue;
        (void)m_items.remove(item);
        if (after) {
            // Each goes right behind the anchor: callers hand the list in reverse.
            (void)m_items.insertAt(m_items.indexOf(anchor) + 1, item);
        } else {
            (void)m_items.insertAt(m_items.indexOf(anchor), item);
        }
    }
    (void)m_items.setOwnership(ownership);
}

void UCustomViewSettings::moveItemsBefore(UCustomSettingsItem* anchor, const CmLinkedList& list)
{
    moveItems(anchor, list, false);
}

void UCustomViewSettings::moveItemsAfter(UCustomSettingsItem* anchor, const CmLinkedList& list)
{
    moveItems(anchor, list, true);
}

void UCustomViewSettings::showAllItems()
{
    for (int32_t i = 0; i < m_items.count(); ++i)
        itemAt(i)->setHidden(false);
    rebuildView();
}

void UCustomViewSettings::resetState()
{
    if (!m_view || !getDelegate())
        return;
    FMessage message("Reset State");
    message.setObjectArg("Parent", m_view);
    auto visible = Orvantide::IPtr<CmLinkedList>::adopt(new CmLinkedList);
    (void)visible->setOwnership(CmContainer::kOwned);
    for (int32_t i = 0; i < m_items.count(); ++i)
        if (!itemAt(i)->isHidden())
            (void)visible->add(new CmString(itemAt(i)->getName().c_str()));
    message.setOwnedObjectArg("Visible Items", Orvantide::IPtr<CmObject>::share(visible.get()));
    (void)handleMessage(message);
    m_view->removeAllViews();
}

void UCustomViewSettings::loadSetup()
{
    FAttributes* store = customviewsettings_detail::s_setupStore;
    FAttributes* mine = store && !m_name.empty() ? store->getAttributes(m_name.c_str()) : nullptr;
    FAttributes* setup = mine ? mine->getAttributes("Setup") : nullptr;
    if (!setup)
        return;
    if (setup->getText("Items"))
        restoreNamedLists(*setup);
    else
        restoreItems(*setup);
    int64_t variant = -1;
    if (setup->getInt64("Variant", variant))
        m_currentVariant = checkedVariant(variant);
}

void UCustomViewSettings::saveSetup()
{
    FAttributes* store = customviewsettings_detail::s_setupStore;
    if (!store || m_name.empty())
        return;
    auto setup = Orvantide::IPtr<FAttributes>::adopt(saveState());
    FAttributes* mine = store->getAttributes(m_name.c_str());
    if (!mine) {
        (void)store->setObject(m_name.c_str(), Orvantide::IPtr<FAttributes>::adopt(new FAttributes));
        mine = store->getAttributes(m_name.c_str());
    }
    if (mine)
        (void)mine->setObject("Setup", setup);
}

void UCustomViewSettings::buildItemViews()
{
    if (!m_view)
        return;
    // Each view finds its place from the ones before; the layouter waits for all of them.
    if (m_layouter)
        m_layouter->setSuspended(true);
    const bool column = (m_flags & kColumnLayout) != 0;
    URect placed(0, 0, 0, 0);
    bool any = false;
    for (int32_t i = 0; i < m_items.count(); ++i) {
        UCustomSettingsItem* item = itemAt(i);
        if (item->isHidden() || !isItemAvailable(*item))
            continue;
        UView* view = createItemView(*item, getDelegate());
        if (!view)
            continue;
        itemViewCreated(*item, view);
        URect frame = view->getFrame();
        const int32_t x = column ? placed.left : placed.right;
        const int32_t y = column ? placed.bottom : placed.top;
        frame = URect(x, y, x + frame.getWidth(), y + frame.getHeight());
        (void)view->setFrame(frame, true);
        if (!m_view->addView(view)) {
            (void)view->releaseReference();
            continue;
        }
        if (!any) {
            placed = frame;
            placed.left = std::min(placed.left, 0);
            placed.top = std::min(placed.top, 0);
            any = true;
        } else {
            placed.left = std::min(placed.left, frame.left);
            placed.top = std::min(placed.top, frame.top);
            placed.right = std::max(placed.right, frame.right);
            placed.bottom = std::max(placed.bottom, frame.bottom);
        }
    }
    if (m_layouter) {
        m_layouter->setSuspended(false);
        m_layouter->layout(*m_view);
    }
}

void UCustomViewSettings::setItemVisible(UCustomSettingsItem* item, bool show)
{
    if (!item)
        return;
    if (show) {
        item->setHidden(false);
    } else {
        if (item->isHidden())
            return rebuildView();
        int32_t shown = 0;
        for (int32_t i = 0; i < m_items.count(); ++i)
            if (!itemAt(i)->isHidden())
                ++shown;
        // The last shown item stays: an empty panel could no longer be right-clicked.
        if (shown <= 1)
            return;
        item->setHidden(true);
    }
    rebuildView();
}

bool UCustomViewSettings::getItemShortcut(const UCustomSettingsItem&, UKeyCode&)
{
    return false;
}

UView* UCustomViewSettings::createItemView(const UCustomSettingsItem& item, IController* controller)
{
    UView* view = customviewsettings_detail::buildItemTemplate(item.getName().c_str(), controller);
    if (!view && !item.getAlternativeName().empty())
        view = customviewsettings_detail::buildItemTemplate(item.getAlternativeName().c_str(), controller);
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
            const URect own = m_view->getFrame();
            const URect frame(own.left, own.top, own.left + view->getWidth(), own.top + view->getHeight());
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
    itemViewsBuilt();
    m_view->invalidate();
    if ((m_flags & kFitWindow) != 0)
        if (UView* window = m_view->getWindow()) {
            window->setFixedSubviews(true);
            window->sizeToFit(0, 0);
            window->setFixedSubviews(false);
        }
}

UMenu* UCustomViewSettings::buildContextMenu()
{
    auto* menu = new UMenu(translateText("Customize View"), 1024);
    bool showsAll = m_currentVariant < 0;
    bool anyEntry = false;
    for (int32_t i = 0; i < m_items.count(); ++i) {
        UCustomSettingsItem* item = itemAt(i);
        // Tags above 1000 belong to the entries below; such items get no entry.
        if (i + 1 > kLastItemTag || item->isFixed() || !isItemAvailable(*item))
            continue;
        UCommandMenuItem* entry = menu->addNewItem(item->getTitle().c_str(), i + 1, this);
        anyEntry = true;
        UKeyCode key;
        if (entry && getItemShortcut(*item, key))
            entry->setKeyCommand(key);
        if (m_currentVariant >= 0 || item->isHidden())
            showsAll = false;
        else if (entry)
            entry->setChecked(true);
    }
    if (!anyEntry)
        showsAll = false;
    if (!m_items.isEmpty()) {
        menu->addSeparator();
        if (UCommandMenuItem* all = menu->addNewItem(translateText("Show All"), kShowAllTag, this))
            all->setEnabled(!showsAll);
        (void)menu->addNewItem(translateText("Default"), kDefaultTag, this);
    }
    if (!m_variants.isEmpty()) {
        if (menu->countItems() > 0)
            menu->addSeparator();
        for (int32_t i = 0; i < m_variants.count() && kFirstVariantTag + i < kDefaultTag; ++i) {
            auto* variant = static_cast<UCustomSettingsItem*>(m_variants.at(i));
            UCommandMenuItem* entry = menu->addNewItem(variant->getTitle().c_str(), kFirstVariantTag + i, this);
            if (entry && i == m_currentVariant)
                entry->setChecked(true);
        }
    }
    if (!m_name.empty())
        if (auto* list = castTo<CmContainer>(FPresetPool::global().getPresetList(m_name.c_str(), 0));
            list && list->count() > 0) {
            menu->addSeparator();
            for (int32_t i = 0; i < list->count() && i < kMaxPresetEntries; ++i) {
                auto* preset = castTo<FAttributes>(list->at(i));
                const char* title = preset ? preset->getText("Name") : nullptr;
                (void)menu->addNewItem(title ? title : "", kFirstPresetTag + i, this);
            }
        }
    if (UIWizard* wizard = UIWizard::instance(); wizard && wizard->hasTemplate("CustomViewSetup")) {
        menu->addSeparator();
        (void)menu->addNewItem(translateText("Setup..."), kSetupTag, this);
    }
    return menu;
}

void UCustomViewSettings::handleMenuItem(int32_t tag)
{
    if (tag >= 1 && tag <= kLastItemTag) {
        UCustomSettingsItem* item = itemAt(tag - 1);
        if (!item)
            return;
        m_currentVariant = -1;
        setItemVisible(item, item->isHidden());
    } else if (tag == kShowAllTag) {
        m_currentVariant = -1;
        showAllItems();
    } else if (tag >= kFirstVariantTag && tag < kDefaultTag) {
        if (tag - kFirstVariantTag >= m_variants.count())
            return;
        m_currentVariant = static_cast<int16_t>(tag - kFirstVariantTag);
        rebuildView();
    } else if (tag == kDefaultTag) {
        applyDefault();
    } else if (tag >= kFirstPresetTag && tag < kFirstPresetTag + kMaxPresetEntries) {
        loadPresetAt(tag - kFirstPresetTag);
    } else if (tag == kSetupTag) {
        auto setup = Orvantide::IPtr<UCustomViewSetupController>::adopt(
            new UCustomViewSetupController("CustomViewSetup", this));
        (void)runTemplateDialog("CustomViewSetup", setup.get(), 8192, translateText("Setup..."));
    }
}

void UCustomViewSettings::applyDefault()
{
    UIWizard* wizard = UIWizard::instance();
    auto fresh = Orvantide::IPtr<CmObject>::adopt(wizard ? wizard->createCustomViewSettings(m_name.c_str()) : nullptr);
    auto* settings = castTo<UCustomViewSettings>(fresh.get());
    if (!settings)
        return;
    auto attributes = Orvantide::IPtr<FAttributes>::adopt(new FAttributes);
    settings->storeItems(*attributes);
    (void)loadPreset(this, attributes.get());
}

void UCustomViewSettings::loadPresetAt(int32_t index)
{
    if (m_name.empty())
        return;
    auto* list = castTo<CmContainer>(FPresetPool::global().getPresetList(m_name.c_str(), 0));
    if (CmObject* preset = list ? list->at(index) : nullptr)
        (void)loadPreset(this, preset);
}

void UCustomViewSettings::popupContextMenu(int32_t screenX, int32_t screenY)
{
    if (!m_view || !getDelegate())
        return;
    auto view = Orvantide::IPtr<UCustomView>::share(m_view);
    auto menu = Orvantide::IPtr<UMenu>::adopt(buildContextMenu());
    int32_t tag = 0;
    if (menu->popup(platform::Point{screenX, screenY}, -1, &tag, UMenu::kNoTagToOpen, nullptr) >= 0)
        handleMenuItem(tag);
}

int32_t UCustomViewSettings::notify(FMessage& message)
{
    if (message.hasName("MenuSelect")) {
        if (!message.hasArg("Tag"))
            return 0;
        handleMenuItem(static_cast<int32_t>(message.getInt64Arg("Tag")));
        return 1;
    }
    return CmObject::notify(message);
}

void UCustomViewSettings::storeItems(FAttributes& attributes) const
{
    for (int32_t i = 0; i < m_items.count(); ++i) {
        const UCustomSettingsItem* item = itemAt(i);
        auto entry = Orvantide::IPtr<FAttributes>::adopt(new FAttributes);
        if (item->isHidden())
            (void)entry->setInt64("Hidden", 1);
        (void)entry->setInt64("Order", i);
        (void)attributes.setObject(item->getName().c_str(), entry);
    }
}

void UCustomViewSettings::restoreItems(const FAttributes& attributes)
{
    const int32_t count = m_items.count();
    std::vector<UCustomSettingsItem*> slots(static_cast<size_t>(count), nullptr);
    bool complete = true;
    bool consistent = true;
    bool changedOrder = false;
    for (int32_t i = 0; i < count; ++i) {
        UCustomSettingsItem* item = itemAt(i);
        FAttributes* entry = attributes.getAttributes(item->getName().c_str());
        if (!entry) {
            complete = false;
            continue;
        }
        item->setHidden(entry->getInt64Value("Hidden") > 0 && !item->isFixed());
        int64_t order = 0;
        if (!entry->getInt64("Order", order)) {
            complete = false;
            continue;
        }
        order = std::max<int64_t>(order, 0);
        // A huge order is damage, not a gap: the table is not grown to it.
        if (order >= kOrderLimit) {
            consistent = false;
            continue;
        }
        const auto slot = static_cast<size_t>(order);
        if (slot >= slots.size())
            slots.resize(slot + 1, nullptr);
        if (slots[slot]) {
            consistent = false;
            continue;
        }
        slots[slot] = item;
        if (order != i) {
            changedOrder = true;
            if (item->isFixed())
                consistent = false;
        }
    }
    if (complete && consistent && changedOrder) {
        const uint16_t ownership = m_items.ownership();
        (void)m_items.setOwnership(CmContainer::kPlain);
        m_items.removeAll();
        for (UCustomSettingsItem* item : slots)
            if (item)
                (void)m_items.add(item);
        (void)m_items.setOwnership(ownership);
    }
    m_currentVariant = -1;
}

int16_t UCustomViewSettings::checkedVariant(int64_t stored) const
{
    if (stored < -1 || stored >= m_variants.count())
        return -1;
    return static_cast<int16_t>(stored);
}

void UCustomViewSettings::restoreNamedLists(const FAttributes& attributes)
{
    // Names the settings do not know are skipped; items the state does not name keep their place
    // behind the named ones.
    std::vector<UCustomSettingsItem*> ordered;
    for (const std::string& name : customviewsettings_detail::splitLines(attributes.getText("Items"))) {
        UCustomSettingsItem* item = nullptr;
        for (int32_t i = 0; i < m_items.count() && !item; ++i)
            if (itemAt(i)->getName() == name)
                item = itemAt(i);
        if (item && std::find(ordered.begin(), ordered.end(), item) == ordered.end())
            ordered.push_back(item);
    }
    if (ordered.empty())
        return;
    for (int32_t i = 0; i < m_items.count(); ++i)
        if (std::find(ordered.begin(), ordered.end(), itemAt(i)) == ordered.end())
            ordered.push_back(itemAt(i));
    const std::vector<std::string> hidden = customviewsettings_detail::splitLines(attributes.getText("Hidden"));
    const uint16_t ownership = m_items.ownership();
    (void)m_items.setOwnership(CmContainer::kPlain);
    m_items.removeAll();
    for (UCustomSettingsItem* item : ordered) {
        item->setHidden(!item->isFixed() && std::find(hidden.begin(), hidden.end(), item->getName()) != hidden.end());
        item->setIndex(static_cast<int16_t>(m_items.count()));
        (void)m_items.add(item);
    }
    (void)m_items.setOwnership(ownership);
}

FAttributes* UCustomViewSettings::saveState() const
{
    auto* attributes = new FAttributes;
    storeItems(*attributes);
    (void)attributes->setInt64("Variant", m_currentVariant);
    return attributes;
}

bool UCustomViewSettings::restoreState(CmObject* state)
{
    auto* attributes = castTo<FAttributes>(state);
    if (!attributes)
        return false;
    if (attributes->getText("Items"))
        restoreNamedLists(*attributes);
    else
        restoreItems(*attributes);
    int64_t variant = -1;
    if (attributes->getInt64("Variant", variant))
        m_currentVariant = checkedVariant(variant);
    rebuildView();
    changed(kChanged);
    return true;
}

void UCustomViewSettings::setSetupStore(FAttributes* store)
{
    customviewsettings_detail::s_setupStore = store;
}

FAttributes* UCustomViewSettings::getSetupStore()
{
    return customviewsettings_detail::s_setupStore;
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
    if (target && target != this)
        return false;
    if (auto* attributes = castTo<FAttributes>(stream))
        return restoreState(attributes);
    auto* memory = castTo<FMemoryStream>(stream);
    if (!memory || memory->getSize() > customviewsettings_detail::kStateLimit)
        return false;
    memory->rewind();
    FObjectArchive archive(memory, false);
    auto state = Orvantide::IPtr<FAttributes>::adopt(new FAttributes);
    if (!state->readObject(archive))
        return false;
    return restoreState(state.get());
}
