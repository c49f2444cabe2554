#include "studio/engine/zykopbus.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/stream/fstream.h"
#include "foundation/value/uvalue.h"
#include "studio/engine/izykmixerchannel.h"
#include "studio/engine/abufferpool.h"
#include "studio/engine/zykopoutputpatcher.h"
#include "studio/engine/zykprocesschannel.h"
#include "studio/engine/zykprocessroot.h"
#include "studio/engine/zykspeakerlists.h"
#include "studio/kernels/optaudioprimitives.h"

CM_REGISTER_CLASS(ZykOpBus, 1)
CM_REGISTER_CLASS(ZykOpChildBus, 1)

namespace {

std::atomic<int32_t> s_uidCounter{1};

// The smallest binary bus form: UID, type, two empty arrangements, an empty name, a marker, a count.
constexpr int64_t kMinBinaryBus = 4 + 4 + 4 + 4 + 4 + 1 + 4;

// A length-prefixed text read only within its length and within the record.
bool readName(FObjectArchiveBase& archive, FStream& stream, Orvantide::String& name)
{
    int32_t length = 0;
    if (!stream.readInt32(length))
        return false;
    if (length < 0 || int64_t(length) > archive.getBytesLeft())
        return false;
    std::string bytes(static_cast<size_t>(length), '\0');
    if (length > 0 && stream.read(bytes.data(), length) != length)
        return false;
    name = bytes.c_str();   // up to the first terminator inside the field
    return true;
}

} // namespace

int32_t ZykOpBus::getUIDCounter()
{
    return s_uidCounter.load();
}

void ZykOpBus::setUIDCounter(int32_t next)
{
    s_uidCounter.store(next);
}

void ZykOpBus::noteStoredUID(int32_t uid)
{
    if (uid <= 0)
        return;
    const int32_t plain = uid % 1000000;
    if (plain >= s_uidCounter.load())
        s_uidCounter.store(plain + 1);
}

ZykOpBus::ZykOpBus(const char* name, int32_t busType)
    : ZykOperator(name), m_busType(busType), m_busUID(s_uidCounter.fetch_add(1))
{
    m_sources.reserve(10);
}

ZykOpBus::ZykOpBus(const ZykOpBus& other)
    : ZykOperator(other, CopyConfiguration{}),
      m_busType(other.m_busType),
      m_sources(other.m_sources),
      m_ownTimeOffset(other.m_ownTimeOffset),
      m_busUID(other.m_busUID),
      m_owner(other.m_owner),
      m_busFlags(other.m_busFlags)
{
    rebuildSourceTables();
    // Copies of the child buses keep their numbers too: no number is drawn from the counter.
    for (const ZykOpBus* child : other.m_childBuses) {
        auto* copy = new ZykOpChildBus(*static_cast<const ZykOpChildBus*>(child));
        m_childBuses.push_back(copy);
        addChild(copy);
    }
}

ZykOpBus::~ZykOpBus()
{
    removeAllChildBuses();
    detachFromChannels();
    // The sources' patchers still point here; they forget this bus.
    const auto sources = m_sources;
    for (ZykOperator* source : sources)
        if (source && source->isA(ZykOpOutputPatcher::kClassName)) {
            auto* patcher = static_cast<ZykOpOutputPatcher*>(source);
            if (patcher->getAttachedBus() == this)
                patcher->attachBus(nullptr);
        }
}

ZykOperator* ZykOpBus::getSource(int32_t index) const
{
    return index >= 0 && index < getSourceCount() ? m_sources[static_cast<size_t>(index)] : nullptr;
}

int64_t ZykOpBus::getBlockPosition() const
{
    return m_root ? m_root->getBlockPosition(this) : 0;
}

void ZykOpBus::freeMixTables()
{
    m_mixCounts.clear();
    m_mixLists.clear();
}

