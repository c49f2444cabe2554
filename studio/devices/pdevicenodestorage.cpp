// Device node storage: attributes, the archive record, snapshots and the preset choice value.
#include "studio/devices/pdevicenode.h"

#include <cmath>
#include <cstdint>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/object/cmlinkedlist.h"
#include "foundation/object/cmuid.h"
#include "foundation/stream/fstream.h"
#include "foundation/value/uvalueproxy.h"
#include "studio/devices/ipresetbank.h"
#include "studio/devices/parametertagstate.h"
#include "studio/devices/psnapshotselection.h"

using Orvantide::IPtr;

namespace {

constexpr uint8_t kArchiveVersion = 2;

bool sameText(const Orvantide::String& a, const Orvantide::String& b)
{
    return a.compareString(b, Orvantide::kCompareByDefault) == 0;
}

bool addSnapshotPair(FAttributes& attributes, int32_t tag, float normalized)
{
    return attributes.addListInt("Parameter Tags", tag) && attributes.addListFloat("Parameter Values", normalized);
}

} // namespace

// --- attributes

bool PDeviceNode::storeAttributes(FAttributes& attributes)
{
    bool ok = attributes.setString("DeviceNode Name", getDeviceName());
    ok = attributes.setString("ClassName", m_className) && ok;
    ok = FNode::storeAttributes(attributes) && ok;
    if (m_presetValue)
        ok = attributes.setInt64("Selected Preset", m_presetValue->getValue()) && ok;
    ok = attributes.setInt64("NodeFlags", m_flags) && ok;
    const int32_t count = getEntryCount();
    ok = attributes.setInt64("NumberClassIDs", count) && ok;
    for (int32_t i = 0; i < count; ++i) {
        CmUID* identifier = getEntry(i);
        if (!identifier)
            return false;
        char text[CmUID::kHexTextSize];
        identifier->getFUID().toString(text);
        ok = attributes.addListString("ClassIDs", text) && ok;
    }
    return ok;
}

bool PDeviceNode::restoreAttributes(FAttributes& attributes)
{
    bool ok = true;
    int32_t presetIndex = 0;
    if (attributes.getInt32("Selected Preset", presetIndex)) {
        if (IPresetBank* bank = getPresetBank(0))
            makePresetValue(*bank, presetIndex);
    }

    FString text;
    if (attributes.getString("DeviceNode Name", text) || attributes.getString("Name", text))
        setDeviceName(text.getText());
    else
        ok = false;

    if (attributes.getString("ClassName", text))
        m_className = text;

    ok = FNode::restoreAttributes(attributes) && ok;
    if (getName().isEmpty() && !getDeviceName().isEmpty())
        (void)setUniqueName(getDeviceName().getText());

    uint32_t flags = 0;
    m_flags = attributes.getInt32("NodeFlags", flags) ? flags : 0;

    int32_t count = 0;
    if (attributes.getInt32("NumberClassIDs", count)) {
        removeAllClassIDs();
        (void)attributes.rewindList("ClassIDs");
        for (int32_t i = 0; i < count; ++i) {
            FString digits;
            if (!attributes.getNextListString("ClassIDs", digits)) {
                ok = false;
                break;
            }
            FUID uid;
            if (!uid.fromString(digits.getText()))
                ok = false; // an unreadable identifier is kept as the empty one, in its place
            const auto identifier = IPtr<CmUID>::adopt(new CmUID(uid));
            addClassID(identifier.get());
        }
        (void)attributes.rewindList("ClassIDs");
    }
    return ok;
}

bool PDeviceNode::restoreSubState(FAttributes& attributes, const char* key, PDeviceNode& node, int32_t flag)
{
    FAttributes* nested = attributes.getAttributes(key);
    return nested && node.restoreState(*nested, flag);
}

// --- the archive record

bool PDeviceNode::writeObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    if (!stream || !getDeviceName().writeToStream(*stream))
        return false;
    bool ok = stream->writeUInt8(kArchiveVersion);
    ok = stream->writeUInt8(m_presetValue ? 1 : 0) && ok;
    if (m_presetValue)
        ok = stream->writeInt32(m_presetValue->getValue()) && ok;
    return ok && archive.getError() == FObjectArchiveBase::kNoError;
}

