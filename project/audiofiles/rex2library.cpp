#include "project/audiofiles/rex2library.h"

#include <mutex>

#include "foundation/startup/fterminator.h"
#include "platform/dynlib.h"
#include "platform/file.h"
#include "platform/filetrust.h"
#include "platform/folders.h"

namespace rex2 {

namespace {

extern "C" {
using OpenFn = int32_t (*)();
using CloseFn = void (*)();
using CreateFn = int32_t (*)(Handle*, const void*, int32_t, void*, void*);
using DeleteFn = void (*)(Handle*);
using GetInfoFn = int32_t (*)(Handle, int32_t, Info*);
using GetInfoFromBufferFn = int32_t (*)(int32_t, const void*, int32_t, Info*);
using GetCreatorInfoFn = int32_t (*)(Handle, int32_t, void*);
using GetSliceInfoFn = int32_t (*)(Handle, int32_t, int32_t, SliceInfo*);
using SetOutputSampleRateFn = int32_t (*)(Handle, int32_t);
using RenderSliceFn = int32_t (*)(Handle, int32_t, int32_t, float**);
using SetPreviewTempoFn = int32_t (*)(Handle, int32_t);
using PreviewFn = int32_t (*)(Handle);
using RenderPreviewBatchFn = int32_t (*)(Handle, int32_t, float**);
}

struct EntryPoints {
    OpenFn open = nullptr;
    CloseFn close = nullptr;
    CreateFn create = nullptr;
    DeleteFn destroy = nullptr;
    GetInfoFn getInfo = nullptr;
    GetInfoFromBufferFn getInfoFromBuffer = nullptr;
    GetCreatorInfoFn getCreatorInfo = nullptr;
    GetSliceInfoFn getSliceInfo = nullptr;
    SetOutputSampleRateFn setOutputSampleRate = nullptr;
    RenderSliceFn renderSlice = nullptr;
    SetPreviewTempoFn setPreviewTempo = nullptr;
    PreviewFn startPreview = nullptr;
    PreviewFn stopPreview = nullptr;
    RenderPreviewBatchFn renderPreviewBatch = nullptr;
};

struct LoaderState {
    platform::DynamicLibrary module;
    EntryPoints calls;
    int32_t openCount = 0;
    bool loadedForDecoders = false;
    int32_t liveDecoders = 0;
    bool exiting = false;
    std::string folder;
    bool folderSet = false;
};

LoaderState& state()
{
    static LoaderState s_state;
    return s_state;
}

template <typename T>
bool resolve(const platform::DynamicLibrary& module, const char* name, T& target)
{
    target = reinterpret_cast<T>(module.symbol(name));
    return target != nullptr;
}

bool rexAtExit()
{
    atExit();
    return true;
}

const FTerminator s_rexTerminator(&rexAtExit, "REX2FileHandler");

} // namespace

void setModuleFolder(const std::string& folder)
{
    LoaderState& s = state();
    if (s.loadedForDecoders && s.liveDecoders == 0) {
        s.loadedForDecoders = false;
        unloadLibrary();
    }
    s.folder = folder;
    s.folderSet = true;
}

std::string moduleFolder()
{
    const LoaderState& s = state();
    return s.folderSet ? s.folder : platform::programFolder();
}

int32_t loadLibrary()
{
    LoaderState& s = state();
    if (s.openCount > 0) {
        ++s.openCount;
        return kAlreadyLoaded;
    }
    const std::string folder = moduleFolder();
    if (folder.empty() || folder.front() != '/')
        return kNotFound;
    const std::string path = folder + "/" + kModuleName;
    if (!platform::fileExists(path))
        return kNotFound;
    std::string why;
    if (!platform::isTrustedCodeFile(path, why))
        return kCannotLoad;
    if (!s.module.open(path))
        return kCannotLoad;
    EntryPoints& c = s.calls;
    const bool all = resolve(s.module, "Open", c.open) && resolve(s.module, "Close", c.close) &&
                     resolve(s.module, "REXCreate", c.create) && resolve(s.module, "REXDelete", c.destroy) &&
                     resolve(s.module, "REXGetInfo", c.getInfo) &&
                     resolve(s.module, "REXGetInfoFromBuffer", c.getInfoFromBuffer) &&
                     resolve(s.module, "REXGetCreatorInfo", c.getCreatorInfo) &&
                     resolve(s.module, "REXGetSliceInfo", c.getSliceInfo) &&
                     resolve(s.module, "REXSetOutputSampleRate", c.setOutputSampleRate) &&
                     resolve(s.module, "REXRenderSlice", c.renderSlice) &&
                     resolve(s.module, "REXSetPreviewTempo", c.setPreviewTempo) &&
                     resolve(s.module, "REXStartPreview", c.startPreview) &&
                     resolve(s.module, "REXStopPreview", c.stopPreview) &&
                     resolve(s.module, "REXRenderPreviewBatch", c.renderPreviewBatch);
    if (!all || c.open() == 0) {
        c = EntryPoints{};
        s.module.close();
        return kCannotLoad;
    }
    s.openCount = 1;
    return kOk;
}

void unloadLibrary()
{
    LoaderState& s = state();
    if (s.openCount <= 0 || --s.openCount > 0)
        return;
    if (s.calls.close)
        s.calls.close();
    s.calls = EntryPoints{};
    s.module.close();
}

bool isLoaded()
{
    return state().openCount > 0;
}

bool loadForDecoders()
{
    LoaderState& s = state();
    if (s.loadedForDecoders)
        return true;
    const int32_t result = loadLibrary();
    if (result == kOk || result == kAlreadyLoaded)
        s.loadedForDecoders = true;
    return s.loadedForDecoders;
}

void decoderCreated()
{
    ++state().liveDecoders;
}

void decoderDestroyed()
{
    LoaderState& s = state();
    if (s.liveDecoders > 0)
        --s.liveDecoders;
    if (s.loadedForDecoders && s.liveDecoders == 0 && s.exiting) {
        s.loadedForDecoders = false;
        unloadLibrary();
    }
}

void atExit()
{
    LoaderState& s = state();
    if (s.loadedForDecoders && s.liveDecoders == 0) {
        s.loadedForDecoders = false;
        unloadLibrary();
    }
    s.exiting = true;
}

int32_t create(Handle* handle, const void* buffer, int32_t size)
{
    const auto call = state().calls.create;
    return isLoaded() && call ? call(handle, buffer, size, nullptr, nullptr) : kNotLoaded;
}

void destroy(Handle* handle)
{
    const auto call = state().calls.destroy;
    if (isLoaded() && call)
        call(handle);
}

int32_t getInfo(Handle handle, Info* info)
{
    const auto call = state().calls.getInfo;
    return isLoaded() && call ? call(handle, static_cast<int32_t>(sizeof(Info)), info) : kNotLoaded;
}

int32_t getSliceInfo(Handle handle, int32_t index, SliceInfo* info)
{
    const auto call = state().calls.getSliceInfo;
    return isLoaded() && call ? call(handle, index, static_cast<int32_t>(sizeof(SliceInfo)), info) : kNotLoaded;
}

int32_t renderSlice(Handle handle, int32_t index, int32_t frames, float* buffers[2])
{
    const auto call = state().calls.renderSlice;
    return isLoaded() && call ? call(handle, index, frames, buffers) : kNotLoaded;
}

int32_t startPreview(Handle handle)
{
    const auto call = state().calls.startPreview;
    return isLoaded() && call ? call(handle) : kNotLoaded;
}

int32_t stopPreview(Handle handle)
{
    const auto call = state().calls.stopPreview;
    return isLoaded() && call ? call(handle) : kNotLoaded;
}

int32_t renderPreviewBatch(Handle handle, int32_t frames, float* buffers[2])
{
    const auto call = state().calls.renderPreviewBatch;
    return isLoaded() && call ? call(handle, frames, buffers) : kNotLoaded;
}

} // namespace rex2
