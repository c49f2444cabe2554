#include "studio/devices/pdevicenode.h"

#include <cstring>
#include <vector>

#include "foundation/message/fdependencies.h"
#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cminterfaces.h"
#include "foundation/object/cmlinkedlist.h"
#include "foundation/object/cmstring.h"
#include "foundation/object/cmuid.h"
#include "foundation/text/ftranslationtable.h"
#include "foundation/value/iparametervalues.h"
#include "studio/devices/ideviceautomation.h"

CM_REGISTER_CLASS(PDeviceNode, 1)

// 967572B2 3AA243EB A4ECACCC A81F8205
const Orvantide::TUID Orvantide::IDevice::iid = {0xB2, 0x72, 0x75, 0x96, 0xA2, 0x3A, 0xEB, 0x43,
                                                 0xA4, 0xEC, 0xAC, 0xCC, 0xA8, 0x1F, 0x82, 0x05};
// 727BCA64 D0EE4253 89BB3B0C 300EAC53
const Orvantide::TUID Orvantide::IDevice2::iid = {0x64, 0xCA, 0x7B, 0x72, 0xEE, 0xD0, 0x53, 0x42,
                                                  0x89, 0xBB, 0x3B, 0x0C, 0x30, 0x0E, 0xAC, 0x53};
const Orvantide::TUID IDeviceAutomation::iid = {0x3B, 0x8D, 0x41, 0xE7, 0x2A, 0x5C, 0x4F, 0x19,
                                                0xB6, 0xE0, 0x7D, 0x38, 0xC9, 0x15, 0x4A, 0x2F};

namespace {

// The two identifiers every device node carries, shared by all nodes. Made once and never freed, so
// that a node released during shutdown still finds them.
CmUID* nodeClassID(int32_t which)
{
    static CmUID* const s_ids[2] = {
        [] {
            FUID uid;
            (void)uid.fromString("CA1729D088FC4857937F78CC37D45B48");
            return new CmUID(uid);
        }(),
        [] {
            FUID uid;
            (void)uid.fromString("AB9705CD467B4D7A946C8860C504F492");
            return new CmUID(uid);
        }(),
    };
    return s_ids[which];
}

PDeviceNode::ApplicationMessageHandler s_applicationHandler = nullptr;

TranslatedText s_deviceText{"Device"};


// The texts the component part hands out are never null.
const char* orEmpty(const FString& text)
{
    const char* chars = text.getText();
    return chars ? chars : "";
}

// A query's answer buffer, emptied when the query failed.
const char* answerText(FString& buffer, bool filled)
{
    if (!filled)
        buffer = "";
    return orEmpty(buffer);
}

} // namespace

// --- construction

PDeviceNode::PDeviceNode()
{
    addBaseClassIDs();
}

PDeviceNode::PDeviceNode(const char* name, const char* displayName, FNode* parent)
    : FNode(name, parent), m_className(name)
{
    if (displayName && *displayName)
        m_deviceName.setText(displayName);
    else if (name && *name)
        m_deviceName.setText(translateText(name));
    addBaseClassIDs();
}

PDeviceNode::PDeviceNode(const PDeviceNode& other)
    : FNode(other), IController(other), m_deviceName(other.m_deviceName), m_className(other.m_className),
      m_automation(other.m_automation), m_writeEnable(other.m_writeEnable), m_readEnable(other.m_readEnable),
      m_observer(other.m_observer), m_flags(other.m_flags), m_changed(other.m_changed)
{
    if (m_automation)
        m_automation->addRef();
    // The copied values must not report to the original node.
    UValue* values[] = {&m_deviceName, &m_writeEnable, &m_readEnable};
    for (UValue* value : values) {
        if (value->getTarget() == &other)
            value->setTarget(this, value->getTag(), false);
    }
    m_classIDs = new CmLinkedList;
    m_classIDs->setOwnership(2);
    if (other.m_classIDs)
        m_classIDs->addAll(*other.m_classIDs);
}

