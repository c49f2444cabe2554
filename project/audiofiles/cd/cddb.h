#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cdaudio/cdaudio.h"

// Disc and track names from a CDDB server's answers. The answers come over plain HTTP from a
// server nobody vouches for, and the track names become file names: every text is read within
// its field, converted to UTF-8 and made a safe file name.
namespace cddb {

inline constexpr size_t kFieldBytes = 256;      // a name is read within its field
inline constexpr size_t kMaxAnswerBytes = 65536; // an answer that never ends is cut here
inline constexpr size_t kMaxNameBytes = 255;

// The disc identifier of the CDDB protocol: digit sums of the track starts in seconds, the disc's
// length and the track count. The table must not be empty.
uint32_t discId(const std::vector<platform::cd::TocEntry>& toc);

struct DiscNames {
    std::string artist;
    std::string title;
    std::vector<std::string> tracks;
};

// A "read" answer (the xmcd form: DTITLE=artist / title, TTITLEn=name). Lines continue a field when
// the key repeats; each field keeps at most its 256 bytes. False when the answer holds no title.
bool parseReadAnswer(std::string_view answer, DiscNames& names, int32_t trackCount);

// A name fit for a file: valid UTF-8 (bytes that are not are read as Latin-1), no "/", NUL or
// control characters, never "." or "..", at most 255 bytes; empty when nothing is left.
std::string safeName(std::string_view text);

} // namespace cddb
