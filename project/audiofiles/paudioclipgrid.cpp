// The clip's grid definition, rhythm info and warp scale: the tempo and signature plug-ins read and
// set, the bars and beats of the audio, the warp tabs of a grid, and the question for the tempo of
// the audio.
#include <cmath>
#include <cstdio>

#include "project/audio/itemponumberdialog.h"
#include "project/audio/pgriddefinition.h"
#include "project/audio/prhythminfo.h"
#include "project/audiofiles/audiofile.h"
#include "project/audiofiles/maudioevent.h"
#include "project/audiofiles/paudioclip.h"
#include "project/mcontext.h"
#include "project/mroot.h"
#include "transport/time/itempotrack.h"

namespace {

constexpr const char* kClipGridKey = "GridDef";
constexpr const char* kClipRhythmKey = "RHYI";
constexpr const char* kClipWarpScaleKey = "Warpscale";
constexpr double kClipTicksPerBar = 1920.0;
constexpr double kClipMinimumAskedTempo = 30.0;
constexpr double kClipMaximumAskedTempo = 250.0;

// The file's "MusicalSignature" text ("n/d"); false when absent or unusable.
bool fileSignature(AudioFile* file, int32_t& numerator, int32_t& denominator)
{
    const char* text = file ? file->findStringAttribute("MusicalSignature") : nullptr;
    int n = 0, d = 0;
    if (!text || std::sscanf(text, "%d/%d", &n, &d) != 2 || n <= 0 || d <= 0)
        return false;
    numerator = n;
    denominator = d;
    return true;
}

} // namespace

double PAudioClip::getProjectRate()
{
    if (MRoot* root = getRoot()) {
        const double rate = root->getSampleRate();
        if (rate > 0.0 && std::isfinite(rate))
            return rate;
    }
    return getSampleRate();
}

bool PAudioClip::getWarpSourceRate(double& rate) const
{
    MRoot* root = getRoot();
    if (!root)
        return false;
    rate = root->getSampleRate();
    return rate > 0.0 && std::isfinite(rate);
}

TTimeDomain PAudioClip::getWarpDomain() const
{
    return getDomain();
}

double PAudioClip::getTempo() const
{
    if (auto* grid =
            castTo<PGridDefinition>(attributeList().getObject(kClipGridKey, PGridDefinition::kClassName)))
        return grid->getTempo();
    AudioFile* file = getFirstFile();
    int64_t tempo = 0;
    if (file && file->findIntAttribute("MusicalTempo", tempo))
        return static_cast<double>(tempo);
    return 0.0;
}

bool PAudioClip::setTempo(double tempo)
{
    PGridDefinition* grid = getGridDefinition(true);
    if (!grid || !grid->setTempo(tempo))
        return false;
    grid->changed(1);
    return true;
}

bool PAudioClip::getSignature(int32_t& numerator, int32_t& denominator) const
{
    if (auto* grid =
            castTo<PGridDefinition>(attributeList().getObject(kClipGridKey, PGridDefinition::kClassName))) {
        numerator = grid->getNumerator();
        denominator = grid->getDenominator();
        return true;
    }
    numerator = 4;
    denominator = 4;
    return fileSignature(getFirstFile(), numerator, denominator);
}

bool PAudioClip::setSignature(int32_t numerator, int32_t denominator)
{
    PGridDefinition* grid = getGridDefinition(true);
    if (!grid || !grid->setSignature(numerator == 0 ? 4 : numerator, denominator == 0 ? 4 : denominator))
        return false;
    grid->changed(1);
    return true;
}

PGridDefinition* PAudioClip::getGridDefinition(bool create)
{
    auto* grid =
        castTo<PGridDefinition>(attributeList().getObject(kClipGridKey, PGridDefinition::kClassName));
    if (!grid && create) {
        grid = detectGridDefinition(true);
        addFlags(kChangeGrid);
    }
    return grid;
}

void PAudioClip::setGridDefinition(Orvantide::IPtr<PGridDefinition> definition)
{
    stopFollowingGridDefinition();
    if (definition) {
        PGridDefinition* kept = definition.get();
        attributeList().setObject(kClipGridKey, definition.take(), 1);
        m_followedGrid = Orvantide::IPtr<PGridDefinition>::share(kept);
        kept->addDependent(this);
    } else {
        attributeList().remove(kClipGridKey);
    }
    addFlags(kChangeGrid);
}

PGridDefinition* PAudioClip::detectGridDefinition(bool force)
{
    const double rate = getSampleRate();
    const double seconds = rate > 0.0 ? static_cast<double>(getLength()) / rate : 0.0;
    auto grid = Orvantide::IPtr<PGridDefinition>::adopt(new PGridDefinition);
    if (!grid->analyse(seconds, force))
        return nullptr;
    grid->clearChanges();
    PGridDefinition* kept = grid.get();
    setGridDefinition(std::move(grid));
    return kept;
}

