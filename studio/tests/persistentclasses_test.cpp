// Every class that files may create comes back from each stored form it has. Linked with every
// library up to the studio, so the list seen here is the program's.
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "files/path/fnpath.h"
#include "files/ui/cmregularexpression.h"
#include "foundation/archive/fattributes.h"
#include "foundation/archive/fattributesxmlarchive.h"
#include "foundation/archive/fattributevalue.h"
#include "foundation/archive/fintidattribute.h"
#include "foundation/archive/fstringidattribute.h"
#include "foundation/archive/fobjectarchive.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmarray.h"
#include "foundation/object/cmclassdictionary.h"
#include "foundation/object/cmrational.h"
#include "foundation/object/cmstring.h"
#include "foundation/stream/fmemorystream.h"
#include "foundation/value/ustringvalue.h"
#include "project/audio/aclustersegment.h"
#include "project/audio/audiocluster.h"
#include "project/audio/audioformat.h"
#include "project/audio/audiomemorystream.h"
#include "project/audio/mregionmarker.h"
#include "project/audio/aiffrexdata.h"
#include "project/audio/maudiopart.h"
#include "project/audio/mfade.h"
#include "project/audio/paudioeditdata.h"
#include "project/audiofiles/maudioevent.h"
#include "project/audiofiles/maudiotrack.h"
#include "project/audiofiles/maudiotrackevent.h"
#include "studio/ports/pconndesc.h"
#include "project/audiofiles/paudioclip.h"
#include "project/minterpolator.h"
#include "project/mparabolainterpolator.h"
#include "project/mspline.h"
#include "project/mwaveinterpolator.h"
#include "project/pmediadescriptor.h"
#include "project/audio/paudiowarpscale.h"
#include "project/marraynode.h"
#include "project/mdevicetrackevent.h"
#include "project/mmarkerevent.h"
#include "project/msignaturetrackevent.h"
#include "project/mtimesignatureevent.h"
#include "project/audio/mautofadesetting.h"
#include "project/audio/pgriddefinition.h"
#include "project/audio/prhythminfo.h"
#include "project/mbeziercurve.h"
#include "foundation/graphics/upolygon.h"
#include "project/audio/mhitpointevent.h"
#include "foundation/graphics/upen.h"
#include "foundation/graphics/ufontdesc.h"
#include "foundation/text/cmbuffer.h"
#include "project/meventlist.h"
#include "project/mgroupevent.h"
#include "project/mlistnode.h"
#include "project/mpartevent.h"
#include "project/mprojectsetup.h"
#include "project/mtempoevent.h"
#include "project/mtempotrackevent.h"
#include "project/mtrack.h"
#include "project/mtrackevent.h"
#include "project/mtracklist.h"
#include "project/mtransposetrack.h"
#include "project/mversionrecord.h"
#include "project/mvirtualgroup.h"
#include "project/mvirtualgroupevent.h"
#include "studio/ports/aspeakerarrangement.h"
#include "studio/ports/aspeakerproperty.h"
#include "midi/events/mmidievent.h"
#include "midi/files/mmiditrack.h"
#include "studio/automation/mautomationnode.h"
#include "midi/events/mmidinote.h"
#include "midi/events/mmidisysex.h"
#include "midi/parts/mgridquantize.h"
#include "midi/parts/mmidipart.h"
#include "midi/events/mscaleevent.h"
#include "midi/events/msmfevent.h"
#include "midi/channel/pmidichannel.h"