PDeviceNode::~PDeviceNode()
{
    changed(UValue::kMessageDestroyed);
    // A notice still queued for this node, or a pair left by a dependent, would otherwise reach
    // freed memory or the next object made at this address.
    if (FDependencies* dependencies = FDependencies::instance()) {
        dependencies->dropDeferredChanges(this);
        (void)dependencies->removeDependent(this, nullptr);
    }
    setPresetChoiceValue(nullptr);
    if (m_automation)
        m_automation->release();
    if (m_classIDs)
        m_classIDs->releaseReference();
}

void PDeviceNode::addBaseClassIDs()
{
    if (!m_classIDs) {
        m_classIDs = new CmLinkedList;
        m_classIDs->setOwnership(2);
    }
    m_classIDs->append(nodeClassID(0));
    m_classIDs->append(nodeClassID(1));
}

void PDeviceNode::setApplicationMessageHandler(ApplicationMessageHandler handler)
{
    s_applicationHandler = handler;
}

int32_t PDeviceNode::sendToApplication(FMessage& message)
{
    return s_applicationHandler ? s_applicationHandler(message) : 0;
}

// --- FUnknown

Orvantide::tresult PDeviceNode::queryInterface(const Orvantide::TUID iid, void** obj)
{
    auto* device = static_cast<Orvantide::IDevice2*>(&m_devicePart);
    if (Orvantide::offerInterface(iid, obj, this,
                                  {{Orvantide::IDevice2::iid, device}, {Orvantide::IDevice::iid, device}}))
        return Orvantide::kResultOk;
    return FNode::queryInterface(iid, obj);
}

// --- CmObject

void PDeviceNode::changed(int32_t message)
{
    if (FDependencies* dependencies = FDependencies::instance())
        (void)dependencies->notifyChanged(this, message);
    if (!hasFlag(kNotifyLock))
        onChanged();
}

void PDeviceNode::onChanged() {}

int32_t PDeviceNode::notify(FMessage& message)
{
    if (!message.hasName("Get Value Name"))
        return 0;
    UValue* value = castTo<UValue>(message.getObjectArg("Value"));
    CmString* text = castTo<CmString>(message.getObjectArg("String"));
    if (!value || !text)
        return -1;
    return getParameterName(value->getTag(), *text) ? 1 : -1;
}

// --- FNode

FNode* PDeviceNode::findChild(const char* name) const
{
    if (FNode* child = FNode::findChild(name))
        return child;
    if (!name)
        return nullptr;
    for (int32_t i = 0, n = countChildren(); i < n; ++i) {
        auto* node = castTo<PDeviceNode>(FNode::getChild(i));
        if (node && node->getDeviceName().compare(name, Orvantide::kCompareByDefault) == 0)
            return node;
    }
    return nullptr;
}

IDeviceAutomation* PDeviceNode::findNearestAutomation() const
{
    for (const PDeviceNode* node = this; node; node = castTo<PDeviceNode>(node->getParent())) {
        if (node->m_automation)
            return node->m_automation;
    }
    return nullptr;
}

bool PDeviceNode::addChild(FNode* node)
{
    if (!FNode::addChild(node))
        return false;
    if (auto* child = castTo<PDeviceNode>(node)) {
        if (IDeviceAutomation* automation = findNearestAutomation())
            automation->nodeAdded(child);
    }
    return true;
}

bool PDeviceNode::removeChild(FNode* node)
{
    auto* child = castTo<PDeviceNode>(node);
    if (child && indexOfChild(child) >= 0) {
        if (IDeviceAutomation* automation = findNearestAutomation())
            automation->nodeRemoved(child);
    }
    return FNode::removeChild(node);
}

// --- tree, names, state

bool PDeviceNode::isActive() const
{
    auto* parent = castTo<PDeviceNode>(getParent());
    return parent && parent->isActive();
}

PDevice* PDeviceNode::getDevice()
{
    auto* parent = castTo<PDeviceNode>(getParent());
    return parent ? parent->getDevice() : nullptr;
}