// The has-preset byte and, with 1, the index; a node without a bank cannot take an index. Any other
// byte is no record of ours.
bool PDeviceNode::readPresetFlag(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    uint8_t hasPreset = 0;
    if (!stream->readUInt8(hasPreset) || hasPreset > 1)
        return false;
    if (hasPreset == 0)
        return true;
    IPresetBank* bank = getPresetBank(0);
    int32_t index = 0;
    if (!bank || !stream->readInt32(index))
        return false;
    makePresetValue(*bank, index);
    return true;
}

bool PDeviceNode::readObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    FString name;
    if (!stream || !name.readFromStream(*stream))
        return false;
    setDeviceName(name.getText());
    uint8_t version = 0;
    if (!stream->readUInt8(version))
        return false;
    if (version >= 2)
        return readPresetFlag(archive);
    if (version == 1) {
        // An object the old form carried; its content is no longer used, whatever its class.
        (void)archive.readObject(nullptr);
        return archive.getError() != FObjectArchiveBase::kStreamError;
    }
    // Version 0 records may or may not carry the preset byte: look at it before taking it.
    const int64_t position = stream->tell();
    uint8_t next = 0;
    if (!stream->readUInt8(next))
        return false;
    if (stream->seek(position, 0) != position)
        return false;
    if (next > 1)
        return false;
    return readPresetFlag(archive);
}

bool PDeviceNode::skipArchive(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    FString name;
    uint8_t version = 0;
    if (!stream || !name.readFromStream(*stream) || !stream->readUInt8(version))
        return true;
    if (version == 1) {
        (void)archive.readObject(nullptr);
        return true;
    }
    const int64_t position = stream->tell();
    uint8_t hasPreset = 0;
    if (!stream->readUInt8(hasPreset))
        return true;
    // As when reading: a version 0 record without the preset byte leaves the next byte to its reader.
    if (version == 0 && hasPreset > 1) {
        (void)stream->seek(position, 0);
        return true;
    }
    if (hasPreset == 1) {
        int32_t index = 0;
        (void)stream->readInt32(index);
    }
    return true;
}

// --- presets

int32_t PDeviceNode::getPresetBankCount() { return 0; }
IPresetBank* PDeviceNode::getPresetBank(int32_t index)
{
    (void)index;
    return nullptr;
}
bool PDeviceNode::beforePresetRecall(int32_t, CmObject*, IPresetBank*) { return true; }
bool PDeviceNode::afterPresetRecall(int32_t, CmObject*, IPresetBank*) { return true; }
int32_t PDeviceNode::getPresetSourceCount() { return 0; }
PDeviceNode* PDeviceNode::getPresetNode(UValue* value)
{
    (void)value;
    return nullptr;
}

void PDeviceNode::setPresetChoiceValue(UValue* value)
{
    if (m_presetValue == value)
        return;
    if (m_presetValue) {
        if (m_presetValue->getTarget() == this)
            m_presetValue->setTarget(nullptr, 0, false);
        m_presetValue->releaseReference();
    }
    m_presetValue = value;
}

void PDeviceNode::makePresetValue(IPresetBank& bank, int32_t index)
{
    UValue* value = bank.createChoiceValue(*this, index);
    if (!value)
        return;
    value->setTarget(this, 0, false);
    setPresetChoiceValue(value);
}

UValue* PDeviceNode::getPresetValue()
{
    if (!m_presetValue) {
        if (IPresetBank* bank = getPresetBank(0))
            makePresetValue(*bank, bank->getCurrentIndex(*this));
    }
    return m_presetValue;
}

// --- snapshots

bool PDeviceNode::writeOwnSnapshot(FAttributes& attributes, PSnapshotSelection* selection, bool& wrote)
{
    wrote = false;
    if (selection && !selection->writesOwnParameters(*this))
        return true;
    if (selection && selection->countStates(*this) > 0) {
        const auto states = IPtr<CmLinkedList>::adopt(new CmLinkedList);
        states->setOwnership(2);
        selection->collectStates(*this, *states);
        for (int32_t i = 0, n = states->count(); i < n; ++i) {
            auto* state = castTo<ParameterTagState>(states->at(i));
            if (!state)
                continue;
            float normalized = 0.0f;
            if (state->hasValue())
                normalized = state->getValue();
            else if (UValue* value = getParameter(state->getTag()))
                normalized = value->getNormalized();
            if (!addSnapshotPair(attributes, state->getTag(), normalized))
                return false;
            wrote = true;
        }
        return true;
    }
    for (int32_t i = 0, n = parameterQuery(kQueryCount, 0, nullptr).number; i < n; ++i) {
        const int32_t tag = parameterQuery(kQueryTag, i, nullptr).number;
        if (tag < 0)
            return false;
        UValue* value = getParameter(tag);
        if (!value)
            continue;
        if (!addSnapshotPair(attributes, tag, value->getNormalized()))
            return false;
        wrote = true;
    }
    return true;
}

