// The clip's musical and stretch attributes: what the clip keeps in its attribute list and what it
// takes from its first file's media attributes.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "project/audio/imediadatabase.h"
#include "project/audio/pgriddefinition.h"
#include "project/audio/stretchpresets.h"
#include "project/audiofiles/audiofile.h"
#include "project/audiofiles/paudioclip.h"
#include "project/audiofiles/pattributes.h"

namespace {

constexpr const char* kClipStretchPresetKey = "Stretch Preset";
constexpr const char* kClipGrainSizeKey = "Grain Size";
constexpr const char* kClipWarpPrecisionKey = "Warp Precision";
constexpr const char* kClipWarpOverlapKey = "Warp Overlap";
constexpr const char* kClipWarpVarianceKey = "Warp Variance";
constexpr const char* kClipQuantizeGridKey = "Quantization Grid";
constexpr const char* kClipQuantizeSwingKey = "Quantization Swing";
constexpr const char* kClipTransposeLockKey = "TransposeLock";
constexpr const char* kClipMusicalModeKey = "CheckMusicalMode";
constexpr const char* kClipRootKeyKey = "RootKey";
constexpr int32_t kClipDefaultQuantizeGrid = 8;
// Copy-excluded and archive-excluded: the request is asked once, when the clip enters a project.
constexpr int32_t kClipMusicalModeFlags = 3;

int64_t clipListInt(const FStringIDAttributeList& list, const char* key, int64_t fallback)
{
    int64_t value = 0;
    return list.getInt64(key, value) ? value : fallback;
}

double clipListDouble(const FStringIDAttributeList& list, const char* key, double fallback)
{
    double value = 0.0;
    return list.getDouble(key, value) ? value : fallback;
}

} // namespace

double PAudioClip::getHitpointThreshold() const
{
    return clipListDouble(attributeList(), "HPThreshold", -1.0);
}

void PAudioClip::setHitpointThreshold(double threshold)
{
    attributeList().setDouble("HPThreshold", threshold);
}

int32_t PAudioClip::getStretchPreset() const
{
    return static_cast<int32_t>(clipListInt(attributeList(), kClipStretchPresetKey, -1));
}

bool PAudioClip::setStretchPreset(int32_t index, IStretchParameterDialog* dialog)
{
    PStretchSettings settings;
    settings.grainSize = getGrainSize();
    settings.overlap = getWarpOverlap();
    settings.variance = getWarpVariance();
    if (!loadStretchPreset(settings, index, dialog))
        return false;
    attributeList().setInt64(kClipGrainSizeKey, static_cast<int64_t>(std::lround(settings.grainSize)));
    attributeList().setDouble(kClipWarpOverlapKey, settings.overlap);
    attributeList().setDouble(kClipWarpVarianceKey, settings.variance);
    attributeList().setInt64(kClipStretchPresetKey, index);
    extendRange(0.0, 1.0e99, false);
    addFlags(kChangeStretchPreset);
    deferChanged(1);
    return true;
}

void PAudioClip::ensureStretchPreset()
{
    const int32_t preset = getStretchPreset();
    if (preset < 0 || preset >= 7)
        (void)setStretchPreset(getMusicalCategoryPreset());
}

int32_t PAudioClip::getMusicalCategoryPreset() const
{
    AudioFile* file = getFirstFile();
    if (!file)
        return 4;
    return musicalCategoryPreset(file->findStringAttribute("MusicalCategory"),
                                 file->findStringAttribute("MusicalInstrument"),
                                 file->findStringAttribute("MusicalCharacter"));
}

int32_t PAudioClip::getGrainSize() const
{
    return static_cast<int32_t>(clipListInt(attributeList(), kClipGrainSizeKey, 1740));
}

void PAudioClip::setGrainSize(int32_t size)
{
    attributeList().setInt64(kClipGrainSizeKey, size);
    deferChanged(1);
}

int32_t PAudioClip::getWarpPrecision() const
{
    return static_cast<int32_t>(clipListInt(attributeList(), kClipWarpPrecisionKey, 3));
}

double PAudioClip::getWarpOverlap() const
{
    return clipListDouble(attributeList(), kClipWarpOverlapKey, 0.2);
}

void PAudioClip::setWarpOverlap(double overlap)
{
    attributeList().setDouble(kClipWarpOverlapKey, overlap);
}