void PDeviceNode::setDeviceName(const char* text)
{
    if (!m_deviceName.getTarget())
        m_deviceName.setTarget(this, kTagName, false);
    m_deviceName.setText(text);
}

const FString& PDeviceNode::getDeviceName() const
{
    return m_deviceName.getText();
}

void PDeviceNode::setClassNameText(const char* text)
{
    m_className = text;
}

void PDeviceNode::changeFlags(uint32_t bits, bool on)
{
    m_flags = on ? (m_flags | bits) : (m_flags & ~bits);
}

void PDeviceNode::setNotifyLock(bool on)
{
    for (FNode* node = this; node; node = node->getParent()) {
        if (auto* deviceNode = castTo<PDeviceNode>(node))
            deviceNode->changeFlags(kNotifyLock, on);
    }
}

void PDeviceNode::setActive(bool on)
{
    if (on != hasFlag(kActive)) {
        changeFlags(kActive, on);
        deferChanged(kMessageActive);
        if (m_observer)
            m_observer->update(this, kMessageActive);
    }
    for (int32_t i = 0, n = countChildren(); i < n; ++i) {
        if (auto* child = castTo<PDeviceNode>(FNode::getChild(i)))
            child->setActive(on);
    }
}

bool PDeviceNode::getDisplayPath(Orvantide::String& path) const
{
    std::vector<const PDeviceNode*> chain;
    for (const PDeviceNode* node = this; node; node = castTo<PDeviceNode>(node->getParent()))
        chain.push_back(node);
    FString joined;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (it != chain.rbegin())
            joined.append(" - ");
        joined.appendString((*it)->getDeviceName());
    }
    path = joined;
    return true;
}

bool PDeviceNode::isChangedDeep() const
{
    if (m_changed)
        return true;
    for (int32_t i = 0, n = countChildren(); i < n; ++i) {
        auto* child = castTo<PDeviceNode>(FNode::getChild(i));
        if (child && child->isChangedDeep())
            return true;
    }
    return false;
}

void PDeviceNode::clearChangedDeep()
{
    m_changed = false;
    for (int32_t i = 0, n = countChildren(); i < n; ++i) {
        if (auto* child = castTo<PDeviceNode>(FNode::getChild(i)))
            child->clearChangedDeep();
    }
}

// --- class identifiers

int32_t PDeviceNode::getEntryCount() const
{
    return m_classIDs ? m_classIDs->count() : 0;
}

CmUID* PDeviceNode::getEntry(int32_t index) const
{
    return m_classIDs ? castTo<CmUID>(m_classIDs->at(index)) : nullptr;
}

void PDeviceNode::addClassID(CmUID* identifier)
{
    if (identifier)
        m_classIDs->append(identifier);
}

void PDeviceNode::removeAllClassIDs()
{
    m_classIDs->removeAll();
}

bool PDeviceNode::hasManyEntries() const
{
    return getEntryCount() > 2;
}

const char* PDeviceNode::getEntryText(bool flag) const
{
    if (flag || !hasManyEntries())
        return nullptr;
    return getTranslatedText(s_deviceText);
}

// --- parameters

int32_t PDeviceNode::newParameterTag() { return -1; }
bool PDeviceNode::parameterFlag() { return false; }
int32_t PDeviceNode::getDefaultParameterTag() { return -1; }
void PDeviceNode::resetParameter() {}
PDeviceNode* PDeviceNode::getSubDevice() { return nullptr; }
bool PDeviceNode::handleKeyedValue() { return false; }
void PDeviceNode::updateFromEngine() {}
void PDeviceNode::onMidiEvent(CmObject* event) { (void)event; }
double PDeviceNode::plainToNormalized(double value) { return value; }
double PDeviceNode::normalizedToPlain(double value) { return value; }
bool PDeviceNode::isAutomationOnly() { return false; }
void PDeviceNode::onChannelChange(IController* controller) { (void)controller; }
void PDeviceNode::projectActivated() {}

