// The project document's device folders and the repair of older projects' device tracks.

#include "project/parrangement.h"

#include <algorithm>
#include <cctype>
#include <map>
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
#include "project/iprojectsetuphost.h"
#include "project/mdevicepath.h"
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

constexpr uint16_t kVirtualGroupMember = 0x400;
constexpr const char* kMultitrackDevice = "ZYK Multitrack";
constexpr int32_t kMultitrackSendNumber = 5;

// Takes the track out of its list and into another at index (-1: the end), outside the history.
void conversionMoveTrack(MTrackEvent* track, MDataNode* to, int32_t index)
{
    if (!track || !to || track->getParentNode() == to)
        return;
    const auto held = Orvantide::IPtr<MTrackEvent>::share(track);
    if (MDataNode* from = track->getParentNode())
        Orvantide::IPtr<MRemoveTrackCommand>::adopt(new MRemoveTrackCommand(track, from))->executeWithoutHistory();
    Orvantide::IPtr<MInsertTrackCommand>::adopt(new MInsertTrackCommand(track, to, index))->executeWithoutHistory();
}

// The automation tracks of a track, in order.
std::vector<MTrackEvent*> conversionAutomationOf(MTrackEvent* track)
{
    std::vector<MTrackEvent*> tracks;
    if (MDataNode* node = track ? track->getAutomationNode() : nullptr)
        for (int32_t i = 0; i < node->getCount(); ++i)
            if (auto* lane = castTo<MTrackEvent>(node->getAt(i)))
                tracks.push_back(lane);
    return tracks;
}

// Moves an automation track to the end of another track's automation.
void conversionMoveAutomation(MTrackEvent* lane, MTrackEvent* to)
{
    MDataNode* node = to->getAutomationNode() ? to->getAutomationNode() : to->makeAutomationNode();
    if (node)
        conversionMoveTrack(lane, node, -1);
}

const char* conversionNodeName(PDeviceNode* node)
{
    return node && node->getName().getText() ? node->getName().getText() : "";
}

