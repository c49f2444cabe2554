#include "project/mtransposeplayer.h"

#include <cmath>

#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cminterfaces.h"
#include "foundation/object/fhostclasses.h"
#include "foundation/startup/finitializer.h"
#include "project/maccessor.h"
#include "project/mroot.h"
#include "project/mtransposetrack.h"
#include "transport/time/ttimedomain.h"

CM_REGISTER_CLASS(MTransposePlayer, 0)

static_assert(MTransposePlayer::kRootKeyKey == mFourCC('R', 'K', 'e', 'y'));

namespace transposeplayer_detail {

// Starts within this distance of the asked start count as lying on it.
constexpr double kSameStart = 0.001;

Orvantide::FUnknown* createTransposeContext()
{
    return static_cast<ITransposeContext*>(&MTransposePlayer::instance());
}

void registerTransposeContext()
{
    (void)registerHostClass(FUID(ITransposeContext::iid), &createTransposeContext);
}

bool connectTransposePlayer()
{
    if (MProject* projects = MProject::instance())
        projects->addNotification(&MTransposePlayer::instance());
    return true;
}

[[maybe_unused]] const int32_t s_transposeContextToken = registerStartupFunction(0, &registerTransposeContext);
const FInitializer s_transposePlayerStart(&connectTransposePlayer, "MTransposePlayer");

} // namespace transposeplayer_detail

MTransposePlayer& MTransposePlayer::instance()
{
    static MTransposePlayer player;
    return player;
}

Orvantide::tresult MTransposePlayer::queryInterface(const Orvantide::TUID iid, void** obj)
{
    if (Orvantide::offerInterface(iid, obj, static_cast<CmObject*>(this),
                                  {{ITransposeContext::iid, static_cast<ITransposeContext*>(this)}}))
        return Orvantide::kResultOk;
    return CmObject::queryInterface(iid, obj);
}

MRoot* MTransposePlayer::getTransposeRoot() const
{
    if (m_track)
        return m_track->getProjectRoot();
    MProject* projects = MProject::instance();
    return projects ? projects->getActiveRoot() : nullptr;
}

bool MTransposePlayer::setRootKey(int16_t key)
{
    MRoot* root = getTransposeRoot();
    if (!root)
        return false;
    if (key == -1)
        (void)root->attributes().remove(kRootKeyKey);
    else
        (void)root->attributes().setInt64(kRootKeyKey, key);
    deferChanged(1);
    invalidateTransposedTracks();
    return true;
}

int16_t MTransposePlayer::getRootKey()
{
    MRoot* root = getTransposeRoot();
    const FIntIDAttributeList* list = root ? root->getAttributes() : nullptr;
    int64_t key = 0;
    if (!list || !list->getInt64(kRootKeyKey, key))
        return -1;
    return static_cast<int16_t>(key);
}

int16_t MTransposePlayer::getRootKeyTransposition(int16_t rootKey)
{
    if (rootKey == -1)
        return 0;
    const int16_t projectKey = getRootKey();
    if (projectKey == -1)
        return 0;
    return foldTransposition(static_cast<int16_t>(projectKey - rootKey));
}

bool MTransposePlayer::getTranspositions(const TTimeDomain& domain, double from, double to, int16_t own,
                                         int16_t rootKey, CmTArray<TransposePoint>& points)
{
    const int16_t shift = getRootKeyTransposition(rootKey);
    if (shift == 0 && !m_track && own == 0)
        return false;
    const bool bound = m_track && m_track->isBound();
    auto pointValue = [&](int16_t transposition) {
        const auto sum = static_cast<int16_t>(transposition + shift);
        return static_cast<int16_t>(own + (bound ? foldTransposition(sum) : sum));
    };
    int16_t current = 0;
    bool emitted = false;
    MDataNode* node = m_track ? m_track->getNode() : nullptr;
    if (node && !m_track->projectObject()->isMuted()) {
        const TTimeDomain& nodeDomain = node->getDomain();
        const double nodeFrom = domain.convert(nodeDomain, from);
        const double nodeTo = domain.convert(nodeDomain, to);
        Orvantide::IPtr<MAccessor> accessor = node->newAccessor(MLockMode::kRead);
        for (MEvent* item = accessor->next(); item; item = accessor->next()) {
            auto* event = castTo<MTransposeEvent>(item);
            if (!event)
                continue;
            const double start = event->getStart();
            // A start a hair past from is the value in force at from, not a change of its own.
            if (start < nodeFrom || std::fabs(start - nodeFrom) < transposeplayer_detail::kSameStart) {
                current = event->getTransposition();
            } else if (start < nodeTo) {
                if (!emitted) {
                    (void)points.add({pointValue(current), from});
                    emitted = true;
                }
                (void)points.add({pointValue(event->getTransposition()), nodeDomain.convert(domain, start)});
            } else if (start > nodeTo) {
                break;
            }
        }
        if (emitted)
            return true;
    }
    (void)points.add({pointValue(current), from});
    return true;
}

bool MTransposePlayer::hasTransposition(bool withRootKey)
{
    if (withRootKey && getRootKey() != -1)
        return true;
    MDataNode* node = m_track ? m_track->getNode() : nullptr;
    return node && node->getCount() > 0;
}

void MTransposePlayer::projectActivated(MRoot* root)
{
    (void)root;
    deferChanged(1);
}

void MTransposePlayer::projectDeactivated(MRoot* root)
{
    (void)root;
    deferChanged(1);
}

void MTransposePlayer::invalidateTransposedTracks()
{
    MRoot* root = getTransposeRoot();
    if (!root)
        return;
    MTransposedTrackInvalidator invalidator;
    (void)root->walkTree(invalidator, false, false);
}

int32_t MTransposedTrackInvalidator::visit(MEvent* event, MContext& context)
{
    (void)context;
    if (!event->isTrack())
        return kSkip;
    Orvantide::IProjectObject2* object = event->projectObject();
    if (object->isType("midi") || object->isType("instrument") || object->isType("audio"))
        static_cast<MTrackEvent*>(event)->updateTrack();
    return kDescend;
}
