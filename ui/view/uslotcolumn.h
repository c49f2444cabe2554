#pragma once

#include <cstdint>

#include "ui/view/urowcolumn.h"

// What a slot column shows: numbered slots under a key (the insert slots of a channel, say). Not
// owned by the column; it must outlive it. UI thread.
class ISlotViewProvider {
public:
    virtual ~ISlotViewProvider() = default;
    virtual int32_t countSlots(int32_t key) = 0;
    virtual bool isSlotEmpty(int32_t index, int32_t key) = 0;
    // A new view (the caller's reference), or null.
    virtual UView* createSlotView(int32_t index, int32_t key) = 0;
};

// A column showing the slots of a provider up to the last used one plus one empty slot (slot 0
// alone when all are empty); view i always stands for slot i. It follows "Update Slot" with the
// integer "Index". Answers the class name "URowColumn". UI thread.
class USlotColumn : public URowColumn {
public:
    USlotColumn(const URect& frame, int32_t key, ISlotViewProvider* provider);
    USlotColumn(const USlotColumn& other) = default;
    CmObject* clone() const override { return cmCloneOf<USlotColumn>(this); }

    // False for an index outside the provider's slots.
    bool updateSlot(int32_t index);
    int32_t getSlotKey() const { return m_slotKey; }
    // "Update Slot" runs updateSlot and answers 1; other messages 0.
    int32_t notify(FMessage& message) override;

private:
    // Never null: a slot whose view could not be made gets an empty placeholder, so that the view
    // of slot i stays at index i.
    UView* makeSlotView(int32_t index);
    void fitParent();

    int32_t m_slotKey = 0;
    ISlotViewProvider* m_provider = nullptr;
};
