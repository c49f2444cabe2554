#pragma once

#include <cstdint>

#include "files/component/ihostpath.h"
#include "files/path/fnpath.h"

// A native path that components can hold: an FNPath that answers Orvantide::IHostPath. The
// interface is a part of the path and counts references through it; asking the interface for the
// all-zero identifier answers the path. One thread at a time, like every path.
class FHostPath : public FNPath {
    CM_DECLARE_CLASS(FHostPath, FNPath)
public:
    explicit FHostPath(int16_t kind = kFile);
    // A complete copy of a native path.
    explicit FHostPath(const FNPath& path);
    FHostPath(const FHostPath& other);
    FHostPath& operator=(const FHostPath&) = delete;
    ~FHostPath() override = default;

    // The path interface (both of its identifiers), or whatever the path answers.
    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;

    // Without an added reference.
    Orvantide::IHostPath* getInterface() { return &m_interface; }

    // The native path behind an interface pointer (asked for the all-zero identifier), without a
    // reference; null when there is none or it is no FNPath.
    static FNPath* pathOf(Orvantide::FUnknown* unknown);

private:
    class Interface : public Orvantide::IHostPath {
    public:
        explicit Interface(FHostPath& owner) : m_owner(owner) {}

        Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
        uint32_t addRef() override;
        uint32_t release() override;

        Orvantide::tresult getFullPath(char* text) override;
        Orvantide::tresult setFullPath(const char* text, int32_t kind) override;
        Orvantide::tresult setName(const char* name) override;
        Orvantide::tresult getName(char* name) override;
        Orvantide::tresult getFolder(char* folder) override;
        Orvantide::tresult getKind(int32_t* kind) override;
        Orvantide::tresult descend(const char* name, int32_t kind) override;
        Orvantide::tresult ascend() override;
        Orvantide::tresult getFileType(FFileType::ComponentRecord* record) override;
        Orvantide::tresult setFileType(const FFileType::ComponentRecord* record) override;
        Orvantide::tresult makeUniqueName() override;
        Orvantide::tresult clone(Orvantide::IHostPath** copy) override;
        Orvantide::tresult appendTypeExtension(int32_t replace) override;
        Orvantide::tresult getExtension(char* extension) override;
        Orvantide::tresult getNameWithoutExtension(char* name) override;

    private:
        FHostPath& m_owner;
    };

    Interface m_interface{*this};
};
