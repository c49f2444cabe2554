#pragma once

#include <atomic>
#include <cstdint>

#include "foundation/object/cmobject.h"
#include "foundation/thread/frwlock.h"
#include "transport/time/ieternaltransformer.h"
#include "transport/time/ttime.h"

class ITransformerEngine;

// The program-wide mapping from the transport's eternal time to project time: holds the eternal
// transformer in force (the cycle transformer by default, a play-order engine while one plays) and
// answers the engine, the players and the generators. Without a transformer, project time is eternal
// time minus a fixed offset.
//
// Any thread. Mappings and slice requests share a reader/writer lock for reading and run side by
// side; reset and a change of transformer take it for writing. setTransformer takes the engine's
// listener lock before the write lock. A transformer called under the lock must not change the
// transformer from within the call.
class TEternalToProjectTransformer : public CmObject {
    CM_DECLARE_CLASS(TEternalToProjectTransformer, CmObject)
public:
    TEternalToProjectTransformer() = default;
    ~TEternalToProjectTransformer() override;
    TEternalToProjectTransformer(const TEternalToProjectTransformer&) = delete;
    TEternalToProjectTransformer& operator=(const TEternalToProjectTransformer&) = delete;

    // The program-wide instance, made on first use and kept until exit.
    static TEternalToProjectTransformer& instance();

    // The engine whose time and locators the transformers read; null detaches it. Not referenced:
    // the engine clears it before it goes.
    void setEngine(ITransformerEngine* engine) { m_engine.store(engine); }
    ITransformerEngine* getEngine() const { return m_engine.load(); }

    double eternalToProject(double eternalTime, const TTimeDomain& domain);
    void reset(bool force);
    // -1 without a transformer.
    int32_t getChangeCount();
    // False when the count equals last; otherwise last takes the count and the answer is true.
    bool hasChanged(int32_t& last);
    // False, and no slices, for an interval that is empty or shorter than the tolerance (1 sample,
    // otherwise 5 microseconds), reversed, or not finite.
    bool computeSlices(double eternalStart, double eternalEnd, const TTimeDomain& domain,
                       TProjectSliceArray& slices);

    // Referenced; null releases the default.
    void setDefaultTransformer(IEternalTransformer* transformer);
    // Null returns to the default transformer. The new one is reset (force) and the offset follows
    // the engine; a transformer given (not null) is announced with changed(1).
    void setTransformer(IEternalTransformer* transformer);
    // The transformer in force; null when none.
    Orvantide::IPtr<IEternalTransformer> getTransformer();
    Orvantide::IPtr<IEternalTransformer> getDefaultTransformer();
    // True while the transformer in force is the cycle transformer and repeats or skips; answered
    // under the lock, so never while a reset is half done.
    bool isCycleActive();
    // Eternal minus project time in seconds while there is no transformer.
    double getOffset();

    // Play-order operations, forwarded to the transformer in force.
    void syncToPosition(const TTime& position);
    void entryFinished();
    double getStartTime(const TTimeDomain& domain); // 0.0 without a transformer
    double getEndTime(const TTimeDomain& domain);   // -1.0 without a transformer
    void adjustPosition(TTime& position);
    void toPlayOrderTime(TTime& position);
    bool stepToNextEntry();

private:
    // Offset from the engine's state; 0 without an engine. Under the write lock.
    void takeOffsetFromEngine();

    FRwLock m_lock; // "EtTransformerLock"
    IEternalTransformer* m_current = nullptr; // counted
    IEternalTransformer* m_default = nullptr; // counted
    TTime m_offset;
    std::atomic<ITransformerEngine*> m_engine{nullptr};
};
