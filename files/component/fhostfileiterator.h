#pragma once

#include <cstdint>

#include "files/component/fhostpath.h"
#include "files/component/ihostfileiterator.h"
#include "files/system/fnfileiterator.h"
#include "foundation/object/cmobject.h"

// A folder listing for components: an FNFileIterator behind Orvantide::IHostFileIterator. Made
// without a folder (next answers null until init). Counts references through itself; asking for the
// all-zero identifier answers this object. One thread at a time.
class FHostFileIterator : public CmObject, public Orvantide::IHostFileIterator {
    CM_DECLARE_CLASS(FHostFileIterator, CmObject)
public:
    FHostFileIterator();
    FHostFileIterator(const FHostFileIterator&) = delete;
    FHostFileIterator& operator=(const FHostFileIterator&) = delete;
    ~FHostFileIterator() override;

    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    uint32_t addRef() override;
    uint32_t release() override;

    Orvantide::tresult init(Orvantide::FUnknown* folder, int32_t flags) override;
    Orvantide::IHostPath* next() override;
    Orvantide::tresult reset() override;

    Orvantide::IHostFileIterator* getInterface() { return this; }

private:
    Orvantide::IPtr<FNFileIterator> m_iterator;
    Orvantide::IPtr<FHostPath> m_entry; // the entry last answered by next
};