void PAudioClip::followGridDefinition()
{
    // A copy's or a read clip's warp scale still names the original, or nobody, as its owner.
    if (PAudioWarpScale* scale = getWarpScale())
        scale->setOwner(this);
    if (auto* grid =
            castTo<PGridDefinition>(attributeList().getObject(kClipGridKey, PGridDefinition::kClassName))) {
        if (grid == m_followedGrid.get())
            return;
        stopFollowingGridDefinition();
        m_followedGrid = Orvantide::IPtr<PGridDefinition>::share(grid);
        grid->addDependent(this);
        return;
    }
    stopFollowingGridDefinition();
    if (auto* rhythm =
            castTo<PRhythmInfo>(attributeList().getObject(kClipRhythmKey, PRhythmInfo::kClassName)))
        setGridDefinition(Orvantide::IPtr<PGridDefinition>::adopt(new PGridDefinition(*rhythm)));
}

void PAudioClip::stopFollowingGridDefinition()
{
    if (m_followedGrid)
        m_followedGrid->removeDependent(this);
    m_followedGrid = nullptr;
}

PRhythmInfo* PAudioClip::getRhythmInfo(bool create)
{
    auto* rhythm = castTo<PRhythmInfo>(attributeList().getObject(kClipRhythmKey, PRhythmInfo::kClassName));
    if (rhythm || !create)
        return rhythm;
    // What the file's own data say is the sample editor's to read; until then a new one.
    auto made = Orvantide::IPtr<PRhythmInfo>::adopt(new PRhythmInfo);
    if (PGridDefinition* grid = getGridDefinition(false)) {
        (void)made->setSignature(grid->getNumerator(), grid->getDenominator());
        (void)made->setBarsAndBeats(grid->getBeats() / grid->getNumerator(),
                                    grid->getBeats() % grid->getNumerator());
        (void)made->setTempo(grid->getTempo());
    }
    rhythm = made.get();
    attributeList().setObject(kClipRhythmKey, made.take(), 1);
    return rhythm;
}

void PAudioClip::setRhythmInfo(Orvantide::IPtr<PRhythmInfo> rhythm)
{
    if (rhythm)
        attributeList().setObject(kClipRhythmKey, rhythm.take(), 1);
    else
        attributeList().remove(kClipRhythmKey);
}

bool PAudioClip::getBarsAndBeats(int32_t& bars, int32_t& beats) const
{
    bars = 0;
    beats = 0;
    if (auto* grid =
            castTo<PGridDefinition>(attributeList().getObject(kClipGridKey, PGridDefinition::kClassName))) {
        bars = grid->getBeats() / grid->getNumerator();
        beats = grid->getBeats() % grid->getNumerator();
        return true;
    }
    AudioFile* file = getFirstFile();
    int32_t numerator = 4, denominator = 4;
    int64_t total = 0;
    if (!fileSignature(file, numerator, denominator) || !file->findIntAttribute("MusicalBeats", total) ||
        total < 0 || total > INT32_MAX)
        return false;
    bars = static_cast<int32_t>(total / numerator);
    beats = static_cast<int32_t>(total % numerator);
    return true;
}

void PAudioClip::setBarsAndBeats(int32_t bars, int32_t beats)
{
    PGridDefinition* grid = getGridDefinition(true);
    if (!grid)
        return;
    const int64_t total = static_cast<int64_t>(beats) + static_cast<int64_t>(bars) * grid->getNumerator();
    const int64_t kept = total <= 0 ? 1 : (total > INT32_MAX ? INT32_MAX : total);
    (void)grid->setBeats(static_cast<int32_t>(kept));
    grid->changed(1);
}

void PAudioClip::updateFromGridDefinition()
{
    PGridDefinition* grid = getGridDefinition(false);
    if (!grid)
        return;
    PRhythmInfo* rhythm = getRhythmInfo(true);
    if (!rhythm)
        return;
    const uint32_t changes = grid->getChanges();
    const double rate = getProjectRate();
    const int64_t length = getLength();
    const auto duration =
        static_cast<int64_t>(std::floor(static_cast<double>(length) - grid->getFirstBeatOffset() * rate));
    bool followed = false;
    if (changes & PGridDefinition::kChangeSignature) {
        (void)rhythm->setSignature(grid->getNumerator(), grid->getDenominator());
        followed = true;
    }
    if (changes & (PGridDefinition::kChangeTempo | PGridDefinition::kChangeSignature |
                   PGridDefinition::kChangeLength)) {
        int32_t bars = 0, beats = 0;
        grid->barsAndBeatsFromLength(rate > 0.0 ? static_cast<double>(duration) / rate : 0.0, bars, beats);
        (void)grid->setBeats(bars * grid->getNumerator() + beats);
        (void)rhythm->setBarsAndBeats(bars, beats);
        rhythm->update(rate, duration);
        (void)rhythm->setTempo(grid->getTempo());
        followed = true;
    } else if (changes & PGridDefinition::kChangeBeats) {
        (void)rhythm->setBarsAndBeats(grid->getBeats() / grid->getNumerator(),
                                      grid->getBeats() % grid->getNumerator());
        rhythm->update(rate, duration);
        const double oldTempo = grid->getTempo();
        if (getRoot() && static_cast<float>(rhythm->getTempo()) != static_cast<float>(oldTempo) &&
            grid->setTempo(rhythm->getTempo())) {
            if (PAudioWarpScale* scale = getWarpScale())
                scale->scaleWarpedPositions(oldTempo, grid->getTempo());
        }
        followed = true;
    }
    grid->clearChanges();
    const uint32_t alsoAnnounced =
        PGridDefinition::kChangeOffset | PGridDefinition::kChangeTempoMap | PGridDefinition::kChangeLength;
    if (followed || (changes & alsoAnnounced)) {
        extendRange(0.0, static_cast<double>(length), false);
        addFlags(kChangeGrid);
        deferChanged(1);
    }
}

