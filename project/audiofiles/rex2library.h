#pragma once

#include <cstdint>
#include <string>

// The REX loop library, loaded at run time when present. It is looked for only as one absolute
// path in a trusted folder (by default the program's own), never on a search path, and a module
// that others could have written is not loaded. Program-wide; load and unload on one thread.
namespace rex2 {

// Result codes of the loader and of every call.
enum Result : int32_t {
    kOk = 1,
    kOutOfMemory = 100,
    kCannotLoad = 101, // the module cannot be loaded or lacks an entry point
    kTooOld = 102,
    kNotFound = 103,
    kTooNew = 104,
    kOsNotSupported = 109,
    kNotLoaded = 200, // every call while the library is not loaded
    kAlreadyLoaded = 201,
};

// The loop's properties: nine signed 32-bit fields, 36 bytes.
struct Info {
    int32_t channels;
    int32_t sampleRate;
    int32_t sliceCount;
    int32_t tempo;        // beats per minute x 1000
    int32_t naturalTempo; // beats per minute x 1000
    int32_t loopLength;   // pulses, 15360 per quarter note
    int32_t numerator;
    int32_t denominator;
    int32_t bitDepth;
};
static_assert(sizeof(Info) == 36);

struct SliceInfo {
    int32_t pulsePosition;
    int32_t sampleLength;
};
static_assert(sizeof(SliceInfo) == 8);

using Handle = intptr_t;

// The module's file name inside its folder.
inline constexpr const char* kModuleName = "REX Shared Library.so";
inline constexpr int32_t kPulsesPerQuarter = 15360;

// The folder the module is looked for in; an absolute path. Unloads a library held for the
// decoders when no decoder lives, so that the next decoder looks again.
void setModuleFolder(const std::string& folder);
std::string moduleFolder();

// 201 and one more open when loaded; else 103 (no such file), 101 (untrusted, unloadable, an entry
// point missing, or "Open" refused) or 1.
int32_t loadLibrary();
void unloadLibrary();
bool isLoaded();

// The decoders' share of the library: loaded by the first decoder and kept while the program runs;
// at exit unloaded as soon as no decoder lives.
bool loadForDecoders();
void decoderCreated();
void decoderDestroyed();
void atExit();

// The calls; 200 while the library is not loaded.
int32_t create(Handle* handle, const void* buffer, int32_t size);
void destroy(Handle* handle);
int32_t getInfo(Handle handle, Info* info);
int32_t getSliceInfo(Handle handle, int32_t index, SliceInfo* info);
int32_t renderSlice(Handle handle, int32_t index, int32_t frames, float* buffers[2]);
int32_t startPreview(Handle handle);
int32_t stopPreview(Handle handle);
int32_t renderPreviewBatch(Handle handle, int32_t frames, float* buffers[2]);

} // namespace rex2
