#include "midi/setup/pmidisetup.h"

#include "foundation/archive/fattributes.h"
#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(PMidiSetup, 0)

PMidiSetup::PMidiSetup() = default;

PMidiSetup& PMidiSetup::instance()
{
    static PMidiSetup setup;
    return setup;
}

void PMidiSetup::setSwitch(State bit, bool on)
{
    if (on)
        m_state.fetch_or(bit, std::memory_order_relaxed);
    else
        m_state.fetch_and(~static_cast<uint32_t>(bit), std::memory_order_relaxed);
}

int32_t PMidiSetup::kindIndex(int32_t status)
{
    if (status < 0x80 || status > 0xFF)
        return -1;
    return ((status & 0xF0) - 0x80) >> 4;
}

bool PMidiSetup::isExcludedFromChase(int32_t status) const
{
    const int32_t index = kindIndex(status);
    return index >= 0 && (m_chaseExcluded.load(std::memory_order_relaxed) & (1u << index)) != 0;
}

void PMidiSetup::setChaseExcluded(int32_t status, bool excluded)
{
    const int32_t index = kindIndex(status);
    if (index < 0)
        return;
    if (excluded)
        m_chaseExcluded.fetch_or(1u << index, std::memory_order_relaxed);
    else
        m_chaseExcluded.fetch_and(~(1u << index), std::memory_order_relaxed);
}

namespace {
void changeMidiSetupBit(std::atomic<uint32_t>& word, uint32_t bit, bool on)
{
    if (on)
        word.fetch_or(bit, std::memory_order_relaxed);
    else
        word.fetch_and(~bit, std::memory_order_relaxed);
}
} // namespace

bool PMidiSetup::isFiltered(Filter filter, int32_t status) const
{
    const int32_t index = kindIndex(status);
    const auto which = static_cast<size_t>(filter);
    return index >= 0 && which < m_kindFilters.size() &&
           (m_kindFilters[which].load(std::memory_order_relaxed) & (1u << index)) != 0;
}

void PMidiSetup::setFiltered(Filter filter, int32_t status, bool filtered)
{
    const int32_t index = kindIndex(status);
    const auto which = static_cast<size_t>(filter);
    if (index >= 0 && which < m_kindFilters.size())
        changeMidiSetupBit(m_kindFilters[which], 1u << index, filtered);
}

bool PMidiSetup::isInputChannelFiltered(int32_t channel) const
{
    return channel >= 0 && channel <= 15 && (m_inputChannels.load(std::memory_order_relaxed) & (1u << channel)) != 0;
}

void PMidiSetup::setInputChannelFiltered(int32_t channel, bool filtered)
{
    if (channel >= 0 && channel <= 15)
        changeMidiSetupBit(m_inputChannels, 1u << channel, filtered);
}

bool PMidiSetup::isInputControllerFiltered(int32_t number) const
{
    if (number < 0 || number > 127)
        return false;
    return (m_inputControllers[static_cast<size_t>(number / 32)].load(std::memory_order_relaxed) &
            (1u << (number % 32))) != 0;
}

void PMidiSetup::setInputControllerFiltered(int32_t number, bool filtered)
{
    if (number >= 0 && number <= 127)
        changeMidiSetupBit(m_inputControllers[static_cast<size_t>(number / 32)], 1u << (number % 32), filtered);
}

bool PMidiSetup::inputAccepts(int32_t status, int32_t channel, int32_t data1) const
{
    if (isFiltered(Filter::kInput, status))
        return false;
    if (status >= 0xF0)
        return true;
    if (isInputChannelFiltered(channel))
        return false;
    return (status & 0xF0) != 0xB0 || !isInputControllerFiltered(data1);
}

void PMidiSetup::reset()
{
    m_state = 0;
    m_flags = 0;
    m_lengthCorrection = 0;
    m_recordCatchRange = 100;
    m_replaceMode = 0;
    m_insertResetEvents = 0;
    m_chaseExcluded = 0;
    m_chaseOptions = 0;
    for (auto& filter : m_kindFilters)
        filter = 0;
    m_inputChannels = 0;
    for (auto& controllers : m_inputControllers)
        controllers = 0;
}

bool PMidiSetup::storeAttributes(FAttributes& attributes)
{
    attributes.setInt64("State", getState());
    attributes.setInt64("Flags", getFlags());
    attributes.setInt64("MIDI-Reset On Stop", isSet(kResetOnStop) ? 1 : 0);
    attributes.setInt64("MIDI-Length Correction", getLengthCorrection());
    attributes.setInt64("recordCatchRange", getRecordCatchRange());
    attributes.setInt64("replaceModeInEditors", static_cast<int32_t>(getReplaceMode()));
    attributes.setInt64("InsertResetEvents", getInsertResetEvents());
    attributes.setInt64("ChaseFilter", m_chaseExcluded.load());
    attributes.setInt64("ChaseOptions", getChaseOptions());
    return true;
}

bool PMidiSetup::restoreAttributes(FAttributes& attributes)
{
    auto read = [&attributes](const char* key, int64_t& value) {
        return !attributes.contains(key) || attributes.getInt64(key, value);
    };
    int64_t state = getState(), flags = getFlags(), resetOnStop = isSet(kResetOnStop) ? 1 : 0;
    int64_t correction = getLengthCorrection(), catchRange = getRecordCatchRange();
    int64_t replace = static_cast<int32_t>(getReplaceMode()), insertReset = getInsertResetEvents();
    int64_t chase = m_chaseExcluded.load(), chaseOptions = getChaseOptions();
    if (!read("State", state) || !read("Flags", flags) || !read("MIDI-Reset On Stop", resetOnStop) ||
        !read("MIDI-Length Correction", correction) || !read("recordCatchRange", catchRange) ||
        !read("replaceModeInEditors", replace) || !read("InsertResetEvents", insertReset) ||
        !read("ChaseFilter", chase) || !read("ChaseOptions", chaseOptions))
        return false;
    if (state < 0 || state > UINT32_MAX || flags < 0 || flags > UINT32_MAX || replace < 0 || replace > 2 ||
        catchRange < 0 || catchRange > INT32_MAX || correction < INT32_MIN || correction > INT32_MAX ||
        insertReset < INT32_MIN || insertReset > INT32_MAX || chase < 0 || chase > 0xFF || chaseOptions < 0 ||
        chaseOptions > UINT32_MAX)
        return false;
    setState(static_cast<uint32_t>(state));
    setSwitch(kResetOnStop, resetOnStop != 0);
    setFlags(static_cast<uint32_t>(flags));
    setLengthCorrection(static_cast<int32_t>(correction));
    setRecordCatchRange(static_cast<int32_t>(catchRange));
    setReplaceMode(static_cast<ReplaceMode>(replace));
    setInsertResetEvents(static_cast<int32_t>(insertReset));
    m_chaseExcluded = static_cast<uint32_t>(chase);
    setChaseOptions(static_cast<uint32_t>(chaseOptions));
    return true;
}
