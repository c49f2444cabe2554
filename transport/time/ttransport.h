#pragma once

#include <cstdint>

#include "foundation/object/cmobject.h"
#include "foundation/object/cmtlinkedlist.h"
#include "foundation/thread/flock.h"
#include "transport/time/itransport.h"

// Fans the transport notifications out to its listeners, in the order they registered (a listener
// registered twice hears everything twice). The listeners are not owned; each removes itself
// before it goes away.
//
// Threads: any thread adds and removes listeners; a fan-out holds the listener lock for its whole
// walk, so registration waits until a notification is over. The engine's lock, where there is one,
// is always taken before the listener lock.
class TTransport : public CmObject, public ITransport {
    CM_DECLARE_CLASS(TTransport, CmObject)

public:
    TTransport() = default;
    // Its own lock, the same mode and the same listeners.
    TTransport(const TTransport& other);
    ~TTransport() override;

    // Fan-outs: every listener is called with the same arguments; answers are not looked at.
    bool transportStarted() override;
    bool transportStopped() override;
    bool positionSet(const TTime& position) override;
    bool locatePrepare(const TTime& position) override;
    bool locateFinished() override;
    bool cycleRangeChanged(const TTime& left, const TTime& right) override;
    bool positionJumped() override;
    // The largest listener answer, never below 0. Holds the listener lock for the walk, so a
    // listener must not take a lock here that is held around a fan-out; the engine asks it with
    // its own lock taken first.
    double getPrerollTime() override;
    // Stores the mode before any listener hears it.
    void setTransportMode(Mode mode) override;

    // Here a time of 0 s; the engine answers its position.
    virtual TTime getPosition() const;
    // Appends; false for null.
    virtual bool addListener(ITransport* listener);
    // Removes the first occurrence; answers true.
    virtual bool removeListener(ITransport* listener);

    int32_t countListeners() const;
    // Taken by whoever must be sure that no notification is under way (changing the transformer).
    FLock& getListenerLock() { return m_listenerLock; }

protected:
    // Under the listener lock, taken here; the largest listener pre-roll, 0 at least.
    double largestListenerPreroll();

private:
    template <class Call> void fanOut(Call call);

    mutable FLock m_listenerLock;
    CmTLinkedList<ITransport*> m_listeners;
};