void ZykOpBus::allocateMixTables()
{
    freeMixTables();
    if (m_sourcePatchers.empty())
        return;
    const auto channels = static_cast<size_t>(outputChannelCount(0));
    m_mixCounts.assign(channels, 0);
    m_mixLists.assign(channels, std::vector<float*>(m_sourcePatchers.size(), nullptr));
}

void ZykOpBus::rebuildSourceTables()
{
    freeMixTables();
    m_sourcePatchers.clear();
    m_contributors.clear();
    for (ZykOperator* source : m_sources)
        m_sourcePatchers.push_back(source && source->isA(ZykOpOutputPatcher::kClassName)
                                       ? static_cast<ZykOpOutputPatcher*>(source)
                                       : nullptr);
    m_contributors.assign(m_sourcePatchers.size(), nullptr);
    allocateMixTables();
}

void ZykOpBus::addSource(ZykOperator* source)
{
    if (!source || std::find(m_sources.begin(), m_sources.end(), source) != m_sources.end())
        return;
    m_sources.push_back(source);
    rebuildSourceTables();
}

void ZykOpBus::removeSource(ZykOperator* source)
{
    const auto it = std::find(m_sources.begin(), m_sources.end(), source);
    if (it == m_sources.end())
        return;
    m_sources.erase(it);
    rebuildSourceTables();
}

int32_t ZykOpBus::countSources()
{
    int32_t count = getSourceCount();
    for (ZykOpBus* child : m_childBuses)
        count += child->countSources();
    return count;
}

ZykOpOutputPatcher* ZykOpBus::findSourcePatcher(int32_t index)
{
    if (index < 0)
        return nullptr;
    if (index < static_cast<int32_t>(m_sourcePatchers.size()))
        return m_sourcePatchers[static_cast<size_t>(index)];
    index -= getSourceCount();
    for (ZykOpBus* child : m_childBuses) {
        const int32_t n = child->countSources();
        if (index < n)
            return child->findSourcePatcher(index);
        index -= n;
    }
    return nullptr;
}

bool ZykOpBus::isBusOrChild(const ZykOperator* op) const
{
    if (!op)
        return false;
    if (op == this)
        return true;
    return std::find(m_childBuses.begin(), m_childBuses.end(), op) != m_childBuses.end();
}

std::vector<ZykProcessChannel*> ZykOpBus::routedChannels() const
{
    std::vector<ZykProcessChannel*> channels;
    auto note = [&channels](const ZykOperator* op) {
        ZykProcessUnit* unit = op ? op->getProcessUnit() : nullptr;
        if (!unit || !unit->isA(ZykProcessChannel::kClassName))
            return;
        auto* channel = static_cast<ZykProcessChannel*>(unit);
        if (channel->getMixerChannel() && std::find(channels.begin(), channels.end(), channel) == channels.end())
            channels.push_back(channel);
    };
    for (const ZykOperator* source : m_sources)
        note(source);
    for (const ZykOpBus* child : m_childBuses)
        for (const ZykOperator* source : child->m_sources)
            note(source);
    return channels;
}

void ZykOpBus::detachFromChannels()
{
    walkChannelRouting(true);
}

void ZykOpBus::refreshChannelRouting()
{
    walkChannelRouting(false);
}

