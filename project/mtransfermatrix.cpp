#include "project/mtransfermatrix.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "foundation/object/cmclassinfo.h"

#include "project/mcontext.h"
#include "project/mdatanode.h"
#include "project/mtransfertrack.h"
#include "project/mvirtualgroupcommands.h"
#include "project/mvirtualgroupevent.h"

using Orvantide::IPtr;

CM_REGISTER_CLASS(MTransferMatrix, 0)

// ---- range pair

void MRangePair::setRangePair(double start, double end, MContext* context)
{
    seconds.set(start, end);
    if (context && context->getRoot())
        ticks.set(context->secondsToTicks(start), context->secondsToTicks(end));
    else
        ticks.set(0.0, 0.0);
}

void MRangePair::moveToSeconds(double x, MContext* context)
{
    seconds.moveTo(x);
    if (context && context->getRoot())
        ticks.moveTo(context->secondsToTicks(x));
}

void MRangePair::moveToTicks(double x, MContext* context)
{
    ticks.moveTo(x);
    if (context && context->getRoot())
        seconds.moveTo(context->ticksToSeconds(x));
}

// ---- matrix

MTransferMatrix::MTransferMatrix(const MTransferMatrix& other)
    : CmObject(other), m_carried(other.m_carried), m_value(other.m_value), m_range(other.m_range),
      m_flags(other.m_flags)
{
    for (const auto& row : other.m_rows)
        if (auto copy = IPtr<CmObject>::adopt(row->clone());
            auto* track = dynamic_cast<MTransferTrack*>(copy.get()))
            m_rows.push_back(IPtr<MTransferTrack>::share(track));
    for (const auto& group : other.m_groups)
        if (auto copy = IPtr<CmObject>::adopt(group->clone());
            auto* event = dynamic_cast<MVirtualGroupEvent*>(copy.get()))
            m_groups.push_back(IPtr<MVirtualGroupEvent>::share(event));
}

MTransferMatrix::MTransferMatrix() = default;
MTransferMatrix::~MTransferMatrix() = default;

void MTransferMatrix::addTrack(MTransferTrack* row)
{
    if (row)
        m_rows.push_back(IPtr<MTransferTrack>::share(row));
}

bool MTransferMatrix::moveTrackTo(MTransferTrack* row, MTransferMatrix* other)
{
    const auto found =
        std::find_if(m_rows.begin(), m_rows.end(), [&](const auto& held) { return held.get() == row; });
    if (!row || !other || other == this || found == m_rows.end())
        return false;
    IPtr<MTransferTrack> kept = std::move(*found);
    m_rows.erase(found);
    other->m_rows.push_back(std::move(kept));
    return true;
}

MTransferTrack* MTransferMatrix::findTrackByClass(const char* className) const
{
    for (const auto& row : m_rows)
        if (!className || row->getTrackClassName() == className)
            return row.get();
    return nullptr;
}

int32_t MTransferMatrix::firstSourceIndex() const
{
    return m_rows.empty() ? -1 : m_rows.front()->getSourceIndex();
}

MTransferTrack* MTransferMatrix::getTrack(int32_t index) const
{
    return index >= 0 && index < countTracks() ? m_rows[static_cast<size_t>(index)].get() : nullptr;
}

namespace {

void collectRows(const std::vector<IPtr<MTransferTrack>>& rows, std::vector<MTransferTrack*>& list)
{
    for (const auto& row : rows) {
        if (auto* folder = dynamic_cast<MTransferFolder*>(row.get()))
            collectRows(folder->getSubTracks(), list);
        else
            list.push_back(row.get());
    }
}

// A half of a folder row, made on first need as a row copy in the domain of the row that asks.
void addToHalf(IPtr<MTransferFolder>& half, const MTransferFolder& folder, IPtr<MTransferTrack> row)
{
    if (!half) {
        half = IPtr<MTransferFolder>::adopt(new MTransferFolder(folder));
        half->setDomain(row->getDomain());
    }
    half->addSubTrack(row.get());
}

void splitFolder(MTransferFolder& folder, IPtr<MTransferFolder>& linear, IPtr<MTransferFolder>& musical)
{
    for (IPtr<MTransferTrack>& row : folder.takeSubTracks()) {
        if (auto* sub = dynamic_cast<MTransferFolder*>(row.get())) {
            IPtr<MTransferFolder> subLinear;
            IPtr<MTransferFolder> subMusical;
            splitFolder(*sub, subLinear, subMusical);
            if (subLinear)
                addToHalf(linear, folder, subLinear);
            if (subMusical)
                addToHalf(musical, folder, subMusical);
        } else if (row->getDomain().isMusical()) {
            addToHalf(musical, folder, row);
        } else {
            addToHalf(linear, folder, row);
        }
    }
}

} // namespace

bool MTransferMatrix::collectTracks(std::vector<MTransferTrack*>& list) const
{
    collectRows(m_rows, list);
    return !list.empty();
}

void MTransferMatrix::addCarried(int64_t key, CmObject* object)
{
    m_carried.push_back({key, IPtr<CmObject>::share(object)});
}

void MTransferMatrix::insertCarriedAfter(int64_t key, CmObject* object, int64_t existingKey)
{
    const auto found = std::find_if(m_carried.begin(), m_carried.end(),
                                    [&](const Carried& entry) { return entry.key == existingKey; });
    if (found == m_carried.end())
        m_carried.push_back({key, IPtr<CmObject>::share(object)});
    else
        m_carried.insert(found + 1, {key, IPtr<CmObject>::share(object)});
}

