#pragma once

#include <cstdint>
#include <string>

#include "foundation/object/cmobject.h"
#include "foundation/object/funknown.h"
#include "platform/dynlib.h"

struct FBuiltinResource;

namespace Orvantide {
class String;
}

// One dynamic library file: loads it (by absolute native path), runs its optional "InitDll" (false
// refuses the load), counts its users and unloads it, running its optional "ExitDll", when the last
// user is gone unless it is kept loaded. The files the library carries (its optional
// "GetModuleResources" table: translations ...) are found through FDataResource while it is loaded.
// Subclasses add what a loaded library must offer (onLoaded) and give it back before unloading (onUnload).
// Not locked: its users serialise loading, unloading and the use count.
class FModuleBase : public CmObject {
    CM_DECLARE_CLASS(FModuleBase, CmObject)
public:
    static constexpr int32_t kKeepLoaded = 0x1;

    // Without path: load fails.
    FModuleBase() = default;
    // A native path (UTF-8); a relative one never loads.
    explicit FModuleBase(const std::string& path);
    // Cloning would share the library; modules are not copied.
    FModuleBase(const FModuleBase&) = delete;
    FModuleBase& operator=(const FModuleBase&) = delete;
    // Releases the path only; a loaded library stays loaded unless a subclass unloads it.
    ~FModuleBase() override = default;

    virtual int32_t addUse() { return ++m_useCount; }
    // At 0, unloads unless kept loaded; answers the new count (never below 0).
    virtual int32_t removeUse();
    // The path's file name without extension; empty without a path.
    virtual void getName(Orvantide::String& name) const;
    // True when loaded (also when it already was). errorText tells why not.
    [[nodiscard]] virtual bool load();
    virtual void unload();
    // Called after "InitDll" agreed; false refuses the load.
    virtual bool onLoaded() { return true; }
    virtual void onUnload() {}

    // The exported symbol, or null when not loaded or not exported.
    void* getProcAddress(const char* name) const;
    bool isLoaded() const { return m_library.isOpen(); }
    int32_t getUseCount() const { return m_useCount; }
    int32_t getFlags() const { return m_flags; }
    void setFlags(int32_t flags) { m_flags = flags; }
    const std::string& getPath() const { return m_path; }
    // The module's resource table, its handle for FDataResource and ITranslationTable; null when not
    // loaded or when it carries none.
    const FBuiltinResource* getResources() const { return m_resources; }
    // Why the last load failed; empty after a successful one.
    const std::string& errorText() const { return m_error; }

    // Equal paths make equal modules.
    bool isEqual(const CmObject* other) const override;

protected:
    // Unloads when loaded; subclasses whose onUnload must run call it from their destructor.
    void unloadNow();
    void setError(std::string text) { m_error = std::move(text); }

private:
    std::string m_path;
    std::string m_error;
    platform::DynamicLibrary m_library;
    const FBuiltinResource* m_resources = nullptr;
    int32_t m_useCount = 0;
    int32_t m_flags = 0;
};