bool PDeviceNode::applyParameterChange(const IAutomationContext* context, UValue* value)
{
    (void)context;
    (void)value;
    return true;
}

bool PDeviceNode::restoreState(FAttributes& attributes, int32_t flag)
{
    (void)attributes;
    (void)flag;
    return false;
}

PParamAnswer PDeviceNode::parameterQuery(int32_t query, int32_t tagOrIndex, const char* key)
{
    (void)query;
    (void)tagOrIndex;
    (void)key;
    return {};
}

bool PDeviceNode::getParameterName(int32_t tag, Orvantide::String& text)
{
    const PParamAnswer answer = parameterQuery(kQueryName, tag, nullptr);
    if (!answer.text)
        return false;
    text = answer.text;
    return true;
}

bool PDeviceNode::getParameterNameByIndex(int32_t index, Orvantide::String& text)
{
    return getParameterName(parameterQuery(kQueryTag, index, nullptr).number, text);
}

bool PDeviceNode::getParameterShortName(int32_t tag, Orvantide::String& text, int32_t maxLength)
{
    const PParamAnswer answer = parameterQuery(kQueryShortName, tag, nullptr);
    if (!answer.text)
        return false;
    text.assign(answer.text, maxLength > 0 ? maxLength : -1);
    return true;
}

bool PDeviceNode::hasParameter(int32_t tag)
{
    return parameterQuery(kQueryFlagA, tag, nullptr).number != 0;
}

bool PDeviceNode::findParameterByIndex(int32_t index, int32_t& tag)
{
    tag = parameterQuery(kQueryTag, index, nullptr).number;
    return tag != -1 && hasParameter(tag);
}

UValue* PDeviceNode::getParameter(int32_t tag)
{
    return parameterQuery(kQueryValue, tag, nullptr).value;
}

void PDeviceNode::setParameterInt(int32_t tag, int32_t value)
{
    if (UValue* parameter = getParameter(tag))
        parameter->getInterface()->setValue(value);
}

int32_t PDeviceNode::getParameterInt(int32_t tag)
{
    UValue* parameter = getParameter(tag);
    return parameter ? parameter->getValue() : 0;
}

const char* PDeviceNode::getParameterKey(int32_t tag)
{
    switch (tag) {
    case kTagVolume:
        return hasFlag(kAutomationOwner) ? "volume" : nullptr;
    case kTagPan:
    case kTagPanAndVolume:
        return "pan";
    case kTagMute:
        return "mute";
    default:
        return nullptr;
    }
}

bool PDeviceNode::matchesParameterKey(const char* text, int32_t tag)
{
    const char* key = getParameterKey(tag);
    return key && text && std::strcmp(key, text) == 0;
}

int32_t PDeviceNode::countParametersDeep()
{
    int32_t total = parameterQuery(kQueryCount, 0, nullptr).number;
    for (int32_t i = 0, n = countChildren(); i < n; ++i) {
        if (auto* child = castTo<PDeviceNode>(FNode::getChild(i)))
            total += child->countParametersDeep();
    }
    return total;
}

bool PDeviceNode::findParameterDeep(int32_t index, PDeviceNode*& node, int32_t& tag)
{
    if (index < 0)
        return false;
    const int32_t own = parameterQuery(kQueryCount, 0, nullptr).number;
    if (index < own) {
        node = this;
        tag = parameterQuery(kQueryTag, index, nullptr).number;
        return true;
    }
    index -= own;
    for (int32_t i = 0, n = countChildren(); i < n; ++i) {
        auto* child = castTo<PDeviceNode>(FNode::getChild(i));
        if (!child)
            continue;
        const int32_t below = child->countParametersDeep();
        if (index < below)
            return child->findParameterDeep(index, node, tag);
        index -= below;
    }
    return false;
}

void PDeviceNode::createAllParameters()
{
    for (int32_t i = 0, n = parameterQuery(kQueryCount, 0, nullptr).number; i < n; ++i)
        (void)getParameter(parameterQuery(kQueryTag, i, nullptr).number);
}

