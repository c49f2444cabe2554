#include "ui/view/uslotcolumn.h"

#include "foundation/message/fmessage.h"

USlotColumn::USlotColumn(const URect& frame, int32_t key, ISlotViewProvider* provider)
    : URowColumn(frame, 2), m_slotKey(key), m_provider(provider)
{
    if (!m_provider)
        return;
    const int32_t n = m_provider->countSlots(key);
    bool started = false;
    for (int32_t i = n - 1; i >= 0; --i) {
        const bool empty = m_provider->isSlotEmpty(i, key);
        if (!started) {
            if (empty && i > 0)
                continue;
            started = true;
            (void)addView(makeSlotView(i));
            if (!empty && i + 1 < n)
                (void)addView(makeSlotView(i + 1));
            continue;
        }
        (void)insertViewAt(makeSlotView(i), 0);
    }
}

UView* USlotColumn::makeSlotView(int32_t index)
{
    if (UView* view = m_provider->createSlotView(index, m_slotKey))
        return view;
    return new UView(URect(), nullptr);
}

bool USlotColumn::updateSlot(int32_t index)
{
    if (!m_provider)
        return false;
    const int32_t n = m_provider->countSlots(m_slotKey);
    if (index < 0 || index >= n)
        return false;
    const int32_t last = countSubviews() - 1;
    if (m_provider->isSlotEmpty(index, m_slotKey)) {
        // Keep exactly one empty slot after the last used one.
        while (countSubviews() >= 2 && m_provider->isSlotEmpty(countSubviews() - 1, m_slotKey) &&
               m_provider->isSlotEmpty(countSubviews() - 2, m_slotKey)) {
            UView* view = subviews().back();
            if (!removeView(view))
                break;
            view->releaseReference();
        }
    } else if (index >= last) {
        for (int32_t i = countSubviews(); i <= index; ++i)
            (void)addView(makeSlotView(i));
        if (index + 1 < n && countSubviews() == index + 1)
            (void)addView(makeSlotView(index + 1));
    }
    fitParent();
    return true;
}

void USlotColumn::fitParent()
{
    UView* parent = getParent();
    if (!parent)
        return;
    URect r = parent->getFrame();
    r.right = r.left + getFrame().getWidth();
    r.bottom = r.top + getFrame().getHeight();
    if (!r.differs(parent->getFrame()))
        return;
    if (UView* grand = parent->getParent())
        (void)grand->setSubviewFrame(parent, r, true);
    else
        (void)parent->setFrame(r, true);
}

int32_t USlotColumn::notify(FMessage& message)
{
    if (!message.hasName("Update Slot"))
        return 0;
    (void)updateSlot(static_cast<int32_t>(message.getInt64Arg("Index")));
    return 1;
}
