// The project document's device folders and the repair of older projects' device tracks.

#include "project/parrangement.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "foundation/archive/fintidattributelist.h"
#include "foundation/dialog/ialerthandler.h"
#include "foundation/text/ftranslationtable.h"
#include "project/mcontext.h"
#include "project/mdatanode.h"
#include "project/mdevicetrackevent.h"
#include "project/mmixerinterfaces.h"
#include "studio/devices/pchannel.h"
#include "project/mdevicetrackfinders.h"
#include "project/melementcommands.h"
#include "project/mfoldertrack.h"
#include "project/mmacrocommand.h"
#include "project/mprojectlist.h"
#include "project/mtrack.h"
#include "project/mtrackevent.h"
#include "project/mtraversaltask.h"
#include "studio/ports/pconndesc.h"

namespace {

constexpr uint32_t kDeviceFolderKey = MEvent::fourCC('D', 'e', 'v', 'F');
constexpr uint32_t kFixedHeightKey = MEvent::fourCC('F', 'i', 'x', 'H');
constexpr int64_t kDeviceFolderHeight = 20;
constexpr int32_t kAppendTrack = 0x7FFF;
constexpr uint16_t kLinkByName = 0;
constexpr uint16_t kLinkNone = 2;
constexpr uint16_t kLinkTwoNames = 3;
constexpr uint16_t kLinkMixerChannel = 4;
constexpr const char* kMixerDevice = "ZYK Mixer";
constexpr const char* kSynthDevice = "ZYKSynthDevice";
constexpr const char* kEffectsDevice = "ZYK Effects";

PArrangement::PendingTracksQuestion s_pendingQuestion = nullptr; // user-interface thread

struct FolderRow {
    int32_t kind;
    uint32_t code;
    const char* name;
};

const FolderRow kFolderRows[] = {
    {1, MEvent::fourCC('G', 'r', 'A', 'F'), "Group Tracks"},
    {2, MEvent::fourCC('E', 'f', 'A', 'F'), "Effect Automation"},
    {3, MEvent::fourCC('M', 's', 'A', 'F'), "Input/Output Channels"},
    {4, MEvent::fourCC('I', 'n', 'A', 'F'), "ZYK Instruments"},
    {5, MEvent::fourCC('I', 'n', 'A', 'F'), "ZYK Instruments"},
    {6, MEvent::fourCC('R', 'w', 'A', 'F'), "ReWire Channels"},
    {7, MEvent::fourCC('F', 'x', 'A', 'F'), "FX Channels"},
    {8, MEvent::fourCC('M', 'D', 'A', 'F'), "MIDI Device Automation"},
};

// Every track in tree order; with the global tracks when asked.
class AllTracks : public MTraversalTask {
public:
    int32_t visit(MEvent* event, MContext& context) override
    {
        (void)context;
        if (!event->isTrack())
            return kSkip;
        tracks.push_back(static_cast<MTrackEvent*>(event));
        return kDescend;
    }
    std::vector<MTrackEvent*> tracks;
};

std::string lowered(const char* text)
{
    std::string out = text ? text : "";
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool sameName(const FString& name, const char* other)
{
    return lowered(name.getText()) == lowered(other);
}

bool askToRemove(const std::vector<MTrackEvent*>& tracks)
{
    std::vector<std::string> names;
    for (const MTrackEvent* track : tracks)
        names.emplace_back(track->getName() ? track->getName() : "");
    if (s_pendingQuestion)
        return s_pendingQuestion(names);
    const char* buttons[] = {translateText("OK"), translateText("Cancel")};
    return runQuestionAlert(translateText("Remove tracks that could not be connected?"), buttons, 2) == 0;
}

bool isActive(const MRoot* root)
{
    MProject* list = MProject::instance();
    return root && list && list->getActiveRoot() == root;
}

bool linkUnconnected(const MTrack* link)
{
    const uint16_t kind = link->getConnection().getKind();
    return (kind == kLinkByName || kind == kLinkMixerChannel) && !link->getDevice();
}

} // namespace

// ---- traversal tasks

int32_t MFindPendingTracks::visit(MEvent* event, MContext& context)
{
    (void)context;
    if (!event->isTrack())
        return kSkip;
    auto* track = static_cast<MTrackEvent*>(event);
    if (const MTrack* link = track->getChannelLink(); link && linkUnconnected(link))
        tracks.push_back(track);
    return kDescend;
}

int32_t MFindConversionTracks::visit(MEvent* event, MContext& context)
{
    (void)context;
    if (!event->isTrack())
        return kSkip;
    auto* track = static_cast<MTrackEvent*>(event);
    const MTrack* link = track->getChannelLink();
    if (!link)
        return kDescend;
    const PConnDesc& connection = link->getConnection();
    if (connection.getKind() == kLinkByName && sameName(connection.getFirstName(), kEffectsDevice))
        effectsTrack = track;
    else if (connection.getKind() == kLinkNone && sameName(connection.getFirstName(), kMixerDevice))
        mixerTrack = track;
    else if (linkUnconnected(link))
        unconnectedTracks.push_back(track);
    else if (track->isA("MDeviceTrackEvent"))
        deviceTracks.push_back(track);
    return kDescend;
}

MFreezeParamsLookup::MFreezeParamsLookup(CmObject* device) : m_device(device)
{
    m_hasOutput.setObjectArg("Device", device);
}

int32_t MFreezeParamsLookup::visit(MEvent* event, MContext& context)
{
    if (!event->isTrack())
        return kSkip;
    auto* track = static_cast<MTrackEvent*>(event);
    if (track->isAutomationTrack() || (m_device && track->notify(m_hasOutput) == 0))
        return kDescend;
    const MDataNode* node = track->getNode();
    if (!node || node->getCount() == 0)
        return kDescend;
    MEvent* first = node->getAt(0);
    MEvent* last = node->getAt(node->getCount() - 1);
    if (!first || !last || first->isTrack())
        return kDescend;
    const MContext inside(context, track);
    const double end = last->isA("MMarkerEvent") ? inside.getEventStartSeconds(last) : inside.getEventEndSeconds(last);
    earliestStart = std::min(earliestStart, inside.getEventStartSeconds(first));
    latestEnd = std::max(latestEnd, end);
    return kAutomationOnly;
}

// ---- folders

bool PArrangement::deviceFolderInfo(int32_t kind, uint32_t& code, const char*& name)
{
    for (const FolderRow& row : kFolderRows)
        if (row.kind == kind) {
            code = row.code;
            name = row.name;
            return true;
        }
    return false;
}

bool PArrangement::isDeviceFolder(const MEvent* track)
{
    const auto* folder = castTo<MTrackEvent>(const_cast<MEvent*>(track));
    int64_t code = 0;
    return folder && folder->isFolderTrack() && folder->getAttributes() &&
           folder->getAttributes()->getInt64(kDeviceFolderKey, code) && code > 0;
}

MEvent* PArrangement::findDeviceFolder(int32_t kind)
{
    uint32_t code = 0;
    const char* name = nullptr;
    if (!m_root || !deviceFolderInfo(kind, code, name))
        return nullptr;
    AllTracks all;
    (void)m_root->walkTree(all, false, false);
    for (MTrackEvent* track : all.tracks) {
        if (!track->isFolderTrack())
            continue;
        int64_t value = 0;
        const FIntIDAttributeList* attributes = track->getAttributes();
        bool found = attributes && attributes->getInt64(kDeviceFolderKey, value) && value == code;
        if (!found && attributes && attributes->getInt64(code, value) && value != 0) {
            // The older way of marking the folder.
            (void)track->attributes().remove(code);
            (void)track->attributes().setInt64(kDeviceFolderKey, code);
            found = true;
        }
        if (!found)
            continue;
        const char* current = translateText(name);
        if (!track->getName() || std::string(track->getName()) != current)
            track->setName(current);
        return track;
    }
    return nullptr;
}

MEvent* PArrangement::createDeviceFolder(int32_t kind, MMacroCommand* macro)
{
    uint32_t code = 0;
    const char* name = nullptr;
    if (!m_root || !deviceFolderInfo(kind, code, name))
        return nullptr;
    auto folder = Orvantide::IPtr<MFolderTrack>::adopt(new MFolderTrack(m_root.get(), translateText(name)));
    (void)folder->attributes().setInt64(kDeviceFolderKey, code);
    (void)folder->attributes().setInt64(kFixedHeightKey, kDeviceFolderHeight);
    auto insert = Orvantide::IPtr<MInsertTrackCommand>::adopt(
        new MInsertTrackCommand(folder.get(), m_root->getNode(), kAppendTrack));
    if (macro) {
        insert->addReference();
        if (!macro->addCommand(insert.get()))
            return nullptr;
    } else {
        insert->executeWithoutHistory();
    }
    return folder.get();
}

MDataNode* PArrangement::getDeviceFolderList(int32_t kind, MMacroCommand* macro)
{
    if (!m_root)
        return nullptr;
    MEvent* folder = findDeviceFolder(kind);
    if (!folder)
        folder = createDeviceFolder(kind, macro);
    return folder && folder->getNode() ? folder->getNode() : m_root->getNode();
}

// ---- upgrades

void PArrangement::upgradeOldProject()
{
    m_stateFlags |= kConversionPending;
    if (!m_root)
        return;
    AllTracks all;
    (void)m_root->walkTree(all, false, true);
    for (MTrackEvent* track : all.tracks) {
        MTrack* link = track->getChannelLink();
        if (!link)
            continue;
        PConnDesc connection = link->getConnection();
        const std::string first = connection.getFirstName().getText() ? connection.getFirstName().getText() : "";
        if (connection.getKind() == kLinkByName && lowered(first.c_str()).find(lowered(kMixerDevice)) != std::string::npos) {
            connection.setKind(kLinkNone);
            connection.setFirstName(kMixerDevice);
            link->setConnection(connection);
        } else if (connection.getKind() == kLinkTwoNames && first == kSynthDevice) {
            const std::string second =
                connection.getSecondName().getText() ? connection.getSecondName().getText() : "";
            connection.setFirstName(second.c_str());
            link->setConnection(connection);
        }
    }
}

void PArrangement::setPendingTracksQuestion(PendingTracksQuestion question)
{
    s_pendingQuestion = question;
}

bool PArrangement::removePendingTracks()
{
    if (!isActive(m_root.get()))
        return false;
    MFindPendingTracks pending;
    (void)m_root->walkTree(pending, false, false);
    if (pending.tracks.empty() || !askToRemove(pending.tracks))
        return false;
    return m_root->removeTracks(pending.tracks);
}

bool PArrangement::convertDeviceTracks()
{
    if (!isActive(m_root.get()))
        return false;
    m_stateFlags &= ~kConversionPending;
    MFindConversionTracks found;
    (void)m_root->walkTree(found, false, false);
    std::vector<MTrackEvent*> unbound;
    for (MTrackEvent* track : found.unconnectedTracks)
        if (track->getChannelLink() && !track->getChannelLink()->getDevice())
            unbound.push_back(track);
    // Removing them takes their automation with them: never without the user's word.
    if (unbound.empty() || !askToRemove(unbound))
        return false;
    return m_root->removeTracks(unbound);
}

int32_t PArrangement::createAutomation(FMessage& message)
{
    if (!m_root || (m_root->getState() & MRoot::kStateActivating) != 0)
        return 0;
    auto* node = castTo<PDeviceNode>(message.getObjectArg("DeviceNode"));
    int32_t kind = MDeviceTrackEvent::kindOf(node);
    if (!node || kind == 0)
        return -1;
    if (kind == 2) {
        // An effect's automation goes with its channel.
        FNode* up = node->getParent();
        while (up && !up->isA(PChannel::kClassName))
            up = up->getParent();
        node = castTo<PDeviceNode>(up);
        kind = MDeviceTrackEvent::kindOf(node);
        if (!node || kind == 0)
            return -1;
    }
    auto track = Orvantide::IPtr<MDeviceTrackEvent>::adopt(new MDeviceTrackEvent(m_root.get(), node, kind));
    track->setName(node->getDeviceName().getText());
    const bool direct = kind == 4 || kind == 5;
    auto macro = direct ? Orvantide::IPtr<MMacroCommand>() : Orvantide::IPtr<MMacroCommand>::adopt(new MMacroCommand);
    MDataNode* list = getDeviceFolderList(kind, macro.get());
    int32_t position = kAppendTrack;
    if (IMixerChannelIndex* index = node->isA("PMixerChannel") ? mixerChannelIndexOf(node) : nullptr) {
        const int32_t own = index->getMixerIndex();
        for (int32_t i = 0; list && i < list->getCount(); ++i) {
            auto* other = castTo<MTrackEvent>(list->getAt(i));
            PDeviceNode* device = other && other->getChannelLink() ? other->getChannelLink()->getDevice() : nullptr;
            IMixerChannelIndex* otherIndex =
                device && device->isA("PMixerChannel") ? mixerChannelIndexOf(device) : nullptr;
            if (otherIndex && otherIndex->getMixerIndex() > own) {
                position = i;
                break;
            }
        }
    }
    auto insert = Orvantide::IPtr<MInsertTrackCommand>::adopt(new MInsertTrackCommand(track.get(), list, position));
    if (direct) {
        insert->executeWithoutHistory();
        return 1;
    }
    insert->addReference();
    if (macro->addCommand(insert.get()))
        (void)macro->perform(translateText("Add Track"), m_root.get());
    return 1;
}

int32_t PArrangement::notify(FMessage& message)
{
    if (message.hasName("CreateAutomation"))
        return createAutomation(message);
    if (!message.hasName("GetFreezeParams"))
        return GDocument::notify(message);
    if (!m_root || !m_root->getWorkingDirectory())
        return -1;
    CmObject* device = message.getObjectArg("Device");
    MFreezeParamsLookup lookup(device);
    (void)m_root->walkTree(lookup, true, false);
    if (device) {
        if (!(lookup.latestEnd > lookup.earliestStart))
            return -1;
        message.setFloatArg("Start", lookup.earliestStart);
    }
    message.setFloatArg("End", lookup.latestEnd);
    message.setObjectArg("Path", m_root->getWorkingDirectory());
    message.setFloatArg("MaxEnd", m_root->getLength());
    return 1;
}
