#pragma once

#include <cstdint>
#include <memory>

#include "foundation/object/cmiterator.h"
#include "foundation/object/cmobject.h"
#include "foundation/object/funknown.h"

class CmLinkedList;

// Abstract base of the object containers (never made from a file itself; its persistent subclasses
// are): one interface for counting, adding, removing, searching by
// identity and by equality, and iterating.
//
// The ownership mode decides what happens to the references of the elements:
//   0 plain:   nothing is added or released; the owner of the objects keeps them alive.
//   1 owned:   the container takes over the reference the caller made and releases it on removal;
//              copying clones each element.
//   2 counted: the container adds a reference on insertion and releases it on removal;
//              copying shares the elements.
// Inserting null always fails and changes nothing; a failed insertion leaves the reference with the
// caller. removeAll runs on destruction. No locks: owners sharing a container guard it themselves.
class CmContainer : public CmObject {
    CM_DECLARE_CLASS(CmContainer, CmObject)
public:
    enum Ownership : uint16_t { kPlain = 0, kOwned = 1, kCounted = 2 };

    // Called for each element with the caller's value; answering false stops a walk.
    using ElementFunction = bool (*)(CmObject* element, void* userValue);

    CmContainer() = default;
    ~CmContainer() override = default;

    uint16_t ownership() const { return m_ownership; }
    // False for a mode other than 0, 1 or 2. Changing the mode of a non-empty container is the
    // caller's business: the references the elements hold must already fit the new mode.
    bool setOwnership(uint16_t mode);

    virtual int32_t capacity() const { return m_size; }
    virtual int32_t count() const { return m_size; }
    virtual bool isEmpty() const { return m_size == 0; }

    virtual bool add(CmObject* object) = 0;
    // Removes the iterator's current element; the iterator then stands on the element after it.
    // False when the iterator walks another container or is done.
    virtual bool removeAtIterator(CmIterator& iterator) = 0;
    // Removes that very object.
    virtual bool remove(CmObject* object) = 0;
    virtual bool removeAt(int32_t index) = 0;
    // Empties the container, releasing per mode.
    virtual void removeAll() = 0;

    // Null outside 0..count - 1.
    virtual CmObject* at(int32_t index) const;
    // Equality here asks the given object (object->isEqual(element)); lists and arrays ask each
    // element instead. Null finds nothing.
    virtual CmObject* findEqual(const CmObject* object) const;
    virtual bool containsEqual(const CmObject* object) const;
    // By identity.
    virtual bool contains(const CmObject* object) const;
    virtual int32_t countEqual(const CmObject* object) const;
    // The position of the first equal element, -1 when none.
    virtual int32_t indexOf(const CmObject* object) const;
    // A new iterator at the first element.
    [[nodiscard]] virtual std::unique_ptr<CmIterator> newIterator() const = 0;

    // Takes the other's mode, then adds its elements in order (clones of them in mode 1). Refused
    // (false, nothing changed) when this container holds elements under another mode, since they
    // would then be released wrongly. Also false when an element could not be added.
    virtual bool copyFrom(const CmContainer& other);

    // Binary form: 16-bit mode, 32-bit count, then each element through the archive's object writer.
    // Reading refuses an unknown mode, a count the input cannot hold, and a non-empty container of
    // another mode. A container read in mode 0 comes back in mode 2, since nothing but the container
    // holds what the file made, and is written again as it was read, in mode 0.
    bool writeObject(FObjectArchiveBase& archive) override;
    bool readObject(FObjectArchiveBase& archive) override;
    // Named values: "ownership" (when not 0) and the elements queued as plain objects under "obj".
    // Restoring mode 0 gives mode 2, as reading does.
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    [[nodiscard]] bool writeOwnership(FObjectArchiveBase& archive) const;
    [[nodiscard]] bool readOwnership(FObjectArchiveBase& archive);

    // Adds every element of the other (clones in mode 1); false when one could not be added.
    bool addAll(const CmContainer& other);
    // Adds every element of the other as it is, whatever the mode.
    bool addAllPlain(const CmContainer& other);
    // Removes every element of the other from this one.
    bool removeAllOf(const CmContainer& other);
    // Calls the function for each element in order while it answers true.
    void forEach(ElementFunction function, void* userValue) const;
    // The first (last) element for which the predicate answers true, or null.
    CmObject* findFirst(ElementFunction predicate, void* userValue) const;
    CmObject* findLast(ElementFunction predicate, void* userValue) const;
    // New plain (mode 0) lists of the elements equal to the object (element->isEqual(object)),
    // of those the predicate accepts.
    [[nodiscard]] Orvantide::IPtr<CmLinkedList> selectEqual(const CmObject* object) const;
    [[nodiscard]] Orvantide::IPtr<CmLinkedList> select(ElementFunction predicate, void* userValue) const;

protected:
    // Derived copy constructors start empty in mode 0 and then call copyFrom.
    CmContainer(const CmContainer& other) : CmObject(other) {}
    CmContainer& operator=(const CmContainer&) = delete;

    // Reference handling of an element entering and leaving the container, per mode.
    void retainElement(CmObject* object) const;
    void releaseElement(CmObject* object) const;
    // Clone (mode 1) or the object itself, as copying into this container wants it. The clone
    // carries its one reference, which add then takes over.
    CmObject* copyForAdd(CmObject* object, bool cloneWhenOwned) const;

    // The mode the stored forms record.
    uint16_t storedOwnership() const;

    int32_t m_size = 0;       // element count for lists, slot count for arrays
    uint16_t m_ownership = kPlain;
    bool m_storedPlain = false; // read in mode 0, held in mode 2
};