void ZykOpBus::walkChannelRouting(bool detach)
{
    // Clearing a routing makes its channel let go of the bus at once: walk a copy of the sources.
    auto touch = [detach](UValue* value) {
        if (!value)
            return;
        if (detach)
            value->setValueAndSend(0);
        else
            value->changed(UValue::kMessageChanged);
    };
    std::vector<ZykProcessChannel*> channels = routedChannels();
    if (!detach) {
        ZykProcessUnit* own = getProcessUnit();
        if (own && own->isA(ZykProcessChannel::kClassName)) {
            auto* channel = static_cast<ZykProcessChannel*>(own);
            if (channel->getMixerChannel() && isBusOrChild(channel->getInputOperator()))
                touch(channel->getMixerChannel()->getRoutingParameter(IZykMixerChannel::kTagInputBus));
        }
    }
    for (ZykProcessChannel* channel : channels) {
        IZykMixerChannel* mixerChannel = channel->getMixerChannel();
        if (isBusOrChild(channel->getOutputBus()))
            touch(mixerChannel->getRoutingParameter(IZykMixerChannel::kTagOutputBus));
        int32_t send = 0;
        for (int32_t folder = 0; folder < IZykMixerChannel::kSlotFolderCount; ++folder)
            for (int32_t slot = 0; slot < mixerChannel->getSlotCount(folder); ++slot, ++send)
                if (isBusOrChild(channel->getSendBus(send))) {
                    if (detach)
                        touch(mixerChannel->getSlotOutputBus(folder, slot));
                    else
                        mixerChannel->refreshSlotDestination(folder, slot);
                }
        if (mixerChannel->getSideChainSource() == this)
            mixerChannel->connectSideBus(detach ? nullptr : this);
    }
}

void ZykOpBus::clearOutputs()
{
    const OptAudioprimitives& dsp = OptAudioprimitives::instance();
    for (int32_t k = 0; k < outputChannelCount(0); ++k)
        dsp.fill(m_blockSize, outputBuffer(0, k), 0.0f);
}

bool ZykOpBus::isAboveLevel(float threshold)
{
    const OptAudioprimitives& dsp = OptAudioprimitives::instance();
    const int32_t channels = outputChannelCount(0);
    for (int32_t k = 0; k < channels; ++k)
        if (dsp.exceedsLevel(m_blockSize, outputBuffer(0, k), threshold))
            return true;
    return false;
}

bool ZykOpBus::collectSources(int64_t position, int32_t& contributorCount)
{
    contributorCount = 0;
    bool collected = false;
    if (m_mixCounts.empty())
        return false;
    const int32_t channels = static_cast<int32_t>(m_mixCounts.size());
    for (ZykOpOutputPatcher* patcher : m_sourcePatchers) {
        if (!patcher || !patcher->selectBlock(position))
            continue;
        m_contributors[static_cast<size_t>(contributorCount++)] = patcher;
        const uint8_t* wanted = nullptr;
        int32_t available = 0;
        float** table = patcher->getSelectedOutputs(wanted, available);
        if (!table || !wanted)
            continue;
        const int32_t usable = std::min(channels, available);
        for (int32_t k = 0; k < usable; ++k) {
            if (!wanted[k])
                continue;
            int32_t& n = m_mixCounts[static_cast<size_t>(k)];
            m_mixLists[static_cast<size_t>(k)][static_cast<size_t>(n++)] = table[k];
            collected = true;
        }
    }
    return collected;
}

void ZykOpBus::consume(int32_t contributorCount)
{
    for (int32_t i = 0; i < contributorCount; ++i)
        m_contributors[static_cast<size_t>(i)]->consumeBlock();
}

bool ZykOpBus::process()
{
    int32_t contributors = 0;
    const bool collected = collectSources(getBlockPosition(), contributors);
    if (!collected && m_childBuses.empty()) {
        for (int32_t& n : m_mixCounts)
            n = 0;
        return false;
    }
    const OptAudioprimitives& dsp = OptAudioprimitives::instance();
    const int32_t channels = outputChannelCount(0);
    for (int32_t k = 0; k < channels; ++k) {
        const int32_t n = k < static_cast<int32_t>(m_mixCounts.size()) ? m_mixCounts[static_cast<size_t>(k)] : 0;
        if (n > 0)
            dsp.mixDown(m_blockSize, m_mixLists[static_cast<size_t>(k)].data(), outputBuffer(0, k), n, 1.0f);
        else
            dsp.fill(m_blockSize, outputBuffer(0, k), 0.0f);
        if (n > 0)
            m_mixCounts[static_cast<size_t>(k)] = 0;
    }
    consume(contributors);
    bool childSignal = false;
    for (ZykOpBus* child : m_childBuses)
        childSignal = child->process() || childSignal;
    return collected || childSignal;
}