bool MTransferMatrix::removeCarried(int64_t key)
{
    const auto found = std::find_if(m_carried.begin(), m_carried.end(),
                                    [&](const Carried& entry) { return entry.key == key; });
    if (found == m_carried.end())
        return false;
    m_carried.erase(found);
    return true;
}

MVirtualGroupEvent* MTransferMatrix::addVirtualGroup(const char* name)
{
    m_groups.push_back(IPtr<MVirtualGroupEvent>::adopt(new MVirtualGroupEvent(name)));
    return m_groups.back().get();
}

MVirtualGroupEvent* MTransferMatrix::findVirtualGroupOf(MEvent* event) const
{
    if (!event)
        return nullptr;
    for (const auto& group : m_groups)
        if (MDataNode* node = group->getNode())
            for (int32_t i = 0; i < node->getCount(); ++i)
                if (node->getAt(i) == event)
                    return group.get();
    return nullptr;
}

void MTransferMatrix::collectVirtualGroups(const std::vector<MEvent*>& events)
{
    for (MEvent* event : events)
        if (auto* group = dynamic_cast<MVirtualGroupEvent*>(event)) {
            IPtr<MEvent> copy = static_cast<const MEvent*>(group)->clone(2);
            if (auto* made = dynamic_cast<MVirtualGroupEvent*>(copy.get()))
                m_groups.push_back(IPtr<MVirtualGroupEvent>::share(made));
        }
}

bool MTransferMatrix::splitByDomainKind(MTransferMatrix* linear, MTransferMatrix* musical)
{
    if (!linear || !musical || linear == this || musical == this)
        return false;
    for (MTransferMatrix* half : {linear, musical}) {
        half->m_range = m_range;
        for (const auto& group : m_groups)
            if (auto copy = IPtr<CmObject>::adopt(group->clone());
                auto* event = dynamic_cast<MVirtualGroupEvent*>(copy.get()))
                half->m_groups.push_back(IPtr<MVirtualGroupEvent>::share(event));
    }
    std::vector<IPtr<MTransferTrack>> rows = std::move(m_rows);
    m_rows.clear();
    for (IPtr<MTransferTrack>& row : rows) {
        if (auto* folder = dynamic_cast<MTransferFolder*>(row.get())) {
            IPtr<MTransferFolder> linearHalf;
            IPtr<MTransferFolder> musicalHalf;
            splitFolder(*folder, linearHalf, musicalHalf);
            if (linearHalf)
                linear->m_rows.push_back(linearHalf);
            if (musicalHalf)
                musical->m_rows.push_back(musicalHalf);
        } else if (row->getDomain().isMusical()) {
            musical->m_rows.push_back(std::move(row));
        } else {
            linear->m_rows.push_back(std::move(row));
        }
    }
    return true;
}

void MTransferMatrix::alignToSnapPoint(MRangePair& pair, MContext* context) const
{
    std::vector<MTransferTrack*> rows;
    if (!collectTracks(rows))
        return;
    for (MTransferTrack* row : rows) {
        if (row->getEvents().empty())
            continue;
        MEvent* first = row->getEvents().front().get();
        const double offset = first->getSnapOffset();
        if (offset == 0.0)
            continue;
        const TTimeDomain& rowDomain = row->getDomain();
        const TTimeDomain& nodeDomain = first->getNode() ? first->getContentDomain() : rowDomain;
        const double start = first->getStart();
        const double at = rowDomain.isMusical() ? pair.ticks.getStart() : rowDomain.fromSeconds(pair.seconds.getStart());
        const bool same = rowDomain == nodeDomain;
        const double inNode = same ? at + start : rowDomain.convert(nodeDomain, at + start);
        const double moved = (same ? inNode - offset : nodeDomain.convert(rowDomain, inNode - offset)) - start;
        // A domain that cannot convert (a musical one without its tracks) leaves the pair alone.
        if (!std::isfinite(moved))
            return;
        if (rowDomain.isMusical())
            pair.moveToTicks(moved, context);
        else
            pair.moveToSeconds(rowDomain.toSeconds(moved), context);
        return;
    }
}

MVirtualGroupEvent* MTransferMatrix::findVirtualGroupNamed(const char* name) const
{
    const std::string wanted = name ? name : "";
    for (const auto& group : m_groups)
        if (wanted == (group->getName() ? group->getName() : ""))
            return group.get();
    return nullptr;
}

MVGroupCreateCommand* MTransferMatrix::findPastedGroup(const MVirtualGroupEvent* copied, const void* paste)
{
    if (paste != m_paste)
        clearPasteState();
    for (const PastedGroup& entry : m_pastedGroups)
        if (entry.copied == copied) {
            // Once made, the group belongs to that paste's history; another paste makes its own.
            if (entry.command->getGroup()) {
                clearPasteState();
                return nullptr;
            }
            return entry.command.get();
        }
    return nullptr;
}

void MTransferMatrix::setPastedGroup(const MVirtualGroupEvent* copied, const void* paste, MVGroupCreateCommand* command)
{
    if (paste != m_paste)
        clearPasteState();
    m_paste = paste;
    m_pastedGroups.push_back({copied, IPtr<MVGroupCreateCommand>::share(command)});
}

void MTransferMatrix::clearPasteState()
{
    m_paste = nullptr;
    m_pastedGroups.clear();
}