double PAudioClip::getWarpVariance() const
{
    return clipListDouble(attributeList(), kClipWarpVarianceKey, 1.0);
}

void PAudioClip::setWarpVariance(double variance)
{
    attributeList().setDouble(kClipWarpVarianceKey, variance);
}

void PAudioClip::getQuantize(int32_t& grid, float& swing) const
{
    grid = static_cast<int32_t>(clipListInt(attributeList(), kClipQuantizeGridKey, kClipDefaultQuantizeGrid));
    swing = static_cast<float>(clipListDouble(attributeList(), kClipQuantizeSwingKey, 0.0));
}

void PAudioClip::setQuantize(int32_t grid, float swing)
{
    if (grid == kClipDefaultQuantizeGrid)
        attributeList().remove(kClipQuantizeGridKey);
    else
        attributeList().setInt64(kClipQuantizeGridKey, grid);
    if (swing == 0.0f)
        attributeList().remove(kClipQuantizeSwingKey);
    else
        attributeList().setDouble(kClipQuantizeSwingKey, swing);
}

bool PAudioClip::isTransposeLocked() const
{
    return attributeList().hasKey(kClipTransposeLockKey);
}

void PAudioClip::setTransposeLocked(bool locked)
{
    if (locked)
        attributeList().setInt64(kClipTransposeLockKey, 1);
    else
        attributeList().remove(kClipTransposeLockKey);
    addFlags(kChangeTransposeLock);
    deferChanged(1);
}

bool PAudioClip::isMusicalModeRequested() const
{
    return attributeList().hasKey(kClipMusicalModeKey);
}

void PAudioClip::setMusicalModeRequested(bool requested)
{
    if (requested)
        attributeList().setInt64(kClipMusicalModeKey, 1, kClipMusicalModeFlags);
    else
        attributeList().remove(kClipMusicalModeKey);
}

int32_t PAudioClip::getRootKey() const
{
    if (AudioFile* file = getFirstFile(); file && file->hasAttribute("MusicalRootKey")) {
        int64_t key = 0;
        return file->findIntAttribute("MusicalRootKey", key) ? static_cast<int32_t>(key) : 0;
    }
    return static_cast<int32_t>(clipListInt(attributeList(), kClipRootKeyKey, -1));
}

void PAudioClip::setRootKey(int32_t key)
{
    const auto stored = static_cast<int16_t>(key);
    if (AudioFile* file = getFirstFile())
        (void)file->setIntAttribute("MusicalRootKey", stored, 0);
    attributeList().setInt64(kClipRootKeyKey, stored);
}

void PAudioClip::readFileAttributes()
{
    removeAllChildren();
    AudioFile* file = getFirstFile();
    if (file && file->isLocked())
        (void)setStretchPreset(4);
    else
        ensureStretchPreset();
    if (!file || file->isLocked() || file->getFrameCount() <= 0)
        return;
    const double origin = file->getOriginTime();
    if (std::isfinite(origin))
        (void)setOriginTime(origin);
    readFileHitpoints(*file);
    int64_t tempoSync = 0;
    const bool hasTempoSync = file->findIntAttribute("TempoSync", tempoSync);
    const bool syncRequested = hasTempoSync && tempoSync > 0 && !getRoot() && !hasMediumFlag(kMediumFromArchive);
    const bool hasSyncPoint = file->hasAttribute("AudioSyncpoint");
    if (hasSyncPoint) {
        int64_t frames = 0;
        setSyncPoint(file->findIntAttribute("AudioSyncpoint", frames) ? frames : 0);
    }
    if (PGridDefinition* grid = detectGridDefinition(false)) {
        const int32_t numerator = grid->getNumerator();
        const int32_t beats = grid->getBeats();
        const bool wholeBars = numerator > 0 && beats % numerator == 0 && beats / numerator >= 1 &&
                               beats / numerator <= 16;
        if (syncRequested || (!hasTempoSync && wholeBars))
            setMusicalModeRequested(true);
        const double offset = grid->getFirstBeatOffset();
        if (!hasSyncPoint && offset > 0.0)
            setSyncPoint(static_cast<int64_t>(offset * getProjectRate()));
    } else if (syncRequested && getGridDefinition(true)) {
        setMusicalModeRequested(true);
    }
    if (IMediaDatabaseServices* database = IMediaDatabaseServices::installed(); database && database->isPercussive(file))
        setTransposeLocked(true);
}
