#include "project/audiofiles/cd/cddb.h"

#include <algorithm>
#include <cstdlib>

namespace cddb {

namespace cddbdetail {

int32_t digitSum(int32_t n)
{
    int32_t sum = 0;
    for (; n > 0; n /= 10)
        sum += n % 10;
    return sum;
}

// The length of a valid UTF-8 sequence at the position, 0 when the bytes are not one.
size_t utf8Length(std::string_view text, size_t at)
{
    const auto c = static_cast<uint8_t>(text[at]);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || at + n > text.size())
        return 0;
    for (size_t i = 1; i < n; ++i)
        if ((static_cast<uint8_t>(text[at + i]) & 0xC0) != 0x80)
            return 0;
    if (n == 2 && c < 0xC2)
        return 0; // overlong
    return n;
}

} // namespace cddbdetail

uint32_t discId(const std::vector<platform::cd::TocEntry>& toc)
{
    if (toc.empty())
        return 0;
    int32_t n = 0;
    for (const auto& e : toc)
        n += cddbdetail::digitSum((e.firstSector + 150) / 75);
    const int32_t t = (toc.back().endSector + 150) / 75 - (toc.front().firstSector + 150) / 75;
    return (static_cast<uint32_t>(n % 0xFF) << 24) | (static_cast<uint32_t>(t) << 8) |
           static_cast<uint32_t>(toc.size());
}

std::string safeName(std::string_view text)
{
    std::string out;
    for (size_t at = 0; at < text.size();) {
        const size_t n = cddbdetail::utf8Length(text, at);
        std::string piece;
        if (n == 0) { // Latin-1 into UTF-8
            const auto c = static_cast<uint8_t>(text[at]);
            piece.push_back(static_cast<char>(0xC0 | (c >> 6)));
            piece.push_back(static_cast<char>(0x80 | (c & 0x3F)));
            ++at;
        } else {
            piece.assign(text.substr(at, n));
            at += n;
            const auto c = static_cast<uint8_t>(piece[0]);
            if (n == 1 && (c < 0x20 || c == 0x7F || c == '/'))
                piece = c == '/' ? "-" : "";
            // C1 control characters.
            if (n == 2 && c == 0xC2 && static_cast<uint8_t>(piece[1]) < 0xA0)
                piece.clear();
        }
        if (out.size() + piece.size() > kMaxNameBytes)
            break; // whole characters only
        out += piece;
    }
    // Surrounding blanks make names that look alike; "." and ".." are no names.
    const auto first = out.find_first_not_of(' ');
    out = first == std::string::npos ? std::string() : out.substr(first, out.find_last_not_of(' ') - first + 1);
    if (out == "." || out == "..")
        out.clear();
    return out;
}

bool parseReadAnswer(std::string_view answer, DiscNames& names, int32_t trackCount)
{
    names = DiscNames{};
    trackCount = std::clamp(trackCount, 0, 100);
    names.tracks.assign(static_cast<size_t>(trackCount), {});
    answer = answer.substr(0, std::min(answer.size(), kMaxAnswerBytes));
    std::string discTitle;
    bool haveTitle = false;
    auto append = [](std::string& field, std::string_view value) {
        const size_t room = kFieldBytes > field.size() ? kFieldBytes - field.size() : 0;
        field.append(value.substr(0, std::min(room, value.size())));
    };
    size_t at = 0;
    while (at < answer.size()) {
        size_t end = answer.find('\n', at);
        if (end == std::string_view::npos)
            end = answer.size();
        std::string_view line = answer.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos || line.empty() || line[0] == '#')
            continue;
        const std::string_view key = line.substr(0, eq);
        const std::string_view value = line.substr(eq + 1);
        if (key == "DTITLE") {
            append(discTitle, value);
            haveTitle = true;
        } else if (key.size() > 6 && key.substr(0, 6) == "TTITLE") {
            const std::string digits(key.substr(6));
            char* stop = nullptr;
            const long index = std::strtol(digits.c_str(), &stop, 10);
            if (stop && *stop == 0 && !digits.empty() && index >= 0 && index < trackCount)
                append(names.tracks[static_cast<size_t>(index)], value);
        }
    }
    if (!haveTitle)
        return false;
    const size_t split = discTitle.find(" / ");
    names.artist = safeName(split == std::string::npos ? discTitle : discTitle.substr(0, split));
    names.title = safeName(split == std::string::npos ? discTitle : discTitle.substr(split + 3));
    for (std::string& track : names.tracks)
        track = safeName(track);
    return true;
}

} // namespace cddb
