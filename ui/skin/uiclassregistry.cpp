#include "ui/skin/uiclassregistry.h"

#include "files/util/cmilinkedlist.h"
#include "foundation/object/cmclassinfo.h"
#include "ui/control/udescriptionviews.h"
#include "ui/draw/uiwizard.h"
#include "ui/skin/ftagnode.h"
#include "ui/view/uview.h"

CM_CLASS_WITHOUT_RECORD(UControlClass)
CM_CLASS_WITHOUT_RECORD(USchemeClass)

namespace uiclassregistry_detail {

// Made on first use, so that static registrations work whichever object file starts first; kept
// until the program ends.
CmILinkedList& controlClasses()
{
    static CmILinkedList s_list;
    return s_list;
}

CmILinkedList& schemeClasses()
{
    static CmILinkedList s_list;
    return s_list;
}

template <class Record>
const Record* findRecord(const CmILinkedList& list, std::string_view name)
{
    if (name.empty())
        return nullptr;
    for (CmILink* link = list.getHead(); link; link = link->getNext())
        if (const auto* record = static_cast<const Record*>(link); record->getName() == name)
            return record;
    return nullptr;
}

} // namespace uiclassregistry_detail

namespace uiclassregistry {

namespace registrydetail = uiclassregistry_detail;

bool registerControlClass(const char* name, UControlClass::Creator creator)
{
    if (!name || !*name || !creator)
        return false;
    auto record = Orvantide::IPtr<UControlClass>::adopt(new UControlClass(name, creator));
    return registrydetail::controlClasses().append(record.get());
}

bool registerSchemeClass(const char* name, UScheme* scheme)
{
    if (!name || !*name || !scheme)
        return false;
    auto record = Orvantide::IPtr<USchemeClass>::adopt(new USchemeClass(name, scheme));
    return registrydetail::schemeClasses().append(record.get());
}

const UControlClass* findControlClass(std::string_view name)
{
    return registrydetail::findRecord<UControlClass>(registrydetail::controlClasses(), name);
}

bool isControlClassRegistered(std::string_view name)
{
    return findControlClass(name) || (!name.empty() && findDescriptionView(name));
}

UScheme* findSchemeClass(std::string_view name)
{
    const USchemeClass* record = registrydetail::findRecord<USchemeClass>(registrydetail::schemeClasses(), name);
    return record ? record->getScheme() : nullptr;
}

UView* createControl(std::string_view className, FTagNode* node, IController* controller)
{
    if (!node || className.empty())
        return nullptr;
    UView* view = nullptr;
    if (const UControlClass* record = findControlClass(className))
        view = record->getCreator()(node, controller);
    else if (const UDescriptionViewMaker maker = findDescriptionView(className)) {
        const auto* viewNode = node->isKind(UIElement::kView) ? static_cast<const FViewNode*>(node) : nullptr;
        view = maker(viewNode ? viewNode->getFrame() : URect{}, *node, controller);
    }
    if (view && node->isKind(UIElement::kView))
        if (const uint32_t attach = static_cast<const FViewNode*>(node)->getAttach(); attach != 0)
            view->setAutosizeFlags(static_cast<int16_t>(attach & UView::kAutosizeMask));
    return view;
}

int32_t countControlClasses()
{
    return registrydetail::controlClasses().count();
}

int32_t countSchemeClasses()
{
    return registrydetail::schemeClasses().count();
}

} // namespace uiclassregistry

bool UIWizard::isControlClassRegistered(const char* name)
{
    return name && uiclassregistry::isControlClassRegistered(name);
}

UScheme* UIWizard::findSchemeClass(const char* name)
{
    return name ? uiclassregistry::findSchemeClass(name) : nullptr;
}
