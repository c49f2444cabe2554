#pragma once

#include <cstdint>

#include "midi/events/imidievent.h"
#include "project/mevent.h"

// One MIDI message at a position inside a MIDI part: a channel 0 to 15 and up to three data bytes.
// The kind of message is the class (notes, poly pressure, controllers, program changes,
// aftertouch, pitch bend, SysEx, and the internal chord and scale kinds), each answering its status.
// The value that controller lanes and editors show is the kind's (table in each class), pitch bend
// joining its two bytes into 14 bits.
//
// Stored forms: binary (start, channel, data1, data2, flags, the attribute list; older files stop
// earlier, by the stored version of "MMidiEvent"), attributes ("Start", "Channel", "Data1", "Data2",
// "Flags", the attribute list; keys at their default are not written).
//
// Components and filter plug-ins reach the event through Orvantide::IMidiEvent, whose setters are
// undoable inside a project edit and refuse values outside the MIDI ranges.
// Reference counted; the part's event list owns its events. User-interface thread.
class MMidiEvent : public MEvent, public Orvantide::IMidiEvent {
    CM_DECLARE_CLASS(MMidiEvent, MEvent)
public:
    // Status codes of the kinds without a MIDI status of their own.
    static constexpr int32_t kScaleStatus = 22;
    static constexpr int32_t kChordStatus = 112;

    MMidiEvent();
    MMidiEvent(const MMidiEvent& other);

    // ---- FUnknown
    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    uint32_t addRef() override { return CmObject::addRef(); }
    uint32_t release() override { return CmObject::release(); }

    // ---- the kind
    virtual int32_t getMidiStatus() const = 0;
    // The text key of the kind's name ("Note", "Controller", ...).
    virtual const char* getKindName() const = 0;

    // ---- the message; the plain setters are for the model's own code
    int32_t getChannel() const { return m_channel; }
    int32_t getData1() const { return m_data1; }
    int32_t getData2() const { return m_data2; }
    int32_t getData3() const { return m_data3; }
    // Channels above 15 (and below 0) are ignored.
    virtual void setChannel(int32_t channel);
    // The low 8 bits.
    virtual void setData1(int32_t value) { m_data1 = static_cast<uint8_t>(value); }
    virtual void setData2(int32_t value) { m_data2 = static_cast<uint8_t>(value); }
    virtual void setData3(int32_t value) { m_data3 = static_cast<uint8_t>(value); }
    virtual int32_t getValue() const { return m_data2; }
    virtual void setValue(int32_t value) { setData2(value); }
    virtual int32_t getMaxValue() const { return 127; }
    float getNormalizedValue() const
    {
        return static_cast<float>(static_cast<double>(getValue()) / static_cast<double>(getMaxValue()));
    }
    virtual bool isCentered() const { return false; }
    // The nearest event after (before) this one along the list with the same class, and for poly
    // pressure and controllers the same number; null when none. No reference added.
    MMidiEvent* nextOfKind() const;
    MMidiEvent* previousOfKind() const;
    // Controller lanes show centred kinds around this value (64; 8192 for pitch bend).
    int32_t getCenterValue() const { return static_cast<int32_t>(getMaxValue() * 0.5 + 0.5); }
    int32_t getSignedValue() const { return getValue() - getCenterValue(); }
    // Whether the event plays for a purpose: 0 chasing (the chase filter of the MIDI setup decides),
    // 1 chasing of programs only; true for any other purpose.
    bool isPlayableFor(int32_t purpose) const;

    // ---- MEvent
    void setStart(double position) override { m_start = position; }
    double getStart() const override { return m_start; }
    // Up to the next event of the kind; 2147483647 when none follows. Notes keep a length.
    void setLength(double length) override { (void)length; }
    double getLength() const override;
    void setVerticalPosition(int32_t value) override { setData1(value); }
    int32_t getVerticalPosition() const override { return m_data1; }
    MDataNode* getParentNode() const override { return m_parentNode; }
    void setParentNode(MDataNode* node) override { m_parentNode = node; }
    void setName(const char* name) override { (void)name; }
    // The kind's name, translated.
    const char* getName() const override;
    bool isMidiEvent() const override { return true; }
    bool isPointEvent() const override { return true; }

    // ---- stored forms
    bool writeObject(FObjectArchiveBase& archive) override;
    bool readObject(FObjectArchiveBase& archive) override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

