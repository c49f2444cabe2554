#pragma once

#include <cstdint>

class FFileType;
class FStream;

// The program-wide registry of file types: subsystems register their static type records and content
// detectors during start-up; any code then finds the type of a file by an extension or MIME type, or
// from its first bytes. Registration order is search order. The registry keeps plain pointers: the
// records and detectors must outlive it (they are static), and nothing is ever removed.
// Any thread may register and look up.

// A detector looks at the first bytes of a file and answers a registered type, or null.
using FFileTypeDetector = const FFileType* (*)(const uint8_t* bytes, int32_t count);

// The number of bytes detectFileType reads.
constexpr int32_t kFileTypeDetectionSize = 1024;

// Null is ignored. Types may also be registered later (plug-in formats); a lock guards the lists.
void registerFileType(const FFileType* type);
void registerFileTypeDetector(FFileTypeDetector detector);
// The first registered type whose DOS extension, Unix extension, MIME type or alternative MIME type
// equals the text (lower-cased first); null when none or for an empty text.
const FFileType* findFileType(const char* text);
// Reads up to kFileTypeDetectionSize bytes from the stream's position and asks the detectors in
// order; null when nothing could be read or no detector knows the bytes.
const FFileType* detectFileType(FStream& stream);
