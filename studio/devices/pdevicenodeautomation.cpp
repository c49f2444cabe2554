// Device node automation switches, class paths and the values user-interface descriptions find.
#include "studio/devices/pdevicenode.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "foundation/message/fmessage.h"
#include "foundation/object/cmuid.h"
#include "foundation/object/fuid.h"
#include "studio/devices/ideviceautomation.h"
#include "studio/devices/ipresetbank.h"
#include "studio/devices/pdevice.h"

namespace {

constexpr int32_t kHexDigits = 32;

bool nodeHasClassID(const PDeviceNode& node, const FUID& uid)
{
    for (int32_t i = 0, n = node.getEntryCount(); i < n; ++i) {
        CmUID* entry = node.getEntry(i);
        if (entry && entry->getFUID() == uid)
            return true;
    }
    return false;
}

bool startsWithTag(const char* text)
{
    return std::strncmp(text, "[Tag:", 5) == 0;
}

// The decimal number after "[Tag:" (a sign allowed, anything may follow it); false without digits
// or when it does not fit.
bool parseTagNumber(const char* name, int32_t& tag)
{
    const char* p = name + 5;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    if (*p < '0' || *p > '9')
        return false;
    int64_t number = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        number = number * 10 + (*p - '0');
        if (number > INT32_MAX)
            return false;
    }
    tag = static_cast<int32_t>(negative ? -number : number);
    return true;
}

} // namespace

// --- automation switches

UValue* PDeviceNode::getWriteEnableValue()
{
    if (!m_writeEnable.getTarget())
        m_writeEnable.setTarget(this, kTagAutomationWrite, false);
    return &m_writeEnable;
}

UValue* PDeviceNode::getReadEnableValue()
{
    if (!m_readEnable.getTarget())
        m_readEnable.setTarget(this, kTagAutomationRead, false);
    return &m_readEnable;
}

bool PDeviceNode::isAutomationWriteOn() { return m_writeEnable.getValue() > 0; }
bool PDeviceNode::isAutomationReadOn() { return m_readEnable.getValue() > 0; }

void PDeviceNode::switchAutomation(bool write, bool on, bool keepOwners)
{
    (write ? m_writeEnable : m_readEnable).setValue(on ? 1 : 0);
    if (m_automation) {
        if (write)
            m_automation->writeEnabled(on);
        else
            m_automation->readEnabled(on);
    }
    for (int32_t i = 0, n = countChildren(); i < n; ++i) {
        auto* child = castTo<PDeviceNode>(FNode::getChild(i));
        if (!child || (keepOwners && child->hasFlag(kAutomationOwner)))
            continue;
        if (write)
            child->setAutomationWrite(on, keepOwners);
        else
            child->setAutomationRead(on, keepOwners);
    }
    if (PDevice* device = getDevice())
        device->deferChanged(kMessageAutomation);
}

void PDeviceNode::setAutomationWrite(bool on, bool keepOwners)
{
    switchAutomation(true, on, keepOwners);
}

void PDeviceNode::setAutomationRead(bool on, bool keepOwners)
{
    switchAutomation(false, on, keepOwners);
}

void PDeviceNode::setDeviceAutomation(IDeviceAutomation* automation)
{
    if (automation)
        automation->addRef();
    if (m_automation)
        m_automation->release();
    m_automation = automation;
    if (automation)
        return;
    if (isAutomationReadOn())
        setAutomationRead(false, true);
    if (isAutomationWriteOn())
        setAutomationWrite(false, true);
}

bool PDeviceNode::writeAutomationAt(const IAutomationContext* context, UValue* value)
{
    if (context && context->isRecording() && m_automation)
        return m_automation->recordValue(value, this, context);
    return applyParameterChange(context, value);
}

void PDeviceNode::setParameterFromAutomation(int32_t tag, float normalized)
{
    UValue* value = getParameter(tag);
    if (!value || value->isEditing() || !value->isEnabled())
        return;
    FString before;
    value->toString(before);
    value->setNotify(false);
    value->setNormalized(normalized);
    value->setNotify(true);
    FString after;
    value->toString(after);
    if (after != before)
        value->changed(UValue::kMessageChanged);
}

void PDeviceNode::handleSwitchValue(UValue& value, bool write)
{
    const bool on = value.getValue() != value.getMin();
    if (write && !m_automation && on) {
        FMessage* message = new FMessage("CreateAutomation");
        message->setObjectArg("DeviceNode", this);
        (void)sendToApplication(*message);
        message->releaseReference();
    }
    PDeviceNode* owner = this;
    while (owner && !owner->hasFlag(kAutomationOwner))
        owner = castTo<PDeviceNode>(owner->getParent());
    if (!owner)
        return;
    if (!owner->m_automation && !m_automation) {
        value.setValue(0);
        return;
    }
    if (write)
        owner->setAutomationWrite(on, false);
    else
        owner->setAutomationRead(on, false);
}

