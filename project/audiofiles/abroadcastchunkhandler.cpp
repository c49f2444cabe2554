#include "project/audiofiles/abroadcastchunkhandler.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "foundation/stream/fstream.h"
#include "foundation/text/cmdate.h"
#include "foundation/text/cmtime.h"
#include "project/audiofiles/pattributes.h"

namespace {

std::string fieldText(const uint8_t* bytes, size_t length)
{
    size_t n = 0;
    while (n < length && bytes[n])
        ++n;
    return std::string(reinterpret_cast<const char*>(bytes), n);
}

// Three numbers separated by any of the usual separators; the stored form uses ':'.
bool scanTriple(const std::string& text, int& a, int& b, int& c)
{
    char s1 = 0, s2 = 0;
    if (std::sscanf(text.c_str(), "%d%c%d%c%d", &a, &s1, &b, &s2, &c) != 5)
        return false;
    auto separator = [](char s) { return s == ':' || s == '-' || s == '/' || s == '.'; };
    return separator(s1) && separator(s2);
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

bool ABroadcastChunkHandler::read(FStream& stream, int64_t size)
{
    uint8_t fixed[kFixedSize] = {};
    const int64_t want = std::clamp<int64_t>(size, 0, kFixedSize);
    if (want > 0 && stream.read(fixed, want) <= 0)
        return true; // nothing readable: every field stays empty
    std::string history;
    if (size > kFixedSize) {
        int64_t left = size - kFixedSize;
        std::vector<char> block(65536);
        while (left > 0) {
            const int64_t n =
                stream.read(block.data(), std::min<int64_t>(left, static_cast<int64_t>(block.size())));
            if (n <= 0)
                break;
            history.append(block.data(), static_cast<size_t>(n));
            left -= n;
        }
        history.resize(std::strlen(history.c_str()));
    }

    const std::string description = fieldText(fixed, 256);
    const std::string originator = fieldText(fixed + 256, 32);
    const std::string reference = fieldText(fixed + 288, 32);
    if (!description.empty())
        m_attributes.setString("AudioBWFDescription", description.c_str(), 0);
    if (!originator.empty())
        m_attributes.setString("MediaAuthor", originator.c_str(), 0);
    if (!reference.empty())
        m_attributes.setString("AudioBWFOrigRef", reference.c_str(), 2);

    const std::string dateText = fieldText(fixed + 320, 10);
    const std::string timeText = fieldText(fixed + 330, 8);
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    const bool haveDate =
        !dateText.empty() && scanTriple(dateText, year, month, day) && isValidDate(day, month, year);
    const bool haveTime = !timeText.empty() && scanTriple(timeText, hour, minute, second) && hour >= 0 &&
                          hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 62;
    if (haveDate || haveTime) {
        CmDate date;
        if (haveDate)
            date = CmDate(day, month, year);
        else
            date = CmTime::fromUnixTime(std::time(nullptr)).date();
        const CmTime when(date, haveTime ? hour : 0, haveTime ? minute : 0, haveTime ? second : 0);
        m_attributes.setInt("AudioRecordDate", when.seconds(), 2);
    }

    auto le32 = [&](int offset) {
        uint32_t v = 0;
        std::memcpy(&v, fixed + offset, 4);
        return stream.getSwap() ? __builtin_bswap32(v) : v;
    };
    const uint64_t reference64 = uint64_t(le32(342)) << 32 | le32(338);
    if (reference64 != 0) {
        double rate = 0;
        if (m_attributes.findFloat("AudioSampleRate", rate) && rate > 0)
            m_attributes.setFloat("AudioOriginTime", static_cast<double>(reference64) / rate, 0);
        else
            m_attributes.setInt("TempAttrOriginTimeSamples", static_cast<int64_t>(reference64), 0);
    }

    const uint8_t* umid = fixed + 348;
    int last = 63;
    while (last >= 0 && umid[last] == 0)
        --last;
    if (last >= 0) {
        std::string hex;
        char pair[3];
        for (int i = 0; i <= last; ++i) {
            std::snprintf(pair, sizeof pair, "%02X", umid[i]);
            hex += pair;
        }
        m_attributes.setString("AudioMUID", hex.c_str(), 2);
    }
    if (!history.empty())
        m_attributes.setString("AudioBWFCodingHistory", history.c_str(), 2);
    return true;
}

int32_t ABroadcastChunkHandler::bodySize()
{
    const char* history = m_attributes.findString("AudioBWFCodingHistory");
    const auto length =
        static_cast<int32_t>(std::min<size_t>(history ? std::strlen(history) : 0, 0x7FFF0000));
    return kFixedSize + std::max(length, kMinHistory);
}

bool ABroadcastChunkHandler::write(FStream& stream, int64_t limit)
{
    if (limit != -1 && limit < kFixedSize)
        return false;
    uint8_t fixed[kFixedSize] = {};
    auto copyText = [&](const char* name, int offset, size_t length) {
        if (const char* text = m_attributes.findString(name))
            std::memcpy(fixed + offset, text, std::min(std::strlen(text), length));
    };
    copyText("AudioBWFDescription", 0, 256);
    copyText("MediaAuthor", 256, 32);
    copyText("AudioBWFOrigRef", 288, 32);
    int64_t recorded = 0;
    if (m_attributes.findInt("AudioRecordDate", recorded)) {
        const CmTime when(recorded);
        const CmDate date = when.date();
        char text[32];
        std::snprintf(text, sizeof text, "%04d:%02d:%02d", date.year() % 10000, date.month(), date.day());
        std::memcpy(fixed + 320, text, 10);
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", when.hour(), when.minute(), when.second());
        std::memcpy(fixed + 330, text, 8);
    }
    uint64_t reference = 0;
    double origin = 0;
    if (m_attributes.findFloat("AudioOriginTime", origin) && std::isfinite(origin) && origin >= 0) {
        double rate = 44100.0;
        m_attributes.findFloat("AudioSampleRate", rate);
        const double frames = rate * origin + 0.5;
        if (frames < 1.8e19)
            reference = static_cast<uint64_t>(frames);
    }
    const uint16_t version = 1;
    if (const char* hex = m_attributes.findString("AudioMUID")) {
        const size_t length = std::strlen(hex);
        for (size_t i = 0; i + 1 < length && i / 2 < 64; i += 2) {
            const int hi = hexValue(hex[i]), lo = hexValue(hex[i + 1]);
            if (hi < 0 || lo < 0)
                break;
            fixed[348 + i / 2] = static_cast<uint8_t>(hi << 4 | lo);
        }
    }
    if (stream.write(fixed, 338) != 338 || !stream.writeUInt32(static_cast<uint32_t>(reference)) ||
        !stream.writeUInt32(static_cast<uint32_t>(reference >> 32)) || !stream.writeUInt16(version) ||
        stream.write(fixed + 348, kFixedSize - 348) != kFixedSize - 348)
        return false;

    const char* history = m_attributes.findString("AudioBWFCodingHistory");
    const size_t textLength = history ? std::strlen(history) : 0;
    const int64_t length =
        limit == -1 ? std::max<int64_t>(static_cast<int64_t>(textLength), kMinHistory) : limit - kFixedSize;
    std::vector<char> body(static_cast<size_t>(length), 0);
    if (history)
        std::memcpy(body.data(), history, std::min(textLength, body.size()));
    return length == 0 || stream.write(body.data(), length) == length;
}