bool conversionBoundTo(const std::vector<MTrackEvent*>& tracks, PDeviceNode* device)
{
    for (MTrackEvent* track : tracks)
        if (track->getChannelLink() && track->getChannelLink()->getDevice() == device)
            return true;
    return false;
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

MDataNode* PArrangement::getDeviceFolderList(int32_t kind, MMacroCommand* macro, PDeviceNode* deviceNode)
{
    if (!m_root)
        return nullptr;
    MEvent* folder = findDeviceFolder(kind);
    if (!folder)
        folder = createDeviceFolder(kind, macro);
    if (folder && (kind == 4 || kind == 5))
        if (MEvent* instrument = findOrCreateInstrumentFolder(deviceNode, folder, macro); instrument && instrument->getNode())
            return instrument->getNode();
    return folder && folder->getNode() ? folder->getNode() : m_root->getNode();
}

MEvent* PArrangement::findOrCreateInstrumentFolder(PDeviceNode* deviceNode, MEvent* folder, MMacroCommand* macro)
{
    if (!m_root || !deviceNode || !folder || !folder->getNode() ||
        !(deviceNode->isA("ZYKSynthChannel") || deviceNode->isA("ZykCtrlEffect")))
        return nullptr;
    IInstrumentSlotInfo* info = instrumentSlotInfoOf(deviceNode);
    if (!info)
        return nullptr;
    const std::string name = info->getInstrumentName();
    const int32_t mark = std::max(info->getInstrumentSlotIndex(), 0) + 1;
    MDataNode* list = folder->getNode();
    for (int32_t i = 0; i < list->getCount(); ++i) {
        auto* track = castTo<MTrackEvent>(list->getAt(i));
        int64_t value = 0;
        if (!track || !track->isFolderTrack() || !track->getAttributes() ||
            !track->getAttributes()->getInt64(kDeviceFolderKey, value) || value != mark)
            continue;
        if (!track->getName() || name != track->getName())
            track->setName(name.c_str());
        return track;
    }
    auto sub = Orvantide::IPtr<MFolderTrack>::adopt(new MFolderTrack(m_root.get(), name.c_str()));
    (void)sub->attributes().setInt64(kDeviceFolderKey, mark);
    (void)sub->attributes().setInt64(kFixedHeightKey, kDeviceFolderHeight);
    auto insert = Orvantide::IPtr<MInsertTrackCommand>::adopt(new MInsertTrackCommand(sub.get(), list, mark));
    if (macro) {
        insert->addReference();
        if (!macro->addCommand(insert.get()))
            return nullptr;
    } else {
        insert->executeWithoutHistory();
    }
    return sub.get();
}

void PArrangement::relinkDeviceTrack(MTrackEvent* track, PDeviceNode* device, const PConnDesc* descriptor)
{
    MTrack* link = track ? track->getChannelLink() : nullptr;
    if (!m_root || !link || !device)
        return;
    if (MDataNode* own = track->getParentNode())
        own->addFlags(MDataNode::kChangeAll);
    PConnDesc connection = link->getConnection();
    connection.setKind(kLinkNone);
    link->setConnection(connection);
    MDataNode* target = getDeviceFolderList(MDeviceTrackEvent::kindOf(device), nullptr, device);
    const auto held = Orvantide::IPtr<MTrackEvent>::share(track);
    if (MDataNode* from = track->getParentNode())
        Orvantide::IPtr<MRemoveTrackCommand>::adopt(new MRemoveTrackCommand(track, from))->executeWithoutHistory();
    link->setDevice(device);
    Orvantide::IPtr<MInsertTrackCommand>::adopt(new MInsertTrackCommand(track, target, -1))->executeWithoutHistory();
    link->setConnection(descriptor ? *descriptor : PConnDesc(conversionNodeName(device)));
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
    IProjectSetupHost* host = IProjectSetupHost::installed();
    IMixerDeviceTracks* mixer = host ? mixerDeviceTracksOf(host->getMixerDevice()) : nullptr;
    PDeviceNode* mainOutput = mixer ? mixer->getMainOutput() : nullptr;

    std::map<PDeviceNode*, MTrackEvent*> trackOf;
    if (found.mixerTrack && mainOutput)
        trackOf[mainOutput] = found.mixerTrack;

    // Bound device tracks into their folders.
    for (MTrackEvent* track : found.deviceTracks) {
        PDeviceNode* device = track->getChannelLink() ? track->getChannelLink()->getDevice() : nullptr;
        if (!device)
            continue;
        trackOf.emplace(device, track);
        MDataNode* target = getDeviceFolderList(MDeviceTrackEvent::kindOf(device), nullptr, device);
        if (target && track->getParentNode() != target) {
            target->addFlags(MDataNode::kChangeMembership);
            conversionMoveTrack(track, target, -1);
        }
    }

    // Unbound device tracks: by the old mixer-channel identifier or the old device path.
    std::vector<MTrackEvent*> unbound;
    std::vector<MTrackEvent*> masterInsertTracks;
    for (MTrackEvent* track : found.unconnectedTracks) {
        MTrack* link = track->getChannelLink();
        if (!link || !track->isA("MDeviceTrackEvent")) {
            unbound.push_back(track);
            continue;
        }
        const PConnDesc connection = link->getConnection();
        PDeviceNode* device = nullptr;
        const PConnDesc* descriptor = nullptr;
        const PConnDesc sendDescriptor(kMultitrackDevice, kMultitrackSendNumber);
        bool joinsDeviceTracks = false;
        if (connection.getKind() == kLinkMixerChannel && MDevicePath::isMixerChannelId(connection.getNumber())) {
            const int32_t index = MDevicePath::mixerChannelIndex(connection.getNumber());
            if (mixer && index < mixer->countMixerChannels())
                device = mixer->mixerChannelAt(index);
        } else if (mixer && connection.getFirstName().getText()) {
            const std::vector<std::string> path = MDevicePath::split(connection.getFirstName().getText());
            const std::string third = path.size() > 2 ? path[2] : std::string();
            if (path.size() >= 2 && sameName(FString(path[0].c_str()), kMixerDevice) &&
                (sameName(FString(path[1].c_str()), "Channels") ||
                 sameName(FString(path[1].c_str()), translateText("Channels")))) {
                for (int32_t i = 0; i < mixer->countMixerChannels() && !device; ++i)
                    if (PDeviceNode* channel = mixer->mixerChannelAt(i); channel && sameName(channel->getName(), third.c_str()))
                        device = channel;
            } else if (path.size() >= 2 && sameName(FString(path[0].c_str()), kEffectsDevice)) {
                if (MDevicePath::isSendFolder(path[1])) {
                    std::vector<PDeviceNode*> fxChannels;
                    for (int32_t i = 0; i < mixer->countMixerChannels(); ++i)
                        if (PDeviceNode* channel = mixer->mixerChannelAt(i); channel && channel->isA("ZYKFxChannel"))
                            fxChannels.push_back(channel);
                    for (int32_t i = 0; i < mixer->getPendingFxChannelCount(); ++i)
                        if (PDeviceNode* channel = mixer->getPendingFxChannel(i);
                            channel && std::find(fxChannels.begin(), fxChannels.end(), channel) == fxChannels.end())
                            fxChannels.push_back(channel);
                    for (PDeviceNode* channel : fxChannels)
                        if (!device && MDevicePath::beginsWith(third, mixer->getFirstInsertName(channel)))
                            device = channel;
                    if (device) {
                        descriptor = &sendDescriptor;
                        mixer->removePendingFxChannel(device);
                    }
                } else if (MDevicePath::isSynthFolder(path[1])) {
                    std::vector<std::string> names;
                    for (int32_t i = 0; i < mixer->getInstrumentCount(); ++i) {
                        PDeviceNode* instrument = mixer->getInstrument(i);
                        names.emplace_back(instrument ? conversionNodeName(instrument) : "");
                    }
                    const int32_t match = MDevicePath::matchInstrument(names, third);
                    if (match >= 0) {
                        device = mixer->getInstrument(match);
                        joinsDeviceTracks = device != nullptr;
                    }
                } else if (MDevicePath::isMasterInsertFolder(path[1])) {
                    masterInsertTracks.push_back(track);
                    continue;
                }
            }
        }
        if (!device) {
            unbound.push_back(track);
            continue;
        }
        relinkDeviceTrack(track, device, descriptor);
        trackOf.emplace(device, track);
        if (joinsDeviceTracks)
            found.deviceTracks.push_back(track);
    }

    // The master inserts' old tracks hand their automation to the mixer's track and go.
    if (!masterInsertTracks.empty()) {
        if (!found.mixerTrack) {
            auto made = Orvantide::IPtr<MDeviceTrackEvent>::adopt(new MDeviceTrackEvent(m_root.get(), nullptr, 0));
            conversionMoveTrack(made.get(), m_root->getNode(), -1);
            found.mixerTrack = made.get();
            if (mainOutput)
                trackOf.emplace(mainOutput, made.get());
        }
        for (MTrackEvent* track : masterInsertTracks) {
            for (MTrackEvent* lane : conversionAutomationOf(track)) {
                if (lane->hasFlag(kVirtualGroupMember))
                    lane->clearFlags(kVirtualGroupMember);
                conversionMoveAutomation(lane, found.mixerTrack);
            }
        }
        (void)m_root->removeTracks(masterInsertTracks);
    }

    // What found no device goes only when the user agrees: it takes its automation with it.
    bool removed = false;
    std::vector<MTrackEvent*> lost;
    for (MTrackEvent* track : unbound)
        if (track->getChannelLink() && !track->getChannelLink()->getDevice())
            lost.push_back(track);
    if (!lost.empty() && askToRemove(lost))
        removed = m_root->removeTracks(lost);

    if (mixer) {
        // FX channels without a track get one.
        std::vector<PDeviceNode*> pending;
        for (int32_t i = 0; i < mixer->getPendingFxChannelCount(); ++i)
            if (PDeviceNode* channel = mixer->getPendingFxChannel(i))
                pending.push_back(channel);
        for (PDeviceNode* channel : pending) {
            const int32_t kind = MDeviceTrackEvent::kindOf(channel);
            auto made = Orvantide::IPtr<MDeviceTrackEvent>::adopt(new MDeviceTrackEvent(m_root.get(), channel, kind));
            PConnDesc send(kMultitrackDevice, kMultitrackSendNumber);
            send.setKind(kLinkNone);
            made->getChannelLink()->setConnection(send);
            if (kind == 7 && found.effectsTrack)
                for (MTrackEvent* lane : conversionAutomationOf(found.effectsTrack))
                    if (mixer->getParameterDevice(lane) == channel)
                        conversionMoveAutomation(lane, made.get());
            conversionMoveTrack(made.get(), getDeviceFolderList(kind, nullptr, channel), -1);
            send.setKind(PConnDesc::kNameAndNumber);
            made->getChannelLink()->setConnection(send);
            trackOf.emplace(channel, made.get());
        }
        mixer->refreshPendingFxChannels();

        // Every instrument and channel without a track gets one.
        std::vector<PDeviceNode*> devices;
        for (int32_t i = 0; i < mixer->getInstrumentCount(); ++i)
            devices.push_back(mixer->getInstrument(i));
        for (int32_t i = 0; i < mixer->countMixerChannels(); ++i)
            devices.push_back(mixer->mixerChannelAt(i));
        for (PDeviceNode* device : devices) {
            if (!device || conversionBoundTo(found.deviceTracks, device) || trackOf.count(device) != 0)
                continue;
            const int32_t kind = MDeviceTrackEvent::kindOf(device);
            auto made = Orvantide::IPtr<MDeviceTrackEvent>::adopt(new MDeviceTrackEvent(m_root.get(), device, kind));
            made->getChannelLink()->setConnection(PConnDesc(conversionNodeName(device)));
            conversionMoveTrack(made.get(), getDeviceFolderList(kind, nullptr, device), -1);
            trackOf.emplace(device, made.get());
        }
        m_root->getNode()->addFlags(MDataNode::kChangeMembership);

        // The old effects track hands each automation track to its device's track.
        if (found.effectsTrack) {
            for (MTrackEvent* lane : conversionAutomationOf(found.effectsTrack)) {
                PDeviceNode* device = mixer->getParameterDevice(lane);
                if (!device)
                    continue;
                MTrackEvent*& owner = trackOf[device];
                if (!owner) {
                    const int32_t kind = MDeviceTrackEvent::kindOf(device);
                    auto made = Orvantide::IPtr<MDeviceTrackEvent>::adopt(new MDeviceTrackEvent(m_root.get(), device, kind));
                    made->getChannelLink()->setConnection(PConnDesc(conversionNodeName(device)));
                    made->setName(device->getDeviceName().getText());
                    conversionMoveTrack(made.get(), getDeviceFolderList(kind, nullptr, device), -1);
                    owner = made.get();
                }
                conversionMoveAutomation(lane, owner);
            }
        }

        // The old mixer track stands for the main output.
        if (found.mixerTrack && mainOutput) {
            if (MTrack* link = found.mixerTrack->getChannelLink()) {
                link->setDevice(mainOutput);
                link->setConnection(PConnDesc(conversionNodeName(mainOutput)));
            }
            conversionMoveTrack(found.mixerTrack,
                                getDeviceFolderList(MDeviceTrackEvent::kindOf(mainOutput), nullptr, mainOutput), 0);
        }
    }

    // The old effects track and the effect folder go once nothing is left in them: what could not be
    // placed stays where the user can see it.
    if (found.effectsTrack && conversionAutomationOf(found.effectsTrack).empty() && mixer)
        (void)m_root->removeTracks({found.effectsTrack});
    if (auto* folder = castTo<MTrackEvent>(findDeviceFolder(2)); folder && folder->getNode() && folder->getNode()->getCount() == 0)
        (void)m_root->removeTracks({folder});
    return removed;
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
    MDataNode* list = getDeviceFolderList(kind, macro.get(), node);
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