bool ZykOpBus::prepare(ABufferPool* pool)
{
    for (int32_t k = 0; k < outputChannelCount(0); ++k) {
        float* buffer = pool ? pool->take() : nullptr;
        setOutputEntry(0, k, buffer ? buffer : scratchBuffer(), true);
    }
    for (ZykOpBus* child : m_childBuses)
        child->prepare(pool);
    return true;
}

bool ZykOpBus::configureArrangements(const ASpeakerArrangement& input, const ASpeakerArrangement& output)
{
    ASpeakerArrangement both(-1);
    ZykSpeakerLists::unionOf(input, output, both);
    if (both.isSameAs(*getOutputArrangement(0)))
        return true;
    freeMixTables();
    setInputArrangement(0, both);
    setOutputArrangement(0, both);
    allocateMixTables();
    return true;
}

void ZykOpBus::start()
{
    if (!m_enabled)
        return;
    for (ZykOpOutputPatcher* patcher : m_sourcePatchers)
        if (patcher)
            patcher->markStarted();
    ZykOperator::start();
}

void ZykOpBus::stop()
{
    if (!m_enabled)
        return;
    for (ZykOpOutputPatcher* patcher : m_sourcePatchers)
        if (patcher)
            patcher->markStopped();
    ZykOperator::stop();
}

int32_t ZykOpBus::getChildBusCount()
{
    return static_cast<int32_t>(m_childBuses.size());
}

ZykOpBus* ZykOpBus::getChildBus(int32_t index)
{
    return index >= 0 && index < getChildBusCount() ? m_childBuses[static_cast<size_t>(index)] : nullptr;
}

ZykOpBus* ZykOpBus::createChildBus(const char* name, const ASpeakerArrangement& arrangement)
{
    auto* child = new ZykOpChildBus(name, m_busType);
    ASpeakerArrangement covered(-1);
    ZykSpeakerLists::intersectionOf(arrangement, *getInputArrangement(0), covered);
    child->configureArrangements(covered, covered);
    m_childBuses.push_back(child);
    addChild(child);
    return child;
}

void ZykOpBus::removeChildBus(ZykOpBus* bus)
{
    if (!bus)
        return;
    const auto it = std::find(m_childBuses.begin(), m_childBuses.end(), bus);
    if (it == m_childBuses.end())
        return;
    m_childBuses.erase(it);
    removeChild(bus);
    bus->releaseReference();
}

void ZykOpBus::removeAllChildBuses()
{
    // The bus's own list, whatever a subclass delegates its child-bus operations to.
    while (!m_childBuses.empty())
        ZykOpBus::removeChildBus(m_childBuses.back());
}

bool ZykOpBus::keepChildIfCovered(ZykOpBus* child)
{
    for (int32_t type : child->getInputArrangement(0)->types())
        if (!getInputArrangement(0)->hasSpeaker(type)) {
            ZykOpBus::removeChildBus(child);
            return false;
        }
    return true;
}

void ZykOpBus::applyTimeOffsets(int64_t offset)
{
    m_ownTimeOffset = offset + getLatency();
    for (ZykOpOutputPatcher* patcher : m_sourcePatchers)
        if (patcher)
            patcher->applyTimeOffsets(m_ownTimeOffset);
    for (ZykOpBus* child : m_childBuses)
        child->applyTimeOffsets(offset);
    setTimeOffset(double(m_ownTimeOffset));
}

void ZykOpBus::resetTimeOffsets()
{
    setTimeOffset(0.0);
    for (ZykOpBus* child : m_childBuses)
        child->resetTimeOffsets();
}

int64_t ZykOpBus::collectTimeOffset()
{
    // The path that needs the most compensation decides: every other path is delayed to meet it.
    int64_t result = m_ownTimeOffset;
    for (ZykOpOutputPatcher* patcher : m_sourcePatchers)
        if (patcher)
            result = std::max(result, patcher->collectTimeOffset());
    for (ZykOpBus* child : m_childBuses)
        result = std::max(result, child->collectTimeOffset());
    return result;
}