PAudioWarpScale* PAudioClip::getWarpScale() const
{
    return castTo<PAudioWarpScale>(attributeList().getObject(kClipWarpScaleKey, PAudioWarpScale::kClassName));
}

void PAudioClip::setWarpScale(Orvantide::IPtr<PAudioWarpScale> scale)
{
    if (!scale) {
        attributeList().remove(kClipWarpScaleKey);
        return;
    }
    scale->setOwner(this);
    attributeList().setObject(kClipWarpScaleKey, scale.take(), 1);
}

Orvantide::IPtr<PAudioWarpScale> PAudioClip::buildWarpScaleFromGrid(int32_t grid, float swing)
{
    // 8 is the stored "no grid"; anything else outside the table is treated alike.
    if (grid < 0 || grid > 7)
        grid = 0;
    PGridDefinition* definition = getGridDefinition(true);
    const double rate = getProjectRate();
    if (!definition || !(rate > 0.0))
        return {};
    const double step = kClipTicksPerBar / static_cast<double>(1 << grid);
    const double swingOffset = step * static_cast<double>(swing) / 3.0;
    const double offset = definition->getFirstBeatOffset();
    const auto length = static_cast<double>(getLength());
    const double audioEnd = length / rate - offset;

    auto scale = Orvantide::IPtr<PAudioWarpScale>::adopt(new PAudioWarpScale(this));
    (void)scale->insertTab(new PWarpTab(0.0, 0.0));
    const double base = offset > 0.0 ? -definition->secondsToTicks(-offset) : 0.0;
    double musicalEnd = definition->secondsToTicks(audioEnd) + base;
    const int32_t points = definition->countGridPoints(step);
    for (int32_t i = 0; i < points; ++i) {
        const double m = definition->getGridPointTime(i, step);
        if (m > audioEnd)
            break;
        double musical = static_cast<double>(i) * step + base;
        if (grid > 0 && (i & 1) != 0)
            musical += swingOffset;
        const double frame = rate * (m + offset);
        if (frame <= 0.0 || !(musical < musicalEnd))
            continue;
        (void)scale->insertTab(new PWarpTab(frame, musical));
    }
    if (grid > 0 && swing > 0.0f) {
        const double halfSteps = musicalEnd / step / 2.0;
        musicalEnd += swingOffset * 2.0 * std::fabs(halfSteps - std::round(halfSteps));
    }
    (void)scale->insertTab(new PWarpTab(length, musicalEnd));
    return scale;
}

Orvantide::IPtr<PAudioWarpScale> PAudioClip::buildWarpScaleFromQuantize()
{
    int32_t grid = 8;
    float swing = 0.0f;
    getQuantize(grid, swing);
    return buildWarpScaleFromGrid(grid, swing);
}

double PAudioClip::askFileTempo()
{
    ITempoNumberDialog* dialog = ITempoNumberDialog::installed();
    if (!dialog)
        return 0.0;
    double proposal = 0.0;
    for (int32_t i = 0, n = countOwners(); i < n && proposal <= 0.0; ++i) {
        auto* event = castTo<MAudioEvent>(getOwner(i));
        if (!event || !event->isInProject())
            continue;
        // The context of the event's container: the event's start counts there.
        Orvantide::IPtr<MContext> context = MContext::createForNode(event->getParentNode());
        MRoot* root = context ? context->getRoot() : nullptr;
        Orvantide::ITempoTrack* tempo = root ? root->getTempoTrack() : nullptr;
        if (tempo)
            proposal = tempo->getTempoAtSeconds(context->getEventStartSeconds(event));
    }
    if (!(proposal > 0.0)) {
        if (PRhythmInfo* rhythm = getRhythmInfo(true))
            proposal = rhythm->tempoOver(getProjectRate(), getLength());
    }
    double answer = proposal;
    const Orvantide::String& name = getName();
    if (!dialog->askNumber(name.isEmpty() ? "" : name.getText(), "Enter original tempo of audio file", answer,
                           kClipMinimumAskedTempo, kClipMaximumAskedTempo))
        return 0.0;
    if (!setTempo(answer))
        return 0.0;
    return answer;
}
