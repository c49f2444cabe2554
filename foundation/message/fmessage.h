#pragma once

#include <cstdint>
#include <memory>

#include "foundation/message/imessageaccess.h"
#include "foundation/object/cmobject.h"
#include "foundation/object/fstring.h"

class FStringIDAttributeList;

// A named message with named, typed arguments, handed to CmObject::notify or posted through
// FMessenger. Argument names compare byte for byte; the message name compares under the program's
// default case rule. Components see it as IMessageAccess.
//
// No lock: a message is built by one thread and, once posted, belongs to the queue until it has
// been delivered on the thread that delivers.
class FMessage : public CmObject {
    CM_DECLARE_CLASS(FMessage, CmObject)

public:
    // Attribute flags for the setters: bit 0 leaves the argument out of archives, bit 1 out of
    // copies. They apply when the argument is made; setting it again keeps its flags.
    enum ArgFlags : int32_t {
        kArgNotStored = 1,
        kArgNoCopy = 2,
    };

    explicit FMessage(const char* name = nullptr);
    // Copies the name and every argument that is not copy-excluded, each value cloned.
    FMessage(const FMessage& other);
    FMessage& operator=(const FMessage& other);
    ~FMessage() override;

    // Answers the message interface for IMessageAccess::iid.
    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    // The interface part, without a reference of its own.
    IMessageAccess* getAccess() { return &m_access; }
    // The message behind an interface pointer, or null when it is not an FMessage; no reference.
    static FMessage* fromUnknown(Orvantide::FUnknown* unknown);

    const FString& getName() const { return m_name; }
    void setName(const char* name) { m_name = name; }
    // Under the program's default case rule; a null text is the empty one.
    bool hasName(const char* name) const;

    // Each setter replaces a value of that name (its kind too) or appends one.
    void setInt64Arg(const char* name, int64_t value, int32_t flags = 0);
    void setFloatArg(const char* name, double value, int32_t flags = 0);
    // An owned copy of the text.
    void setStringArg(const char* name, const char* text, int32_t flags = 0);
    // A plain pointer, no reference: the caller keeps the object alive. Null removes.
    void setObjectArg(const char* name, CmObject* object, int32_t flags = 0);
    // The message keeps the holder's reference. Null removes.
    void setOwnedObjectArg(const char* name, Orvantide::IPtr<CmObject> object, int32_t flags = 0);
    // Never archived.
    void setPointerArg(const char* name, void* pointer, int32_t flags = 0);

    // An integer, or a text argument read as a decimal number; 0 otherwise.
    int64_t getInt64Arg(const char* name) const;
    // A double, or a text argument read as a number; 0 otherwise.
    double getFloatArg(const char* name) const;
    // The text of a text argument or of a CmString object argument; null otherwise.
    const char* getStringArg(const char* name) const;
    // The object, or the CmObject behind an interface argument; borrowed.
    CmObject* getObjectArg(const char* name) const;
    void* getPointerArg(const char* name) const;
    bool hasArg(const char* name) const;
    // False when absent.
    bool removeArg(const char* name);
    int32_t getArgCount() const;

    // The name in the stored form of a string, then the stored arguments. Reading keeps the old
    // arguments when none were stored, and replaces them otherwise.
    bool writeObject(FObjectArchiveBase& archive) override;
    bool readObject(FObjectArchiveBase& archive) override;

private:
    // The message as components see it; lives and dies with the message.
    class Access : public IMessageAccess {
    public:
        explicit Access(FMessage& owner) : m_owner(owner) {}
        Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
        uint32_t addRef() override;
        uint32_t release() override;
        Orvantide::tresult hasName(const char* name) override;
        const char* getName() override;
        Orvantide::tresult setName(const char* name) override;
        Orvantide::tresult setInt(const char* name, int64_t value) override;
        Orvantide::tresult getInt(const char* name, int64_t* value) override;
        Orvantide::tresult setFloat(const char* name, double value) override;
        Orvantide::tresult getFloat(const char* name, double* value) override;
        Orvantide::tresult setString(const char* name, const char* text) override;
        const char* getString(const char* name) override;
        Orvantide::tresult setObject(const char* name, Orvantide::FUnknown* object) override;
        Orvantide::FUnknown* getObject(const char* name) override;

    private:
        FMessage& m_owner;
    };

    FStringIDAttributeList& arguments();
    void copyArgumentsFrom(const FMessage& other);

    FString m_name;
    std::unique_ptr<FStringIDAttributeList> m_arguments; // null until the first argument
    Access m_access{*this};
};