int32_t ZykOpBus::makeUIDInternal()
{
    if (m_busUID > 0)
        m_busUID = -m_busUID;
    return m_busUID;
}

// --- persistence

bool ZykOpBus::storeAttributes(FAttributes& attributes)
{
    attributes.setText("Name", getName());
    attributes.setInt64("Bus UID", m_busUID);
    attributes.setInt64("Bus Type", m_busType);
    attributes.setObject("Input Arrangement", Orvantide::IPtr<CmObject>::adopt(new ASpeakerArrangement(*getInputArrangement(0))));
    attributes.setObject("Output Arrangement", Orvantide::IPtr<CmObject>::adopt(new ASpeakerArrangement(*getOutputArrangement(0))));
    for (ZykOpBus* child : m_childBuses) {
        auto* entry = new FAttributes;
        child->storeAttributes(*entry);
        attributes.addListObject("Child Bus", Orvantide::IPtr<CmObject>::adopt(entry));
    }
    return true;
}

bool ZykOpBus::restoreAttributes(FAttributes& attributes)
{
    return restoreFrom(attributes, 0);
}

bool ZykOpBus::restoreFrom(FAttributes& attributes, int32_t depth)
{
    Orvantide::String name;
    if (attributes.getString("Name", name) || attributes.getString("DeviceNode Name", name))
        setName(name.getText());
    else
        setName("");
    int32_t uid = 0;
    if (!attributes.getInt32("Bus UID", uid))
        uid = 0;
    int32_t type = kDefault;
    if (!attributes.getInt32("Bus Type", type))
        type = kDefault;
    m_busUID = uid;
    m_busType = type;
    noteStoredUID(uid);

    ASpeakerArrangement input(-1);
    ASpeakerArrangement output(-1);
    if (auto object = attributes.getObject("Input Arrangement", ASpeakerArrangement::kClassName)) {
        input.assign(*static_cast<ASpeakerArrangement*>(object.get()));
    }
    if (auto object = attributes.getObject("Output Arrangement", ASpeakerArrangement::kClassName)) {
        output.assign(*static_cast<ASpeakerArrangement*>(object.get()));
    }
    configureArrangements(input, output);

    removeAllChildBuses();
    // A child bus has no child buses of its own: what a file nests below one is not read.
    if (depth > 0)
        return true;
    attributes.rewindList("Child Bus");
    const int32_t count = std::min(attributes.getListCount("Child Bus"), kMaxStoredChildren);
    for (int32_t i = 0; i < count; ++i) {
        auto object = attributes.getNextListObject("Child Bus", FAttributes::kClassName);
        if (!object)
            break;
        ASpeakerArrangement none(-1);
        ZykOpBus* child = ZykOpBus::createChildBus(nullptr, none);
        const bool ok = child->restoreFrom(*static_cast<FAttributes*>(object.get()), depth + 1);
        if (!ok) {
            ZykOpBus::removeChildBus(child);
            break;
        }
        keepChildIfCovered(child);
    }
    return true;
}

bool ZykOpBus::readObject(FObjectArchiveBase& archive)
{
    return readBinaryForm(archive, 0);
}