namespace persistentclasses_test {

namespace {

using Holder = Orvantide::IPtr<CmObject>;
using Maker = std::function<Holder()>;

Holder byName(const char* name)
{
    return CmClassDictionary::instance()->createObject(name);
}

// An interpolator of class T over three points, so that lost points would show.
template <class T> Holder curveOf()
{
    auto curve = Holder::adopt(new T);
    auto* c = static_cast<T*>(curve.get());
    c->appendPoint(MPoint(0.0, 0.0));
    c->appendPoint(MPoint(1.0, 0.5));
    c->appendPoint(MPoint(2.0, 1.0));
    return curve;
}

// Each persistent class with the object it is tested with: a sample with state where the default
// would hide a lost field, otherwise the object its creator makes. A class entered on the list
// without a row here fails the completeness test below.
const std::map<std::string, Maker>& rows()
{
    static const std::map<std::string, Maker> s_rows = {
        {"CmArray", [] {
             auto array = Holder::adopt(new CmArray(0, 7));
             auto* a = static_cast<CmArray*>(array.get());
             (void)a->setOwnership(CmContainer::kOwned);
             (void)a->add(new CmString("one"));
             (void)a->add(new CmString("two"));
             return array;
         }},
        {"CmAssociation", [] { return byName("CmAssociation"); }},
        {"MHitPointEvent", [] {
             auto h = Orvantide::IPtr<MHitPointEvent>::adopt(new MHitPointEvent(4410, 0.0f, 33));
             h->setLocked(true);
             return Holder(std::move(h));
         }},
        {"UPen", [] {
             auto p = Holder::adopt(new UPen(UColor::UColorWithRGB(0x123456)));
             auto* pen = static_cast<UPen*>(p.get());
             pen->width = 3;
             pen->lineStyle = 1;
             pen->drawMode = 2;
             pen->factor = 0.5f;
             pen->flag = 1;
             return p;
         }},
        {"UFontDesc", [] { return Holder::adopt(new UFontDesc(0x0022, "DejaVu Sans")); }},
        {"CmBuffer", [] { return Holder::adopt(new CmBuffer("bytes", 5)); }},
        {"CmRational", [] { return Holder::adopt(new CmRational(-7, 3)); }},
        {"MAutoFadeSetting", [] {
             auto s = Orvantide::IPtr<MAutoFadeSetting>::adopt(new MAutoFadeSetting);
             s->setAutoFadeFlags(0x3);
             s->setFadeLength(0.02);
             s->setFadeInCurve(MFade::makeFadeInRamp(1.0));
             s->setCrossfadeOutCurve(MFade::makeFadeOutRamp(1.0));
             return Holder(std::move(s));
         }},
        {"PGridDefinition", [] {
             auto g = Orvantide::IPtr<PGridDefinition>::adopt(new PGridDefinition);
             (void)g->setTempo(96.0);
             (void)g->setSignature(3, 4);
             (void)g->setBeats(12);
             (void)g->setFirstBeatOffset(0.25);
             return Holder(std::move(g));
         }},
        {"PRhythmInfo", [] {
             auto r = Orvantide::IPtr<PRhythmInfo>::adopt(new PRhythmInfo);
             (void)r->setSignature(6, 8);
             (void)r->setBarsAndBeats(2, 3);
             r->update(48000.0, 96000);
             return Holder(std::move(r));
         }},
        {"MBezierCurve", [] {
             auto c = Holder::adopt(new MBezierCurve(UPoint(1, 2)));
             auto* b = static_cast<MBezierCurve*>(c.get());
             b->setControlPoint1(UPoint(10, -20));
             b->setEndPoint(UPoint(300, 40));
             b->setTieControls(true);
             return c;
         }},
        {"UBrush", [] { return byName("UBrush"); }},
        {"UColor", [] { return byName("UColor"); }},
        {"UPoint", [] { return byName("UPoint"); }},
        {"URect", [] { return byName("URect"); }},
        {"UPolygon", [] {
             auto p = Orvantide::IPtr<UPolygon>::adopt(new UPolygon);
             p->setFromRect(Orvantide::Rect{1, 2, 30, 40});
             return Holder::adopt(p.take());
         }},
        {"CmDate", [] { return byName("CmDate"); }},
        // Needs a component registry to make its delegate again: its round trips are the component
        // tests' business.
        {"CmDelegatingUnknown", [] { return Holder(); }},
        {"CmIDLink", [] { return byName("CmIDLink"); }},
        {"CmIDLinkedList", [] { return byName("CmIDLinkedList"); }},
        {"CmLinkedList", [] { return byName("CmLinkedList"); }},
        {"CmRegularExpression", [] { return Holder::adopt(new CmRegularExpression("ab+c", false)); }},
        {"CmString", [] { return Holder::adopt(new CmString("text")); }},
        {"CmTime", [] { return byName("CmTime"); }},
        {"CmUID", [] { return byName("CmUID"); }},
        {"CmVariant", [] { return byName("CmVariant"); }},
        {"FAttributeValue", [] {
             auto value = Holder::adopt(new FAttributeValue);
             static_cast<FAttributeValue*>(value.get())->setInt64(-3);
             return value;
         }},
        {"AClusterSegment", [] { return Holder::adopt(new AClusterSegment(nullptr, 0, 10, 20)); }},
        {"ASpeakerArrangement", [] { return Holder::adopt(new ASpeakerArrangement(ASpeakerArrangement::kStereo)); }},
        {"ASpeakerProperty", [] { return Holder::adopt(new ASpeakerProperty(5)); }},
        {"Attributes", [] { return Holder::adopt(new FAttributes); }},
        {"AudioFormat", [] { return Holder::adopt(new AudioFormat(48000.0f, 24, 2)); }},
        {"AudioCluster", [] {
             auto stream = Orvantide::IPtr<AudioMemoryStream>::adopt(new AudioMemoryStream(48000.0f, 16, 1, 1));
             const int16_t frames[4] = {1, -2, 300, -400};
             (void)stream->write(4, frames);
             auto cluster = Orvantide::IPtr<AudioCluster>::adopt(new AudioCluster(stream.get()));
             (void)cluster->insertAt(2, 3, nullptr);
             return Holder::share(static_cast<CmObject*>(cluster.get()));
         }},
        {"AudioMemoryStream", [] {
             auto stream = Orvantide::IPtr<AudioMemoryStream>::adopt(new AudioMemoryStream(48000.0f, 16, 1, 2));
             const int16_t frames[4] = {1, -2, 300, -400};
             (void)stream->write(2, frames);
             return Holder::share(static_cast<CmObject*>(stream.get()));
         }},
        {"FAttributes", [] {
             auto tree = Holder::adopt(new FAttributes);
             (void)static_cast<FAttributes*>(tree.get())->setInt64("n", 5);
             return tree;
         }},
        {"FDefaults", [] { return byName("FDefaults"); }},
        {"FFileType", [] { return byName("FFileType"); }},
        {"FIntIDAttribute", [] {
             auto value = Holder::adopt(new FIntIDAttribute(0x41424344u));
             static_cast<FIntIDAttribute*>(value.get())->setDouble(2.5);
             return value;
         }},
        {"FMemoryStream", [] {
             auto stream = Holder::adopt(new FMemoryStream);
             (void)static_cast<FMemoryStream*>(stream.get())->write("\x01\x02\x03", 3);
             return stream;
         }},
        {"FMessage", [] { return byName("FMessage"); }},
        {"FNPath", [] { return Holder::adopt(new FNPath("/home/user/Projects/song.prj", FNPath::kFile)); }},
        {"FNode", [] { return byName("FNode"); }},
        {"FNodeID", [] { return byName("FNodeID"); }},
        {"FStringIDAttribute", [] {
             auto value = Holder::adopt(new FStringIDAttribute("key"));
             static_cast<FStringIDAttribute*>(value.get())->setText("text");
             return value;
         }},
        {"MArrayNode", [] {
             auto node = Holder::adopt(new MArrayNode("Notes"));
             for (double start : {1.0, 2.5}) {
                 auto* part = new MPartEvent;
                 part->setStart(start);
                 part->setLength(0.5);
                 (void)static_cast<MArrayNode*>(node.get())->insert(part);
             }
             return node;
         }},
        {"MDataNode", [] { return Holder::adopt(new MDataNode("Data")); }},
        {"MDeviceTrackEvent", [] {
             auto track = Holder::adopt(new MDeviceTrackEvent);
             auto* t = static_cast<MDeviceTrackEvent*>(track.get());
             t->setStart(2.0);
             // A track is read back only with its device link; a stored height of 0 reads as 35.
             auto link = Orvantide::IPtr<MTrack>::adopt(new MTrack);
             t->setTrack(link.get());
             t->setHeight(40);
             return track;
         }},
        {"MEventList", [] {
             auto list = Holder::adopt(new MEventList);
             auto* l = static_cast<MEventList*>(list.get());
             (void)l->setOwnership(CmContainer::kCounted);
             for (double start : {1.5, 4.0}) {
                 auto* group = new MVirtualGroupEvent("Pair");
                 group->setStart(start);
                 (void)l->add(group);
                 group->releaseReference();
             }
             return list;
         }},
        {"MGroupEvent", [] {
             auto group = Holder::adopt(new MGroupEvent("Group"));
             auto* g = static_cast<MGroupEvent*>(group.get());
             g->setLength(8.0);
             (void)g->createVirtualGroup("Chorus");
             return group;
         }},
        {"MListNode", [] {
             auto node = Holder::adopt(new MListNode("List", true));
             auto* part = new MPartEvent;
             part->setStart(3.0);
             (void)static_cast<MListNode*>(node.get())->insert(part);
             return node;
         }},
        {"MPartNode", [] {
             auto node = Holder::adopt(new MPartNode("Part"));
             auto* part = new MPartEvent;
             part->setStart(1.5);
             part->setVerticalPosition(2);
             (void)static_cast<MPartNode*>(node.get())->insert(part);
             return node;
         }},
        {"MPartEvent", [] {
             auto* content = new MArrayNode("Content");
             auto part = Holder::adopt(new MPartEvent(content));
             content->releaseReference();
             auto* p = static_cast<MPartEvent*>(part.get());
             p->setStart(4.0);
             p->setLength(2.0);
             p->setOffset(0.5);
             p->setFlags(MEvent::kMuted);
             p->setLane(2);
             return part;
         }},
        // Both names of the root: its stored form needs the pool of media/ (round trips in the
        // project's own tests, with a stand-in pool).
        {"MRoot", [] { return Holder(); }},
        {"Root of Engine", [] { return Holder(); }},
        {"MPoint", [] { return Holder::adopt(new MPoint(1.5, -0.25)); }},
        {"MConstantInterpolator", [] { return curveOf<MConstantInterpolator>(); }},
        {"MLinearInterpolator", [] { return curveOf<MLinearInterpolator>(); }},
        {"MStepInterpolator", [] { return curveOf<MStepInterpolator>(); }},
        {"MPowerInterpolator", [] { return curveOf<MPowerInterpolator>(); }},
        // Its points are its curve's own (an equal-power law): the default stands for it.
        {"MEqualPowerInterpolator", [] { return Holder::adopt(new MEqualPowerInterpolator); }},
        {"MSpline", [] { return curveOf<MSpline>(); }},
        {"MFramedSpline", [] { return curveOf<MFramedSpline>(); }},
        {"MConstrainedSpline", [] { return curveOf<MConstrainedSpline>(); }},
        {"MSineInterpolator", [] { return curveOf<MSineInterpolator>(); }},
        {"MTriangleInterpolator", [] { return curveOf<MTriangleInterpolator>(); }},
        {"MSquareInterpolator", [] { return curveOf<MSquareInterpolator>(); }},
        {"MParabolaInterpolator", [] { return curveOf<MParabolaInterpolator>(); }},
        {"PMediaDescriptor", [] {
             auto d = Holder::adopt(new PMediaDescriptor);
             (void)static_cast<PMediaDescriptor*>(d.get())->setOriginTime(2.5);
             return d;
         }},
        {"PAudioEditData", [] { return Holder::adopt(new PAudioEditData); }},
        {"AiffRexData", [] {
             auto r = Holder::adopt(new AiffRexData);
             static_cast<AiffRexData*>(r.get())->addSlice({0, 480, 0.0});
             return r;
         }},
        {"PAudioClip", [] {
             // A clip is read back only over a cluster: a memory stream stands in for the file.
             auto m = Orvantide::IPtr<AudioMemoryStream>::adopt(new AudioMemoryStream(48000.0f, 16, 1, 1));
             (void)m->setFrameCount(100);
             return Holder::adopt(new PAudioClip(m.get()));
         }},
        {"MAudioEvent", [] { return Holder::adopt(new MAudioEvent); }},
        {"MAudioPart", [] { return Holder::adopt(new MAudioPart("Part")); }},
        {"MAudioPartEvent", [] { return Holder::adopt(new MAudioPartEvent); }},
        {"MFadeIn", [] {
             auto f = Holder::adopt(new MFadeIn);
             static_cast<MFadeIn*>(f.get())->setLength(10.0);
             return f;
         }},
        {"MFadeOut", [] { return Holder::adopt(new MFadeOut); }},
        {"MCrossFade", [] { return Holder::adopt(new MCrossFade); }},
        {"MRegionMarker", [] {
             auto marker = Holder::adopt(new MRegionMarker("Take 1"));
             auto* r = static_cast<MRegionMarker*>(marker.get());
             r->setStart(100);
             r->setLength(500);
             r->setOrigin(12.5);
             r->setSnap(150);
             return marker;
         }},
        {"PWarpTab", [] { return Holder::adopt(new PWarpTab(44100, 960)); }},
        {"PAudioWarpScale", [] {
             auto scale = Holder::adopt(new PAudioWarpScale);
             auto* s = static_cast<PAudioWarpScale*>(scale.get());
             (void)s->insertTab(new PWarpTab(0, 0));
             (void)s->insertTab(new PWarpTab(44100, 960));
             return scale;
         }},
        {"MTempoEvent", [] { return Holder::adopt(new MTempoEvent(960.0, 75.0f, MTempoEvent::kRamp)); }},
        {"MTempoTrackEvent", [] {
             auto track = Orvantide::IPtr<MTempoTrackEvent>::adopt(new MTempoTrackEvent(100.0f));
             (void)track->setTempoAt(1920.0, 50.0f, MTempoEvent::kRamp);
             (void)track->setRehearsalTempo(90.0f);
             track->setFixedMode(true);
             return Holder::adopt(track.take());
         }},
        {"MMidiNote", [] {
             auto* n = new MMidiNote(61, 99);
             n->setStart(480);
             n->setChannel(3);
             n->setLength(120);
             n->setInitialOffsets(5, -5);
             n->setData3(40);
             return Holder::adopt(n);
         }},
        {"MChordEvent", [] {
             auto* c = new MChordEvent;
             c->setData1(60);
             c->setChord(7);
             c->setStart(960);
             return Holder::adopt(c);
         }},
        {"MSmfEvent", [] {
             const uint8_t d[] = {'H', 'i'};
             auto* e = new MSmfEvent(0x01, d, 3);
             e->setStart(1.5);
             return Holder::adopt(e);
         }},
        {"PMidiChannel", [] { return Holder::adopt(new PMidiChannel("Keys", "Keys Channel", nullptr)); }},
        {"MScaleEvent", [] {
             auto* s = new MScaleEvent;
             s->setScaleRoot(2);
             s->setScaleMask(static_cast<int32_t>(0xB5AB5AB5u));
             return Holder::adopt(s);
         }},
        {"MMidiController", [] {
             auto* c = new MMidiController(7, 100);
             c->setChannel(2);
             c->setStart(10);
             return Holder::adopt(c);
         }},
        {"MMidiPolyPressure", [] { return Holder::adopt(new MMidiPolyPressure(60, 30)); }},
        {"MMidiProgramChange", [] { return Holder::adopt(new MMidiProgramChange(5)); }},
        {"MMidiAfterTouch", [] { return Holder::adopt(new MMidiAfterTouch(44)); }},
        {"MMidiPitchBend", [] { return Holder::adopt(new MMidiPitchBend(3, 64)); }},
        {"MMidiSysex", [] {
             return Holder::adopt(new MMidiSysex(std::vector<uint8_t>{0xF0, 0x43, 0x10, 0xF7}, 0));
         }},
        {"MMidiPart", [] {
             auto p = Holder::adopt(new MMidiPart("Part"));
             auto* n = new MMidiNote(60, 90);
             n->setStart(1.0);
             (void)static_cast<MMidiPart*>(p.get())->insert(n);
             return p;
         }},
        {"MMidiPartEvent", [] { return Holder::adopt(new MMidiPartEvent("P", TTimeDomain())); }},
        {"MGridQuantize", [] { return Holder::adopt(new MGridQuantize); }},
        {"MMidiTrackEvent", [] { return Holder(); }},
        {"MAudioTrack", [] {
             auto t = Orvantide::IPtr<MAudioTrack>::adopt(new MAudioTrack);
             t->setSoloBit(true);
             return Holder::adopt(t.take());
         }},
        // Only read: old archives name the audio track so, and it comes back as MAudioTrackEvent.
        {"MAudioTrackFolder", [] { return Holder(); }},
        {"MAudioTrackEvent", [] {
             auto t = Orvantide::IPtr<MAudioTrackEvent>::adopt(
                 new MAudioTrackEvent(nullptr, PConnDesc("Disk", 0), "Audio 1"));
             t->setHeight(MTrackEvent::kDefaultHeight);
             return Holder::adopt(t.take());
         }},
        {"MMidiTrack", [] {
             auto* t = new MMidiTrack;
             t->setMidiChannel(3);
             t->setBank(300);
             t->setProgram(5);
             return Holder::adopt(t);
         }},
        {"MAutomationNode", [] {
             auto* n = new MAutomationNode;
             n->setDisplayFlags(5);
             (void)n->setExpanded(true);
             return Holder::adopt(n);
         }},
        {"MTransposeEvent", [] { return Holder::adopt(new MTransposeEvent(480.0, -7)); }},
        {"MTransposeTrackNode", [] {
             auto node = Orvantide::IPtr<MTransposeTrackNode>::adopt(new MTransposeTrackNode("Transpose"));
             (void)node->insert(new MTransposeEvent(960.0, 3));
             return Holder::adopt(node.take());
         }},
        {"MTransposeTrackEvent", [] {
             auto track = Orvantide::IPtr<MTransposeTrackEvent>::adopt(new MTransposeTrackEvent);
             track->setBound(true, true);
             track->setHeight(MTrackEvent::kDefaultHeight);
             (void)track->getNode()->insert(new MTransposeEvent(0.0, 5));
             return Holder::adopt(track.take());
         }},
        {"MTrack", [] { return Holder::adopt(new MTrack); }},
        // Its attribute form needs the track's device link in a project (round trips in the project's
        // own folder-track tests).
        {"MFolderTrack", [] { return Holder(); }},
        {"MMarkerEvent", [] { return Holder::adopt(new MMarkerEvent(2.5, 3, "Chorus")); }},
        {"MRangeMarkerEvent", [] { return Holder::adopt(new MRangeMarkerEvent(1.0, 4.0, 2)); }},
        {"MCycleEvent", [] {
             auto locator = Holder::adopt(new MCycleEvent);
             static_cast<MCycleEvent*>(locator.get())->setMarkerId(1);
             return locator;
         }},
        // Its stored forms are the track base's, which need a device link (round trip of the binary
        // form in the project's own tests).
        {"MMarkerTrackEvent", [] { return Holder(); }},
        {"MTimeSignatureEvent", [] { return Holder::adopt(new MTimeSignatureEvent(3840, 7, 8)); }},
        {"MSignatureTrackEvent", [] {
             auto track = Orvantide::IPtr<MSignatureTrackEvent>::adopt(new MSignatureTrackEvent(6, 8));
             track->setSignatureAt(2880, 5, 4);
             return Holder::adopt(track.take());
         }},
        {"TSignatureTrack", [] {
             // The older name makes an empty signature track, which reads back as 4/4: give it 3/4.
             auto track = byName("TSignatureTrack");
             if (auto* signature = castTo<MSignatureTrackEvent>(track.get()))
                 (void)signature->addDefaultSignature(3, 4);
             return track;
         }},
        {"MTrackEvent", [] {
             auto content = Orvantide::IPtr<MPartNode>::adopt(new MPartNode("Lead"));
             auto link = Orvantide::IPtr<MTrack>::adopt(new MTrack);
             auto track = Holder::adopt(new MTrackEvent(content.get(), link.get()));
             auto* t = static_cast<MTrackEvent*>(track.get());
             t->setHeight(60);
             t->setDelay(0.5);
             t->setLaneMode(1);
             return track;
         }},
        {"MTrackList", [] {
             auto list = Holder::adopt(new MTrackList("Tracks"));
             (void)static_cast<MTrackList*>(list.get())->insert(new MPartEvent);
             return list;
         }},
        {"MVirtualGroup", [] { return Holder::adopt(new MVirtualGroup("Members")); }},
        {"MVirtualGroupEvent", [] {
             auto group = Holder::adopt(new MVirtualGroupEvent("Verse"));
             static_cast<MVirtualGroupEvent*>(group.get())->setLength(3.0);
             return group;
         }},
        {"PAppVersion", [] {
             auto record = Orvantide::IPtr<PAppVersion>::adopt(new PAppVersion("App", "1.2", 310));
             record->setFlavour("Studio");
             return Holder::adopt(record.take());
         }},
        {"Application Version", [] { return Holder::adopt(new PAppVersion("App", "0.9", 150)); }},
        {"PArrangeSetup", [] {
             auto setup = Orvantide::IPtr<PArrangeSetup>::adopt(new PArrangeSetup);
             setup->setStart(2.0);
             setup->setDisplayOffset(-1.0);
             setup->setSampleRate(48000.0);
             (void)setup->setPullFactor(0.999);
             setup->setSampleSize(24);
             setup->setPanLaw(5);
             setup->setRecordFileType(1);
             return Holder::adopt(setup.take());
         }},
        // Both names of the project document: it holds a root (round trips in the project's own tests).
        {"PArrangement", [] { return Holder(); }},
        {"Project", [] { return Holder(); }},
        {"PMixerGroupValue", [] { return byName("PMixerGroupValue"); }},
        {"PMixerGroupdBValue", [] { return byName("PMixerGroupdBValue"); }},
        {"PMixerSet", [] { return byName("PMixerSet"); }},
        {"PMixerSetFolder", [] { return byName("PMixerSetFolder"); }},
        {"TFixedSignatureTrack", [] { return byName("TFixedSignatureTrack"); }},
        {"TSingleTempoTrack", [] { return byName("TSingleTempoTrack"); }},
        {"TTempoTrack", [] {
             // The older name makes an empty tempo track; one without events cannot be stored.
             auto track = byName("TTempoTrack");
             if (auto* tempo = castTo<MTempoTrackEvent>(track.get()))
                 (void)tempo->setTempoAt(0.0, 140.0f, MTempoEvent::kJump);
             return track;
         }},
        {"TTime", [] { return byName("TTime"); }},
        {"TTimeValue", [] { return byName("TTimeValue"); }},
        {"UFloatValue", [] { return byName("UFloatValue"); }},
        {"UStringListValue", [] { return byName("UStringListValue"); }},
        {"UStringValue", [] { return Holder::adopt(new UStringValue("value")); }},
        {"URecentStringListValue", [] { return byName("URecentStringListValue"); }},
        {"UValue", [] { return byName("UValue"); }},
    };
    return s_rows;
}

std::string bytesOf(const FMemoryStream& stream)
{
    return std::string(reinterpret_cast<const char*>(stream.getData()), static_cast<size_t>(stream.getSize()));
}

std::string archived(CmObject* object)
{
    FMemoryStream stream;
    FObjectArchive writer(&stream, true);
    EXPECT_TRUE(writer.writeObject(object));
    EXPECT_EQ(writer.getError(), 0);
    return bytesOf(stream);
}

Holder unarchived(const std::string& bytes, const char* className)
{
    FMemoryStream stream;
    EXPECT_EQ(stream.write(bytes.data(), static_cast<int64_t>(bytes.size())), static_cast<int64_t>(bytes.size()));
    stream.rewind();
    FObjectArchive reader(&stream, false);
    auto object = reader.readObject(className);
    EXPECT_EQ(reader.getError(), 0);
    return object;
}

// A tree holding the object as its one value, in the XML form; IDs are addresses and are masked.
std::string asXml(CmObject* object)
{
    auto tree = Orvantide::IPtr<FAttributes>::adopt(new FAttributes);
    (void)tree->setPlainObject("v", object);
    auto stream = Orvantide::IPtr<FMemoryStream>::adopt(new FMemoryStream);
    FAttributesXmlArchive writer(stream.get(), true);
    EXPECT_TRUE(writer.writeAttributes("Test", *tree));
    return std::regex_replace(bytesOf(*stream), std::regex("ID=\"-?[0-9]+\""), "ID=\"#\"");
}

Holder fromXml(CmObject* object)
{
    auto tree = Orvantide::IPtr<FAttributes>::adopt(new FAttributes);
    (void)tree->setPlainObject("v", object);
    auto stream = Orvantide::IPtr<FMemoryStream>::adopt(new FMemoryStream);
    {
        FAttributesXmlArchive writer(stream.get(), true);
        EXPECT_TRUE(writer.writeAttributes("Test", *tree));
    }
    stream->rewind();
    auto back = Orvantide::IPtr<FAttributes>::adopt(new FAttributes);
    FAttributesXmlArchive reader(stream.get(), false);
    EXPECT_TRUE(reader.readAttributes("Test", *back)) << reader.getErrorText();
    return back->getObject("v");
}

Holder fromBinaryAttributes(CmObject* object)
{
    auto tree = Orvantide::IPtr<FAttributes>::adopt(new FAttributes);
    (void)tree->setPlainObject("v", object);
    const std::string bytes = archived(tree.get());
    Holder back = unarchived(bytes, "FAttributes");
    auto* attributes = castTo<FAttributes>(back.get());
    return attributes ? attributes->getObject("v") : nullptr;
}

bool hasAttributeForm(CmObject* object)
{
    auto probe = Orvantide::IPtr<FAttributes>::adopt(new FAttributes);
    return object->storeAttributes(*probe);
}

} // namespace

TEST(PersistentClasses, EveryListedClassHasARoundTripRow)
{
    for (const std::string& name : FPersistentClasses::names())
        EXPECT_TRUE(rows().count(name)) << name << " may be made from files but has no row in this table";
    for (const auto& row : rows())
        EXPECT_TRUE(FPersistentClasses::contains(row.first.c_str())) << row.first << " is not on the list";
}

TEST(PersistentClasses, EveryListedClassComesBackFromEachStoredForm)
{
    for (const auto& [name, make] : rows()) {
        if (!FPersistentClasses::contains(name.c_str()))
            continue;
        Holder sample = make();
        if (!sample)
            continue;
        const char* className = sample->getClassName();

        const std::string bytes = archived(sample.get());
        Holder back = unarchived(bytes, className);
        ASSERT_TRUE(back) << name << ": binary object archive";
        EXPECT_STREQ(back->getClassName(), className);
        EXPECT_EQ(archived(back.get()), bytes) << name << ": binary object archive";

        if (!hasAttributeForm(sample.get()))
            continue;
        const std::string xml = asXml(sample.get());
        Holder fromText = fromXml(sample.get());
        ASSERT_TRUE(fromText) << name << ": XML attribute form";
        EXPECT_STREQ(fromText->getClassName(), className);
        EXPECT_EQ(asXml(fromText.get()), xml) << name << ": XML attribute form";

        Holder fromBinary = fromBinaryAttributes(sample.get());
        ASSERT_TRUE(fromBinary) << name << ": binary attribute form";
        EXPECT_STREQ(fromBinary->getClassName(), className);
        EXPECT_EQ(asXml(fromBinary.get()), xml) << name << ": binary attribute form";
    }
}

}  // namespace persistentclasses_test
