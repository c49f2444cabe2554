#pragma once

#include <array>
#include <cstdint>

#include "midi/parts/imidipart2.h"
#include "project/mlistnode.h"
#include "project/mpartevent.h"

class MGridQuantize;
class MidiChannelStates;

// The content of a MIDI part: a part node holding MIDI events (and meta and score events) in the
// part's own time. Several part events may share one; before its change is announced, every MIDI
// part event that uses it rebuilds its controller table.
//
// Binary form (class version 1; version 0 is the plain part-node form): the node, int32 event count,
// a byte K and K class records, then per event a kind byte and the event: kind 0 a general archived
// object, any other kind the status byte of a MIDI event that follows in its compact form.
// Content under the root's lock; user-interface thread for edits.
class MMidiPart : public MPartNode {
    CM_DECLARE_CLASS(MMidiPart, MPartNode)
public:
    explicit MMidiPart(const char* name = nullptr) : MPartNode(name) {}
    // The events are copied with the node.
    MMidiPart(const MMidiPart& other) = default;

    // A failed event read ends the read with failure; the events read before stay. An unknown kind
    // byte or an event count larger than the bytes left is malformed input (kRecordError).
    bool readObject(FObjectArchiveBase& archive) override;
    bool writeObject(FObjectArchiveBase& archive) override;

    // The controller tables of the part events that use the node follow the content, before the
    // change is announced.
    void deferChanged(int32_t message) override;
};

// A MIDI part on a track: placement (start, length, offset into its content, Z-order as the part's
// priority, -1 when new), the play parameters (transpose, velocity offset, its own quantize preset,
// root key, transpose lock, musical tempo) and the table of the last controller values inside the
// played range, per channel, from which the track chases controllers after a locate.
// Plug-ins see it as Orvantide::IMidiPart2 (and IMidiPart). User-interface thread.
class MMidiPartEvent : public MPartEvent, public Orvantide::IMidiPart2 {
    CM_DECLARE_CLASS(MMidiPartEvent, MPartEvent)
public:
    static constexpr uint32_t kRootKeyKey = fourCC('S', 'K', 'E', 'Y');       // 0x59454B53
    static constexpr uint32_t kTransposeLockKey = fourCC('G', 'T', 'p', 'L'); // 0x4C705447
    static constexpr uint32_t kMusicalTempoKey = fourCC('M', 'T', 'p', 'o');  // 0x6F70544D
    static constexpr int32_t kChannels = 16;
    static constexpr int32_t kControllers = 128;
    // Controllers 120-127 are channel-mode messages, never chased.
    static constexpr int32_t kFirstModeController = 120;

    static constexpr Orvantide::tresult kResultUnexpected = static_cast<Orvantide::tresult>(0x8000FFFFu);

    MMidiPartEvent();
    // With new content of that name in that domain.
    MMidiPartEvent(const char* name, const TTimeDomain& domain);
    // A full copy: content of its own naming this part its owner.
    MMidiPartEvent(const MMidiPartEvent& other) : MMidiPartEvent(other, false) {}
    // With share set, the copy uses the same content.
    MMidiPartEvent(const MMidiPartEvent& other, bool share);
    ~MMidiPartEvent() override;

    // Mode 1: an empty part with new content of the same name and domain; mode 2: a copy sharing
    // the content; otherwise a full copy.
    [[nodiscard]] Orvantide::IPtr<MEvent> clone(int32_t mode) const override;
    using MPartEvent::clone;

    // ---- FUnknown
    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    uint32_t addRef() override { return CmObject::addRef(); }
    uint32_t release() override { return CmObject::release(); }

    // Messages go to the content; 0 without content.
    int32_t notify(FMessage& message) override;

    // ---- MEvent
    void setLength(double length) override;
    void setOffset(double offset) override;
    // The "midi" type (any case) besides the part kinds.
    bool answersType(const char* name) const override;
    // After a binary read, content of its own takes the domain of the first node the part is
    // placed in (once).
    void setParentNode(MDataNode* node) override;
    bool split(MContext& context, double position, Orvantide::IPtr<MEvent>& left,
               Orvantide::IPtr<MEvent>& right) override;
    MEditMethods* editMethods() const override;
    int16_t getTranspose() const override { return m_transpose; }
    int16_t getRootKey() const override;
    bool isTransposeLocked() const override;
    bool getMusicalTempo(double& tempo) const override;

    // ---- Orvantide::IMidiPart2
    int16_t getTranspose() override { return m_transpose; }
    Orvantide::tresult setTranspose(int16_t value, Orvantide::FUnknown* edit,
                                    Orvantide::FUnknown* context) override;
    int16_t getVelocity() override { return m_velocity; }
    Orvantide::tresult setVelocity(int16_t value, Orvantide::FUnknown* edit,
                                   Orvantide::FUnknown* context) override;
    Orvantide::tresult createData(const char* name, Orvantide::FUnknown* owner) override;
    // The same for a project object.
    Orvantide::tresult createData(const char* name, CmObject* owner);

    // ---- parameters
    int32_t getZOrder() const { return getPriority(); }
    // Whether the content takes the domain of the node the part is next placed in.
    bool adoptsDomain() const { return m_adoptDomain; }
    void setTransposeValue(int16_t value) { m_transpose = value; }
    int16_t getVelocityValue() const { return m_velocity; }
    void setVelocityValue(int16_t value) { m_velocity = value; }
    // The part's own preset (owned); null only after an attribute read that held none.
    MGridQuantize* getQuantize() const { return m_quantize.get(); }
    // -1 removes the key.
    void setRootKey(int16_t key);
    void setTransposeLocked(bool locked);
    void setMusicalTempo(double tempo);
    // From another MIDI part (a split's source): lane, transpose, velocity, a copy of its quantize
    // preset, its transpose lock and its root key.
    void copyPartParameters(MMidiPartEvent& other);

    // ---- controller table
    // The last value of each controller inside offset..offset + length (both ends included), per
    // channel. Skipped while the part records unless forced.
    void rebuildControllerValues(bool forced);
    // -1 when the part holds no value of that controller on that channel (or out of range).
    int32_t getControllerValue(int32_t channel, int32_t controller) const;
    bool hasControllerValues(int32_t channel) const;
    // Records a control change for each held value into the channel states, channel and controller
    // in order, unless the chase filter excludes controllers or the MIDI filter drops them.
    void emitControllerValues(MidiChannelStates& states) const;

    // ---- stored forms (class version 2)
    // The part form, then int32 Z-order, int16 transpose (read from version 1), int16 velocity (read
    // from version 2). A read outside an in-process copy marks the part to adopt its track's domain.
    bool readObject(FObjectArchiveBase& archive) override;
    bool writeObject(FObjectArchiveBase& archive) override;
    // The part keys, then "Z-Order", "Transpose", "Velocity" (each when not 0) and "Quantize".
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

private:
    void makeContent(const char* name, const TTimeDomain& domain);
    void enterController(int32_t channel, int32_t controller, int32_t value);
    void clearControllerValues();

    int16_t m_transpose = 0;
    int16_t m_velocity = 0;
    // Kept apart from the stored flag word: a read part writes the same bytes again.
    bool m_adoptDomain = false;
    Orvantide::IPtr<MGridQuantize> m_quantize;
    std::array<std::array<int8_t, kControllers>, kChannels> m_controllers{};
    std::array<uint8_t, kChannels> m_channelMarks{};
};
