#include "transport/time/teternaltoprojecttransformer.h"

#include <cmath>

#include "foundation/object/cmclassinfo.h"
#include "transport/time/itransformerengine.h"
#include "transport/time/tcycletransformer.h"

CM_REGISTER_CLASS(TEternalToProjectTransformer, 0)

namespace {

class ReadLock {
public:
    explicit ReadLock(FRwLock& lock) : m_lock(lock) { m_lock.lockRead(); }
    ~ReadLock() { m_lock.unlockRead(); }
    ReadLock(const ReadLock&) = delete;
    ReadLock& operator=(const ReadLock&) = delete;

private:
    FRwLock& m_lock;
};

class WriteLock {
public:
    explicit WriteLock(FRwLock& lock) : m_lock(lock) { m_lock.lockWrite(); }
    ~WriteLock() { m_lock.unlockWrite(); }
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;

private:
    FRwLock& m_lock;
};

} // namespace

TEternalToProjectTransformer::~TEternalToProjectTransformer()
{
    if (m_current)
        m_current->release();
    if (m_default)
        m_default->release();
}

TEternalToProjectTransformer& TEternalToProjectTransformer::instance()
{
    static TEternalToProjectTransformer s_instance;
    return s_instance;
}

double TEternalToProjectTransformer::eternalToProject(double eternalTime, const TTimeDomain& domain)
{
    ReadLock lock(m_lock);
    if (m_current)
        return m_current->eternalToProject(eternalTime, domain);
    return eternalTime - m_offset.getValueIn(domain);
}

void TEternalToProjectTransformer::reset(bool force)
{
    WriteLock lock(m_lock);
    if (m_current)
        m_current->reset(force);
    else
        takeOffsetFromEngine();
}

int32_t TEternalToProjectTransformer::getChangeCount()
{
    ReadLock lock(m_lock);
    return m_current ? m_current->getChangeCount() : -1;
}

bool TEternalToProjectTransformer::hasChanged(int32_t& last)
{
    const int32_t count = getChangeCount();
    if (count == last)
        return false;
    last = count;
    return true;
}

bool TEternalToProjectTransformer::computeSlices(double eternalStart, double eternalEnd, const TTimeDomain& domain,
                                                 TProjectSliceArray& slices)
{
    if (!std::isfinite(eternalStart) || !std::isfinite(eternalEnd))
        return false;
    const double tolerance =
        domain.getFormat() == TTimeDomain::kSamples ? 1.0 : gSecondsDomain.convert(domain, 5e-6);
    if (std::fabs(eternalEnd - eternalStart) <= tolerance || !(eternalStart < eternalEnd))
        return false;
    ReadLock lock(m_lock);
    if (m_current)
        return m_current->computeSlices(eternalStart, eternalEnd, domain, slices);
    const double offset = m_offset.getValueIn(domain);
    TProjectSlice slice;
    slice.projectStart = eternalStart - offset;
    slice.projectEnd = eternalEnd - offset;
    slice.offset = offset;
    return slices.add(slice);
}

void TEternalToProjectTransformer::setDefaultTransformer(IEternalTransformer* transformer)
{
    if (transformer)
        transformer->addRef();
    IEternalTransformer* old = nullptr;
    {
        WriteLock lock(m_lock);
        old = m_default;
        m_default = transformer;
    }
    if (old)
        old->release();
}

void TEternalToProjectTransformer::setTransformer(IEternalTransformer* transformer)
{
    ITransformerEngine* engine = getEngine();
    if (engine)
        engine->lockListeners();
    IEternalTransformer* old = nullptr;
    {
        WriteLock lock(m_lock);
        old = m_current;
        m_current = transformer ? transformer : m_default;
        if (m_current) {
            m_current->addRef();
            m_current->reset(true);
        }
        takeOffsetFromEngine();
    }
    if (engine)
        engine->unlockListeners();
    // Released outside the locks: a play-order engine may do more than free memory when it goes.
    if (old)
        old->release();
    if (transformer)
        changed(1);
}

Orvantide::IPtr<IEternalTransformer> TEternalToProjectTransformer::getTransformer()
{
    ReadLock lock(m_lock);
    return Orvantide::IPtr<IEternalTransformer>::share(m_current);
}

Orvantide::IPtr<IEternalTransformer> TEternalToProjectTransformer::getDefaultTransformer()
{
    ReadLock lock(m_lock);
    return Orvantide::IPtr<IEternalTransformer>::share(m_default);
}

bool TEternalToProjectTransformer::isCycleActive()
{
    ReadLock lock(m_lock);
    void* object = nullptr;
    if (!m_current || m_current->queryInterface(CmObject::cmObjectIid, &object) != Orvantide::kResultOk)
        return false;
    auto* cycle = castTo<TCycleTransformer>(static_cast<CmObject*>(object));
    return cycle && cycle->getMode() != TCycleTransformer::Mode::kOff;
}

double TEternalToProjectTransformer::getOffset()
{
    ReadLock lock(m_lock);
    return m_offset.getValue();
}

void TEternalToProjectTransformer::takeOffsetFromEngine()
{
    ITransformerEngine* engine = getEngine();
    if (!engine) {
        m_offset.setValue(0.0);
        return;
    }
    ITransformerEngine::State state;
    engine->getTransformerState(state);
    m_offset.setValue(state.eternalTime - state.position);
}

// The play-order operations hold the lock for reading so that the transformer in force cannot go
// while it is called; a transformer must not change the transformer from within them.
void TEternalToProjectTransformer::syncToPosition(const TTime& position)
{
    ReadLock lock(m_lock);
    if (m_current)
        m_current->syncToPosition(position);
}

void TEternalToProjectTransformer::entryFinished()
{
    ReadLock lock(m_lock);
    if (m_current)
        m_current->entryFinished();
}

double TEternalToProjectTransformer::getStartTime(const TTimeDomain& domain)
{
    ReadLock lock(m_lock);
    return m_current ? m_current->getStartTime(domain) : 0.0;
}

double TEternalToProjectTransformer::getEndTime(const TTimeDomain& domain)
{
    ReadLock lock(m_lock);
    return m_current ? m_current->getEndTime(domain) : -1.0;
}

void TEternalToProjectTransformer::adjustPosition(TTime& position)
{
    ReadLock lock(m_lock);
    if (m_current)
        m_current->adjustPosition(position);
}

void TEternalToProjectTransformer::toPlayOrderTime(TTime& position)
{
    ReadLock lock(m_lock);
    if (m_current)
        m_current->toPlayOrderTime(position);
}

bool TEternalToProjectTransformer::stepToNextEntry()
{
    ReadLock lock(m_lock);
    return m_current ? m_current->stepToNextEntry() : false;
}