bool PDeviceNode::writeSnapshot(FAttributes& attributes, PSnapshotSelection* selection)
{
    bool wrote = false;
    if (!writeOwnSnapshot(attributes, selection, wrote))
        return false;
    const int32_t children = countChildren();
    if (children == 0)
        return wrote;
    for (int32_t i = 0; i < children; ++i) {
        FNode* node = FNode::getChild(i);
        if (!node)
            return false;
        auto* child = castTo<PDeviceNode>(node);
        if (!child)
            continue;
        auto nested = IPtr<FAttributes>::adopt(new FAttributes);
        if (!nested->setString("SubNodeName", child->getName()) || !nested->setInt64("SubNodeIndex", i)
            || !nested->setString("SubNodeClass", child->m_className))
            return false;
        if (!child->writeSnapshot(*nested, selection))
            continue;
        if (!attributes.addToSubList("SubSnapshots", std::move(nested)))
            return false;
    }
    return true;
}

bool PDeviceNode::applySnapshotValue(UValue& value, double normalized)
{
    const int32_t minimum = value.getMin();
    const int32_t maximum = value.getMax();
    // Stored values went through single precision: round to the nearest state so that every integer
    // state comes back as it was.
    const double span = static_cast<double>(maximum) - static_cast<double>(minimum);
    const double state = static_cast<double>(minimum) + std::round(span * normalized);
    const int32_t target = static_cast<int32_t>(state);
    if (isUserInterfaceThread()) {
        value.setValue(target);
        return true;
    }
    // Off the user-interface thread the notice must take the deferred path.
    const bool immediate = (value.getFlags() & UValue::kImmediate) != 0;
    value.setFlagBit12(false);
    value.setValue(target);
    value.setFlagBit12(immediate);
    return true;
}

PDeviceNode* PDeviceNode::matchSubSnapshot(const Orvantide::String& name, int32_t index,
                                           const Orvantide::String& className) const
{
    auto* atIndex = index >= 0 && index < countChildren() ? castTo<PDeviceNode>(FNode::getChild(index)) : nullptr;
    if (atIndex && sameText(atIndex->getName(), name) && sameText(atIndex->m_className, className))
        return atIndex;
    for (int32_t i = 0, n = countChildren(); i < n; ++i) {
        auto* child = castTo<PDeviceNode>(FNode::getChild(i));
        if (child && sameText(child->getName(), name)) {
            if (sameText(child->m_className, className))
                return child;
            break;
        }
    }
    if (atIndex && sameText(atIndex->m_className, className))
        return atIndex;
    return nullptr;
}

bool PDeviceNode::readSnapshot(FAttributes& attributes)
{
    (void)attributes.rewindList("Parameter Tags");
    (void)attributes.rewindList("Parameter Values");
    bool ok = true;
    for (;;) {
        int64_t tag = 0;
        double normalized = 0.0;
        if (!attributes.getNextListInt("Parameter Tags", tag))
            break;
        if (!attributes.getNextListFloat("Parameter Values", normalized))
            break;
        UValue* value = tag >= 0 && tag <= INT32_MAX ? getParameter(static_cast<int32_t>(tag)) : nullptr;
        if (!value || !(normalized >= 0.0 && normalized <= 1.0)) {
            ok = false;
            break;
        }
        (void)applySnapshotValue(*value, normalized);
    }
    (void)attributes.rewindList("Parameter Tags");
    (void)attributes.rewindList("Parameter Values");
    if (!ok)
        return false;

    (void)attributes.rewindList("SubSnapshots");
    while (Orvantide::IPtr<CmObject> entry = attributes.getNextFromSubList("SubSnapshots")) {
        auto* nested = castTo<FAttributes>(entry.get());
        if (!nested)
            continue;
        FString name;
        FString className;
        int32_t index = 0;
        if (!nested->getString("SubNodeName", name) || !nested->getInt32("SubNodeIndex", index)
            || !nested->getString("SubNodeClass", className))
            continue; // an entry without its keys addresses nobody
        PDeviceNode* child = matchSubSnapshot(name, index, className);
        if (!child || !child->readSnapshot(*nested))
            ok = false;
    }
    (void)attributes.rewindList("SubSnapshots");
    return ok;
}
