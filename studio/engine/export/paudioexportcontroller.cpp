#include "studio/engine/export/paudioexportcontroller.h"

#include <algorithm>
#include <cctype>

#include "foundation/archive/fattributes.h"
#include "foundation/object/fstring.h"

const int32_t PAudioExportController::kSampleRates[10] = {8000,  11025, 16000, 22050, 32000,
                                                         44100, 48000, 64000, 88200, 96000};
const int32_t PAudioExportController::kBitDepths[4] = {8, 16, 24, 32};

PAudioExportController::PAudioExportController() = default;

void PAudioExportController::setSplitChannels(bool on)
{
    m_split = on;
    if (on)
        m_mono = false;
}

void PAudioExportController::setMonoExport(bool on)
{
    m_mono = on;
    if (on)
        m_split = false;
}

void PAudioExportController::setImportPool(bool on)
{
    m_importPool = on;
    if (!on)
        m_importAudioTrack = false;
}

void PAudioExportController::setImportAudioTrack(bool on)
{
    m_importAudioTrack = on;
    if (on)
        m_importPool = true;
}

std::string PAudioExportController::incrementFileNameNumber(const std::string& name)
{
    size_t digits = name.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(name[digits - 1])))
        --digits;
    if (digits == name.size())
        return name + " 1";
    const std::string number = name.substr(digits);
    size_t zeros = 0;
    while (zeros < number.size() && number[zeros] == '0')
        ++zeros;
    const std::string rest = number.substr(zeros);
    // One zero fewer when the number gains a digit (all nines), or, failing that, ends in 0.
    const bool allNines = !rest.empty() && std::all_of(rest.begin(), rest.end(), [](char c) { return c == '9'; });
    if (zeros > 0 && (allNines || number.back() == '0'))
        --zeros;
    uint64_t value = 0;
    for (char c : number)
        value = value * 10 + uint64_t(c - '0');
    return name.substr(0, digits) + std::string(zeros, '0') + std::to_string(value + 1);
}

void PAudioExportController::addRecentFolder(const std::string& folder)
{
    m_recent.erase(std::remove(m_recent.begin(), m_recent.end(), folder), m_recent.end());
    if (int32_t(m_recent.size()) >= kRecentFolders)
        m_recent.pop_back();
    m_recent.insert(m_recent.begin(), folder);
}

void PAudioExportController::exportSucceeded()
{
    if (autoUpdateName)
        fileName = incrementFileNameNumber(fileName);
    if (!pathIsPool)
        addRecentFolder(path);
}

void PAudioExportController::storeDefaults(FAttributes& set) const
{
    (void)set.setText("AudioExportPath", path.c_str());
    (void)set.setText("AudioExportFileName", fileName.c_str());
    (void)set.setText("OutputChannel", outputChannel.c_str());
    (void)set.setInt64("SampleRate", sampleRate);
    (void)set.setInt64("BitDepth", bitDepth);
    (void)set.setInt64("splitChannels", m_split);
    (void)set.setInt64("monoExport", m_mono);
    (void)set.setInt64("importPool", m_importPool);
    (void)set.setInt64("importAudioTrack", m_importAudioTrack);
    (void)set.setInt64("realTime", realTime);
    (void)set.setInt64("updateDisplay", updateDisplay);
    (void)set.setInt64("autoUpdateName", autoUpdateName);
    (void)set.setInt64("CloseAfterExport", closeAfterExport);
    (void)set.setInt64("AudioExportPathIsPool", pathIsPool);
    for (size_t i = 0; i < m_recent.size(); ++i)
        (void)set.setText(("Recent Folders " + std::to_string(i)).c_str(), m_recent[i].c_str());
}

void PAudioExportController::restoreDefaults(const FAttributes& set)
{
    Orvantide::String text;
    if (set.getString("AudioExportPath", text))
        path = text.getText();
    if (set.getString("AudioExportFileName", text))
        fileName = text.getText();
    if (set.getString("OutputChannel", text))
        outputChannel = text.getText();
    int64_t v = 0;
    // Only entries the dialog offers.
    if (set.getInt64("SampleRate", v) && std::find(std::begin(kSampleRates), std::end(kSampleRates), v) != std::end(kSampleRates))
        sampleRate = int32_t(v);
    if (set.getInt64("BitDepth", v) && std::find(std::begin(kBitDepths), std::end(kBitDepths), v) != std::end(kBitDepths))
        bitDepth = int32_t(v);
    auto flag = [&](const char* name, bool& into) {
        int64_t x = 0;
        if (set.getInt64(name, x))
            into = x != 0;
    };
    flag("realTime", realTime);
    flag("updateDisplay", updateDisplay);
    flag("autoUpdateName", autoUpdateName);
    flag("CloseAfterExport", closeAfterExport);
    flag("AudioExportPathIsPool", pathIsPool);
    bool b = m_importPool;
    flag("importPool", b);
    setImportPool(b);
    b = m_importAudioTrack;
    flag("importAudioTrack", b);
    if (b)
        setImportAudioTrack(true);
    b = m_split;
    flag("splitChannels", b);
    setSplitChannels(b);
    b = m_mono;
    flag("monoExport", b);
    setMonoExport(b);
    m_recent.clear();
    for (int32_t i = 0; i < kRecentFolders; ++i)
        if (set.getString(("Recent Folders " + std::to_string(i)).c_str(), text))
            m_recent.push_back(text.getText());
}
