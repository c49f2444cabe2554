// The clip's loop range, sync point and hitpoints: its own child markers and what its first file
// keeps of them.
#include <algorithm>
#include <cmath>

#include "project/audio/imediadatabase.h"
#include "project/audio/mhitpointevent.h"
#include "project/audio/pgriddefinition.h"
#include "project/audio/prhythminfo.h"
#include "project/audiofiles/audiofile.h"
#include "project/audiofiles/maudioclipaccessor.h"
#include "project/audiofiles/paudioclip.h"
#include "project/audiofiles/pattributes.h"
#include "project/meventclassfilter.h"
#include "project/mmarkerevent.h"

namespace {

constexpr const char* kClipLoopLeftKey = "LoopLeft";
constexpr const char* kClipLoopRightKey = "LoopRight";
constexpr const char* kFileSyncPointKey = "AudioSyncpoint";
constexpr const char* kFileHitpointListKey = "AudioHitpointList";

double markerValue(OvMedia::PAttributes& marker, const char* name)
{
    double value = 0.0;
    return marker.findFloat(name, value) && std::isfinite(value) ? value : 0.0;
}

} // namespace

MMarkerEvent* PAudioClip::findMarker(MAccessor& accessor, int32_t type)
{
    for (accessor.first(); !accessor.isDone();) {
        auto* marker = castTo<MMarkerEvent>(accessor.next());
        if (marker && marker->getMarkerType() == type)
            return marker;
    }
    return nullptr;
}

bool PAudioClip::getLoopRange(int64_t& start, int64_t& end)
{
    const int64_t length = getLength();
    AudioFile* file = getFirstFile();
    if (file && file->canHoldLoops()) {
        if (!file->getLoop(0, start, end) || (start == 0 && end == 0)) {
            start = 0;
            end = length;
        }
        return true;
    }
    if (!attributeList().getInt64(kClipLoopLeftKey, start))
        start = 0;
    if (!attributeList().getInt64(kClipLoopRightKey, end))
        end = length;
    return true;
}

int64_t PAudioClip::getLoopLength()
{
    const int64_t length = getLength();
    int64_t start = 0;
    int64_t end = 0;
    (void)getLoopRange(start, end);
    start = std::max<int64_t>(start, 0);
    end = std::min(end, length);
    if (end - start > 0)
        return end - start;
    return length - start > 0 ? length - start : length;
}

bool PAudioClip::setLoopRange(int64_t start, int64_t end)
{
    // A loop that ends before it starts would reach the file's header as nonsense.
    if (start < 0 || end < start)
        return false;
    AudioFile* file = getFirstFile();
    if (file && file->canHoldLoops()) {
        if (!file->setLoop(0, start, end) && !file->addLoop(start, end))
            return false;
        // A header that cannot be written now stays dirty and is written with the next flush.
        (void)file->flushHeader(false);
    } else {
        attributeList().setInt64(kClipLoopLeftKey, start);
        attributeList().setInt64(kClipLoopRightKey, end);
    }
    if (PRhythmInfo* rhythm = getRhythmInfo(false))
        rhythm->update(getProjectRate(), getLoopLength());
    addFlags(kChangeLoop);
    deferChanged(1);
    return true;
}

double PAudioClip::getSyncPoint()
{
    MAudioClipAccessor accessor(this, MLockMode::kRead, nullptr);
    MMarkerEvent* marker = findMarker(accessor, kSyncPointMarker);
    return marker ? marker->getStart() : 0.0;
}

void PAudioClip::setSyncPoint(int64_t frames)
{
    MAudioClipAccessor accessor(this, MLockMode::kWrite, nullptr);
    const auto position = static_cast<double>(frames);
    if (MMarkerEvent* marker = findMarker(accessor, kSyncPointMarker)) {
        if (marker->getStart() != position && marker->isEditable())
            marker->setStart(position);
        return;
    }
    auto marker = Orvantide::IPtr<MMarkerEvent>::adopt(new MMarkerEvent(position, 0));
    marker->setMarkerType(kSyncPointMarker);
    if (accessor.insert(marker.get()))
        (void)marker.take();
    extendRange(0.0, position, false);
}

bool PAudioClip::writeSyncPointToFile(bool commit)
{
    AudioFile* file = getFirstFile();
    if (!file || !file->canWrite())
        return false;
    const double sync = getSyncPoint();
    if (sync <= 0.0)
        (void)file->getAttributes().removeAttribute(kFileSyncPointKey);
    else
        (void)file->setIntAttribute(kFileSyncPointKey, static_cast<int64_t>(sync), 0);
    if (commit)
        if (IMediaDatabaseServices* database = IMediaDatabaseServices::installed())
            database->commitAttributes(file);
    return true;
}

bool PAudioClip::hasHitpoints(bool validOnly)
{
    MValidHitPointFilter valid(getHitpointThreshold());
    MEventClassFilter hitpoints(MHitPointEvent::kClassName);
    MAudioClipAccessor accessor(this, MLockMode::kRead,
                                validOnly ? static_cast<MEventFilter*>(&valid) : &hitpoints);
    return accessor.current() != nullptr;
}

void PAudioClip::removeAllChildren()
{
    MAudioClipAccessor accessor(this, MLockMode::kWrite, nullptr);
    accessor.first();
    while (MEvent* child = accessor.current()) {
        if (!accessor.removeCurrent())
            break;
        // The list hands its reference back; nothing else keeps a dropped child.
        (void)Orvantide::IPtr<MEvent>::adopt(child);
    }
}

void PAudioClip::readFileHitpoints(AudioFile& file)
{
    auto* list = castTo<OvMedia::PAttributeList>(file.findObjectAttribute(kFileHitpointListKey));
    if (!list || list->count() == 0)
        return;
    MAudioClipAccessor accessor(this, MLockMode::kNone, nullptr);
    for (int32_t i = 0; i < list->count(); ++i) {
        OvMedia::PAttributes* entry = list->at(i);
        if (!entry)
            continue;
        const double start = markerValue(*entry, "AudioMarkerStart");
        const double end = markerValue(*entry, "AudioMarkerEnd");
        auto hitpoint = Orvantide::IPtr<MHitPointEvent>::adopt(new MHitPointEvent(
            static_cast<int64_t>(start), static_cast<float>(markerValue(*entry, "AudioMarkerWeight")), 0));
        hitpoint->setLength(end);
        if (accessor.insert(hitpoint.get()))
            (void)hitpoint.take();
    }
}