bool ZykOpBus::readBinaryForm(FObjectArchiveBase& archive, int32_t depth)
{
    FStream* stream = archive.getStream();
    auto fail = [&archive](int32_t error) {
        archive.setError(error);
        return false;
    };
    if (!stream)
        return fail(FObjectArchiveBase::kStreamError);
    if (depth > kMaxStoredNesting)
        return fail(FObjectArchiveBase::kRecordError);
    int32_t uid = 0;
    int32_t type = kDefault;
    if (!stream->readInt32(uid) || !stream->readInt32(type))
        return fail(FObjectArchiveBase::kStreamError);
    ASpeakerArrangement input(-1);
    ASpeakerArrangement output(-1);
    if (!input.readObject(archive) || !output.readObject(archive))
        return fail(FObjectArchiveBase::kRecordError);
    Orvantide::String name;
    if (!readName(archive, *stream, name))
        return fail(FObjectArchiveBase::kRecordError);
    uint8_t marker = 0;
    if (!stream->readUInt8(marker))
        return fail(FObjectArchiveBase::kStreamError);
    if (marker == 1) {
        auto extension = archive.readObject(nullptr);
        if (!extension)
            return fail(FObjectArchiveBase::kRecordError);
    } else if (marker == 0) {
        uint8_t next = 0;
        if (!stream->readUInt8(next) || stream->seek(-1, FEndianStream::kSeekCurrent) < 0)
            return fail(FObjectArchiveBase::kStreamError);
        if (next <= 1)
            marker = 2;
    }
    if (marker >= 2) {
        uint8_t flag = 0;
        if (!stream->readUInt8(flag))
            return fail(FObjectArchiveBase::kStreamError);
        int32_t dropped = 0;
        if (flag && !stream->readInt32(dropped))
            return fail(FObjectArchiveBase::kStreamError);
    }
    int32_t count = 0;
    if (!stream->readInt32(count))
        return fail(FObjectArchiveBase::kStreamError);
    if (count < 0 || count > kMaxStoredChildren || int64_t(count) * kMinBinaryBus > archive.getBytesLeft())
        return fail(FObjectArchiveBase::kRecordError);

    setName(name.getText());
    m_busUID = uid;
    m_busType = type;
    noteStoredUID(uid);
    configureArrangements(input, output);
    removeAllChildBuses();
    for (int32_t i = 0; i < count; ++i) {
        if (depth > 0) {
            // Below a child bus nothing is kept, but the bytes must be read to stay in step.
            ZykOpBus dummy("Dummy", kDefault);
            if (!dummy.readBinaryForm(archive, depth + 1))
                return false;
            continue;
        }
        ASpeakerArrangement none(-1);
        ZykOpBus* child = ZykOpBus::createChildBus(nullptr, none);
        if (!child->readBinaryForm(archive, depth + 1)) {
            ZykOpBus::removeChildBus(child);
            return false;
        }
        keepChildIfCovered(child);
    }
    return archive.getError() == FObjectArchiveBase::kNoError;
}

// --- child bus

bool ZykOpChildBus::process()
{
    if (m_sources.empty())
        return false;
    int32_t contributors = 0;
    if (!collectSources(getBlockPosition(), contributors))
        return false;
    const OptAudioprimitives& dsp = OptAudioprimitives::instance();
    const int32_t channels = std::min(outputChannelCount(0), static_cast<int32_t>(m_mixCounts.size()));
    for (int32_t k = 0; k < channels; ++k) {
        int32_t& n = m_mixCounts[static_cast<size_t>(k)];
        if (n > 0)
            dsp.mixDownAdd(m_blockSize, m_mixLists[static_cast<size_t>(k)].data(), outputBuffer(0, k), n, 1.0f);
        n = 0;
    }
    consume(contributors);
    return true;
}

bool ZykOpChildBus::prepare(ABufferPool* pool)
{
    (void)pool;
    ZykOperator* parent = asOperator(m_parent);
    const bool busParent = parent && parent->isA(ZykOpBus::kClassName);
    const ZykConnectionArrangement* own = getOutputPin(0);
    for (int32_t k = 0; k < own->getSpeakerCount(); ++k) {
        const int32_t index = busParent ? parent->getOutputPin(0)->indexOf(own->speakerTypeAt(k)) : -1;
        if (index >= 0)
            setOutputEntry(0, k, parent->outputBuffer(0, index), parent->outputWanted(0, index));
        else
            setOutputEntry(0, k, scratchBuffer(), false);
    }
    return true;
}