    // ---- Orvantide::IMidiEvent
    int32_t getStatus() override { return getMidiStatus(); }
    int32_t getChannel() override { return m_channel; }
    Orvantide::tresult setChannel(Orvantide::FUnknown* context, int32_t value, Orvantide::FUnknown* edit) override;
    int32_t getData1() override { return m_data1; }
    Orvantide::tresult setData1(Orvantide::FUnknown* context, int32_t value, Orvantide::FUnknown* edit) override;
    int32_t getData2() override { return m_data2; }
    Orvantide::tresult setData2(Orvantide::FUnknown* context, int32_t value, Orvantide::FUnknown* edit) override;
    int32_t getData3() override { return m_data3; }
    Orvantide::tresult setData3(Orvantide::FUnknown* context, int32_t value, Orvantide::FUnknown* edit) override;

    // Which byte a data command changes.
    enum class Field : int32_t { kChannel, kData1, kData2, kData3 };
    int32_t getField(Field field) const;
    void setField(Field field, int32_t value);

    // Registers the creators of the kinds with the host classes (once, at start-up).
    static void registerHostClasses();

protected:
    // The channel as stored, for SysEx whose channel byte is its status.
    void storeChannelByte(uint8_t value) { m_channel = value; }
    MMidiEvent* walkOfKind(bool forward) const;

private:
    Orvantide::tresult changeThroughInterface(Field field, Orvantide::FUnknown* context, int32_t value,
                                              Orvantide::FUnknown* edit);

    MDataNode* m_parentNode = nullptr; // not referenced: the node holds the event
    double m_start = -1.0;
    uint8_t m_channel = 0;
    uint8_t m_data1 = 0;
    uint8_t m_data2 = 0;
    uint8_t m_data3 = 0;
};

// Poly pressure: data1 the key, data2 the pressure (the value).
class MMidiPolyPressure : public MMidiEvent {
    CM_DECLARE_CLASS(MMidiPolyPressure, MMidiEvent)
public:
    MMidiPolyPressure() = default;
    MMidiPolyPressure(int32_t key, int32_t pressure);
    MMidiPolyPressure(const MMidiPolyPressure&) = default;
    int32_t getMidiStatus() const override { return 160; }
    const char* getKindName() const override { return "Poly Pressure"; }
};

// A control change: data1 the controller number, data2 its value. Pan (10) is centred.
class MMidiController : public MMidiEvent {
    CM_DECLARE_CLASS(MMidiController, MMidiEvent)
public:
    MMidiController() = default;
    MMidiController(int32_t number, int32_t value);
    MMidiController(const MMidiController&) = default;
    int32_t getMidiStatus() const override { return 176; }
    const char* getKindName() const override { return "Controller"; }
    bool isCentered() const override { return getData1() == 10; }
};

// A program change: data1 the program (the value).
class MMidiProgramChange : public MMidiEvent {
    CM_DECLARE_CLASS(MMidiProgramChange, MMidiEvent)
public:
    MMidiProgramChange() = default;
    explicit MMidiProgramChange(int32_t program);
    MMidiProgramChange(const MMidiProgramChange&) = default;
    int32_t getMidiStatus() const override { return 192; }
    const char* getKindName() const override { return "Program Change"; }
    int32_t getValue() const override { return getData1(); }
    void setValue(int32_t value) override { setData1(value); }
};

// Channel aftertouch: data1 the pressure (the value).
class MMidiAfterTouch : public MMidiEvent {
    CM_DECLARE_CLASS(MMidiAfterTouch, MMidiEvent)
public:
    MMidiAfterTouch() = default;
    explicit MMidiAfterTouch(int32_t pressure);
    MMidiAfterTouch(const MMidiAfterTouch&) = default;
    int32_t getMidiStatus() const override { return 208; }
    const char* getKindName() const override { return "Aftertouch"; }
    int32_t getValue() const override { return getData1(); }
    void setValue(int32_t value) override { setData1(value); }
};

// Pitch bend: data1 the low 7 bits, data2 the high 7 bits of a 14-bit value centred on 8192.
class MMidiPitchBend : public MMidiEvent {
    CM_DECLARE_CLASS(MMidiPitchBend, MMidiEvent)
public:
    MMidiPitchBend() = default;
    MMidiPitchBend(int32_t lsb, int32_t msb);
    MMidiPitchBend(const MMidiPitchBend&) = default;
    int32_t getMidiStatus() const override { return 224; }
    const char* getKindName() const override { return "Pitchbend"; }
    int32_t getValue() const override { return getData2() * 128 + getData1(); }
    void setValue(int32_t value) override;
    int32_t getMaxValue() const override { return 16383; }
    bool isCentered() const override { return true; }
};