PParamAnswer PDeviceNode::queryParameterTable(PDeviceNode& node, int32_t query, int32_t tagOrIndex,
                                              const char* key, const PParamDesc* table, int32_t count)
{
    PParamAnswer answer;
    if (!table || count <= 0) {
        if (query == kQueryTag)
            answer.number = -1;
        return answer;
    }
    if (query == kQueryTag) {
        answer.number = tagOrIndex >= 0 && tagOrIndex < count ? table[tagOrIndex].tag : -1;
        return answer;
    }
    const PParamDesc* entry = nullptr;
    for (int32_t i = 0; i < count && !entry; ++i) {
        if (query == kQueryValueByKey) {
            if (key && table[i].key && std::strcmp(key, table[i].key) == 0)
                entry = &table[i];
        } else if (table[i].tag == tagOrIndex) {
            entry = &table[i];
        }
    }
    if (!entry)
        return answer;
    switch (query) {
    case kQueryKey:
        answer.text = entry->key;
        break;
    case kQueryShortName:
        if (entry->shortName) {
            answer.text = translateText(entry->shortName);
            break;
        }
        [[fallthrough]]; // without one the display name stands in
    case kQueryName:
        answer.text = entry->displayName ? translateText(entry->displayName) : entry->key;
        break;
    case kQueryValue:
    case kQueryValueByKey:
        if (entry->value) {
            if (UValue* value = entry->value(node)) {
                applyParameterEntry(*value, FParameterEntryFlags{entry->tag, entry->flagA, entry->flagB}, &node);
                answer.value = value;
            }
        }
        break;
    case kQueryFlagA:
        answer.number = entry->flagA;
        break;
    case kQueryFlagB:
        answer.number = entry->flagB;
        break;
    default:
        break;
    }
    return answer;
}

// --- IController

bool PDeviceNode::checkCondition(const char* name)
{
    return name && std::strcmp(name, "HasPresetValue") == 0 && getPresetValue() != nullptr;
}

// --- the component part


const char* PDeviceNode::DevicePart::getName()
{
    return orEmpty(m_owner->m_className);
}

const char* PDeviceNode::DevicePart::getDeviceName()
{
    return orEmpty(m_owner->getDeviceName());
}

int32_t PDeviceNode::DevicePart::getParameterCount()
{
    return m_owner->parameterQuery(kQueryCount, 0, nullptr).number;
}

int32_t PDeviceNode::DevicePart::getParameterTag(int32_t index)
{
    return m_owner->parameterQuery(kQueryTag, index, nullptr).number;
}

const char* PDeviceNode::DevicePart::getParameterName(int32_t tag)
{
    static FString s_text;
    return answerText(s_text, m_owner->getParameterName(tag, s_text));
}

Orvantide::IValue2* PDeviceNode::DevicePart::getControllerValue(const char* name)
{
    UValue* value = m_owner->findValue(name);
    return value ? value->getInterface() : nullptr;
}

Orvantide::IValue2* PDeviceNode::DevicePart::getParameterValue(int32_t tag)
{
    UValue* value = m_owner->getParameter(tag);
    return value ? value->getInterface() : nullptr;
}

int32_t PDeviceNode::DevicePart::getChildCount()
{
    return m_owner->countChildren();
}

Orvantide::IDevice2* PDeviceNode::DevicePart::getChild(int32_t index)
{
    auto* child = castTo<PDeviceNode>(m_owner->FNode::getChild(index));
    return child ? child->getDeviceInterface() : nullptr;
}

const char* PDeviceNode::DevicePart::getPathText()
{
    static FString s_text;
    return answerText(s_text, m_owner->getPath(s_text));
}

const char* PDeviceNode::DevicePart::getParameterShortName(int32_t tag, int32_t maxLength)
{
    static FString s_text;
    return answerText(s_text, m_owner->getParameterShortName(tag, s_text, maxLength));
}
