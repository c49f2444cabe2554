#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

// The component interface scheme shared with plug-ins and components built apart from the program.
// The three operations keep the COM slot order so that such modules can call them.
namespace Orvantide {

using tresult = int32_t;

constexpr tresult kResultOk = 0;
constexpr tresult kResultFalse = 1;
constexpr tresult kNoInterface = static_cast<tresult>(0x80004002u);
constexpr tresult kInvalidArgument = static_cast<tresult>(0x80070057u);
constexpr tresult kResultFailed = static_cast<tresult>(0x80004005u);
constexpr tresult kNotImplemented = static_cast<tresult>(0x80004001u);

// A 16-byte interface identifier in the byte layout of FUID.
using TUID = uint8_t[16];

class FUnknown {
public:
    virtual tresult queryInterface(const TUID iid, void** obj) = 0;
    virtual uint32_t addRef() = 0;
    virtual uint32_t release() = 0;

    static const TUID iid; // 00000000 00000000 C0000000 00000046
};

inline bool sameIid(const TUID a, const TUID b) { return std::memcmp(a, b, sizeof(TUID)) == 0; }

// Holds one reference to an interface and releases it when the scope ends.
template <class T>
class IPtr {
public:
    IPtr() = default;
    IPtr(std::nullptr_t) {}
    // Takes over the reference the caller holds (adopt), or adds one (share).
    static IPtr adopt(T* p) { IPtr r; r.m_ptr = p; return r; }
    static IPtr share(T* p) { if (p) p->addRef(); return adopt(p); }

    IPtr(const IPtr& o) : m_ptr(o.m_ptr) { if (m_ptr) m_ptr->addRef(); }
    IPtr(IPtr&& o) noexcept : m_ptr(o.m_ptr) { o.m_ptr = nullptr; }
    // A holder of a derived class hands its reference on to a holder of its base.
    template <class U>
        requires std::is_convertible_v<U*, T*>
    IPtr(IPtr<U>&& o) noexcept : m_ptr(o.take()) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    IPtr(const IPtr<U>& o) : m_ptr(o.get()) { if (m_ptr) m_ptr->addRef(); }
    IPtr& operator=(IPtr o) noexcept { T* t = m_ptr; m_ptr = o.m_ptr; o.m_ptr = t; return *this; }
    ~IPtr() { if (m_ptr) m_ptr->release(); }

    T* get() const { return m_ptr; }
    T* operator->() const { return m_ptr; }
    T& operator*() const { return *m_ptr; }
    explicit operator bool() const { return m_ptr != nullptr; }
    bool operator==(std::nullptr_t) const { return m_ptr == nullptr; }
    // Gives up the reference without releasing it.
    T* take() { T* t = m_ptr; m_ptr = nullptr; return t; }

private:
    T* m_ptr = nullptr;
};

} // namespace Orvantide
