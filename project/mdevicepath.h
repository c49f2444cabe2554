#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The device paths that older projects store in a device track's link ("ZYK Effects\Sends\Reverb
// A 1") and the names that identify them, in every language the older programs wrote. Japanese
// folder names are kept as the Shift-JIS bytes the files hold. Pure functions; any thread.
class MDevicePath {
public:
    static constexpr int32_t kLinkByName = 0;
    static constexpr int32_t kLinkMixerChannel = 4;

    // The segments between backslashes; empty segments are kept.
    static std::vector<std::string> split(const std::string& path);
    // Identifiers 0x6000000 to 0x6FFFFFF name mixer channels; the channel index is the low 16 bits.
    static bool isMixerChannelId(int32_t id);
    static int32_t mixerChannelIndex(int32_t id) { return id & 0xFFFF; }
    // The send-effect folder of the effects tree ("Sends" and its translations).
    static bool isSendFolder(const std::string& segment);
    // The instrument folder of the effects tree ("ZYK Synths" and its translations).
    static bool isSynthFolder(const std::string& segment);
    static bool isMasterInsertFolder(const std::string& segment);
    // Whether name (ignoring case) begins segment.
    static bool beginsWith(const std::string& segment, const std::string& name);
    // The instrument a synth path segment names among the instruments in slot order: the first whose
    // name begins it when the segment is just as long, else the one whose count among those matches
    // is the segment's last character ("Synth 2": the second "Synth"). -1 for none.
    static int32_t matchInstrument(const std::vector<std::string>& names, const std::string& segment);
};