void PDeviceNode::update(CmObject* sender, int32_t message)
{
    if (message != UValue::kMessageChanged)
        return;
    auto* value = castTo<UValue>(sender);
    if (!value)
        return;
    if (value == m_presetValue) {
        if (IPresetBank* bank = getPresetBank(0))
            (void)bank->applyPreset(value->getValue(), *this);
        return;
    }
    if (value->getTag() == kTagAutomationWrite)
        handleSwitchValue(*value, true);
    else if (value->getTag() == kTagAutomationRead)
        handleSwitchValue(*value, false);
}

// --- values by name

UValue* PDeviceNode::findValue(const char* name)
{
    if (!name)
        return nullptr;
    if (startsWithTag(name)) {
        int32_t tag = 0;
        if (parseTagNumber(name, tag) && tag >= 0) {
            if (UValue* value = getParameter(tag))
                return value;
        }
    } else if (name[0] == '[') {
        // The node the class path reaches answers for the rest of the text.
        FUID uid;
        const char* rest = nullptr;
        PDeviceNode* node = walkClassPath(name, &uid, &rest);
        return node ? node->findValue(rest) : nullptr;
    }
    if (std::strcmp(name, "readEnable") == 0)
        return getReadEnableValue();
    if (std::strcmp(name, "writeEnable") == 0)
        return getWriteEnableValue();
    if (std::strcmp(name, "preset") == 0)
        return m_presetValue;
    if (std::strcmp(name, "deviceName") == 0)
        return &m_deviceName;
    return parameterQuery(kQueryValueByKey, 0, name).value;
}

// --- class paths

bool PDeviceNode::buildClassPath(const PDeviceNode* ancestor, Orvantide::String& path) const
{
    path = "";
    if (this == ancestor)
        return true;
    auto* parent = castTo<PDeviceNode>(getParent());
    if (!parent || !parent->buildClassPath(ancestor, path))
        return false;
    CmUID* first = getEntry(0);
    if (!first)
        return true;
    int32_t before = 0;
    for (int32_t i = 0, n = parent->countChildren(); i < n; ++i) {
        auto* sibling = castTo<PDeviceNode>(parent->FNode::getChild(i));
        if (sibling == this)
            break;
        if (sibling && nodeHasClassID(*sibling, first->getFUID()))
            ++before;
    }
    char digits[kHexDigits + 1];
    first->getFUID().toString(digits);
    char item[64];
    std::snprintf(item, sizeof item, "[%s,%d]", digits, static_cast<int>(before));
    path.append(item);
    return true;
}

PDeviceNode* PDeviceNode::findByClassPath(const char* path, FUID* identifier)
{
    return walkClassPath(path, identifier, nullptr);
}

PDeviceNode* PDeviceNode::walkClassPath(const char* path, FUID* identifier, const char** rest)
{
    if (!path)
        return nullptr;
    PDeviceNode* node = this;
    const char* p = path;
    for (;;) {
        const size_t length = std::strlen(p);
        if (length == 0 || startsWithTag(p)) {
            if (rest)
                *rest = p;
            return node;
        }
        if (p[0] != '[' || length <= static_cast<size_t>(kHexDigits + 1))
            return nullptr;
        char digits[kHexDigits + 1];
        std::memcpy(digits, p + 1, kHexDigits);
        digits[kHexDigits] = 0;
        FUID uid;
        if (!uid.fromString(digits))
            return nullptr;
        PDeviceNode* reached = nullptr;
        if (p[kHexDigits + 1] == ']') {
            if (!nodeHasClassID(*node, uid))
                return nullptr;
            p += kHexDigits + 2;
            reached = node;
        } else if (p[kHexDigits + 1] == ',') {
            const char* q = p + kHexDigits + 2;
            int32_t index = 0;
            int32_t count = 0;
            for (; *q >= '0' && *q <= '9'; ++q, ++count) {
                if (count == 4)
                    return nullptr;
                index = index * 10 + (*q - '0');
            }
            if (count == 0 || *q != ']')
                return nullptr;
            p = q + 1;
            int32_t seen = 0;
            for (int32_t i = 0, n = node->countChildren(); i < n && !reached; ++i) {
                auto* child = castTo<PDeviceNode>(node->FNode::getChild(i));
                if (child && nodeHasClassID(*child, uid) && seen++ == index)
                    reached = child;
            }
            if (!reached)
                return nullptr;
        } else {
            return nullptr;
        }
        node = reached;
        if (*p == '[')
            continue;
        if (identifier)
            *identifier = uid;
        if (rest)
            *rest = p;
        return node;
    }
}
