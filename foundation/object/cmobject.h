#pragma once

#include <cstdint>
#include <type_traits>

#include "foundation/object/funknown.h"

// Root of nearly every class: a reference count shared with the component interface scheme,
// identity by class name (never the language's RTTI), persistence and change-notification hooks,
// and the one message entry `notify`.
//
// Reference counts change atomically, so references may be taken and released on any thread;
// everything else about an object follows the thread rule of its own class.

class CmObject;
class CmClassInfo;
class FObjectArchiveBase;   // binary object archive
class FAttributes;          // attribute archive
class FMessage;             // named message

// True when two class names are equal byte for byte, including the terminator.
bool cmClassNameEquals(const char* a, const char* b);

template <class T>
CmObject* cmCloneOf(const T* self)
{
    if constexpr (std::is_copy_constructible_v<T> && !std::is_abstract_v<T>)
        return new T(*self);
    else {
        (void)self;
        return nullptr;
    }
}

// Identity operations of a class that names itself. Put it first in the class body.
// The .cpp then says either CM_REGISTER_CLASS (a record, created by name), CM_REGISTER_ABSTRACT_CLASS
// (a record without creator) or CM_CLASS_WITHOUT_RECORD (answers its parent's record).
#define CM_DECLARE_CLASS(Name, Parent)                                                                   \
public:                                                                                                  \
    using ParentClass = Parent;                                                                          \
    static constexpr const char* kClassName = #Name;                                                     \
    static const CmClassInfo* ownClassInfo();                                                            \
    const CmClassInfo* getClassInfo() const override { return ownClassInfo(); }                          \
    bool isClass(const char* name) const override { return cmClassNameEquals(name, kClassName); }        \
    const char* getClassName() const override { return kClassName; }                                     \
    bool isA(const char* name) const override                                                            \
    {                                                                                                    \
        return cmClassNameEquals(name, kClassName) || Parent::isA(name);                                 \
    }                                                                                                    \
    CmObject* clone() const override { return cmCloneOf<Name>(this); }                                   \
                                                                                                         \
private:

class CmObject : public Orvantide::FUnknown {
public:
    CmObject() = default;
    // Copying an object's CmObject part copies nothing: the target keeps its own count.
    CmObject(const CmObject&) : m_refCount(1) {}
    CmObject& operator=(const CmObject&) { return *this; }
    virtual ~CmObject() = default;

    // The all-zero identifier: asks for the CmObject behind an interface pointer, without a reference.
    static const Orvantide::TUID cmObjectIid;

    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    uint32_t addRef() override { return static_cast<uint32_t>(addReference()); }
    uint32_t release() override { return static_cast<uint32_t>(releaseReference()); }

    static constexpr const char* kClassName = "CmObject";
    static const CmClassInfo* ownClassInfo();
    virtual const CmClassInfo* getClassInfo() const { return ownClassInfo(); }
    virtual bool isClass(const char* name) const { return cmClassNameEquals(name, kClassName); }
    virtual const char* getClassName() const { return kClassName; }
    virtual bool isA(const char* name) const { return cmClassNameEquals(name, kClassName); }
    virtual CmObject* clone() const { return new CmObject; }
    // Runs the destructor; frees the memory when bit 0 is set.
    virtual void destroyAndDelete(int32_t flags);

    virtual bool isEqual(const CmObject* other) const { return other == this; }
    // 0 for the same object, 1 when the other lies at a lower address, otherwise -1.
    virtual int32_t compare(const CmObject* other) const;
    // The address divided by 16, modulo n.
    virtual int32_t hashCode(int32_t n) const;

    virtual int32_t addReference();
    // Destroys the object when the count was 1 and answers 0.
    virtual int32_t releaseReference();
    int32_t getRefCount() const;

    virtual void addDependent(CmObject* dependent);
    virtual void removeDependent(CmObject* dependent);
    virtual void changed(int32_t message);
    virtual void deferChanged(int32_t message);
    virtual void onChanged() {}
    virtual void update(CmObject* sender, int32_t message) { (void)sender; (void)message; }

    virtual bool readObject(FObjectArchiveBase& archive) { (void)archive; return true; }
    virtual bool writeObject(FObjectArchiveBase& archive) { (void)archive; return true; }
    virtual bool storeAttributes(FAttributes& attributes) { (void)attributes; return false; }
    virtual bool restoreAttributes(FAttributes& attributes) { (void)attributes; return false; }

    // 1 handled, -1 handled and failed or refused, 0 not handled.
    virtual int32_t notify(FMessage& message) { (void)message; return 0; }

private:
    int32_t m_refCount = 1; // changed only through std::atomic_ref
};

// The object when it is not null and is-a the class name, otherwise null.
CmObject* castByClassName(const char* className, CmObject* object);

template <class T>
T* castTo(CmObject* object)
{
    return static_cast<T*>(castByClassName(T::kClassName, object));
}

// The holder's reference handed on as a T when the object is-a T; otherwise the reference is
// released and the answer is empty.
template <class T>
Orvantide::IPtr<T> castTo(Orvantide::IPtr<CmObject> object)
{
    if (!castTo<T>(object.get()))
        return {};
    return Orvantide::IPtr<T>::adopt(static_cast<T*>(object.take()));
}
