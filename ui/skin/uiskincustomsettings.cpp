#include "ui/skin/uiskincustomsettings.h"

#include <algorithm>
#include <cstdint>

#include "foundation/text/ftranslationtable.h"
#include "ui/composite/ucustomgroupview.h"
#include "ui/composite/ucustomsettingsitem.h"
#include "ui/composite/uextcustomviewsettings.h"
#include "ui/draw/uidescription.h"
#include "ui/skin/uiattributevalue.h"
#include "ui/skin/uiskinnodes.h"

using Orvantide::IPtr;

namespace uiskincustomsettings_detail {

const char* settingsTitle(const std::string& title)
{
    if (!title.empty() && (UIDescription::getOptions() & UIDescription::kOptionTranslate))
        if (const char* local = FTranslationTable::instance().translate(title.c_str()))
            return local;
    return title.c_str();
}

int16_t groupNumber(const std::string& text)
{
    int32_t number = 0;
    if (!uivalue::readDecimal(text.c_str(), number))
        return 0;
    return static_cast<int16_t>(std::clamp<int32_t>(number, INT16_MIN, INT16_MAX));
}

} // namespace uiskincustomsettings_detail

using namespace uiskincustomsettings_detail;

IPtr<UCustomViewSettings> makeCustomSettings(const FCustomSettingsNode& node)
{
    const bool extended = (node.getStyle() & FCustomSettingsNode::kExtended) != 0;
    const char* name = node.getNodeName().c_str();
    const char* title = settingsTitle(node.getTitle());
    IPtr<UCustomViewSettings> settings;
    UExtCustomViewSettings* extendedSettings = nullptr;
    if (extended) {
        auto made = IPtr<UExtCustomViewSettings>::adopt(new UExtCustomViewSettings(name, title));
        made->setCommandCategory(node.getCategory().c_str());
        extendedSettings = made.get();
        settings = IPtr<UCustomViewSettings>::share(made.get());
    } else {
        settings = IPtr<UCustomViewSettings>::adopt(new UCustomViewSettings(name, title));
    }
    settings->setFlags(static_cast<uint16_t>(node.getStyle() & 0xFFFF));

    for (int32_t i = 0, count = node.countChildren(); i < count; ++i) {
        const FTagNode* child = node.getChildNode(i);
        if (const auto* entry = dynamic_cast<const FCustomItemNode*>(child)) {
            const auto flags = static_cast<uint32_t>(entry->getStyle());
            UCustomSettingsItem* item = nullptr;
            if (extended) {
                auto* extendedItem = new UExtCustomSettingsItem(entry->getNodeName().c_str(), entry->getTitle().c_str(),
                                                                flags, entry->getCondition().c_str());
                extendedItem->setGroupName(entry->getGroup().c_str());
                extendedItem->setCommandName(entry->getCommand().c_str());
                extendedItem->setKeyCode(entry->getShortcut());
                item = extendedItem;
            } else {
                item = new UCustomSettingsItem(entry->getNodeName().c_str(), entry->getTitle().c_str(),
                                               entry->getCondition().c_str(), flags);
                item->setNumber(groupNumber(entry->getGroup()));
            }
            item->setAlternativeName(entry->getAlternative().c_str());
            const bool added = item->isVariant() ? settings->addVariant(item) : settings->addItem(item);
            if (!added)
                item->release();
        } else if (const auto* group = dynamic_cast<const FCustomGroupNode*>(child)) {
            // Only the extended settings arrange their items in groups.
            if (!extendedSettings)
                continue;
            auto* made = new UCustomSettingsGroup(group->getNodeName().c_str(), group->getParentGroup().c_str(),
                                                  static_cast<uint32_t>(group->getStyle()),
                                                  static_cast<uint32_t>(group->getAttach()));
            if (!extendedSettings->addGroup(made))
                made->release();
        }
    }
    return settings;
}
