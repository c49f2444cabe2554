#pragma once

#include <cstdint>

#include "project/itempoobject.h"
#include "project/mevent.h"

// One tempo change of a tempo track: a tempo (kept as seconds per quarter note, a float) at a
// position in ticks, with the type of the segment that ends here (0 a jump, 1 a ramp). The start time
// is the track's cache, written at each recalculation. Its vertical position is the tempo in hundredths
// of a BPM. Offered to plug-ins as Orvantide::ITempoObject.
// User-interface thread; converting threads never read events, only the track's published maps.
class MTempoEvent : public MEvent, public Orvantide::ITempoObject {
    CM_DECLARE_CLASS(MTempoEvent, MEvent)
public:
    enum Type : int32_t { kJump = 0, kRamp = 1 };

    // Position 0, 120 BPM, a jump.
    MTempoEvent() = default;
    // The tempo clamped as setTempo does.
    MTempoEvent(double position, float bpm, int32_t type);
    MTempoEvent(const MTempoEvent& other);

    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    uint32_t addRef() override { return CmObject::addRef(); }
    uint32_t release() override { return CmObject::release(); }

    void setStart(double position) override { m_position = position; }
    double getStart() const override { return m_position; }
    void setLength(double length) override { (void)length; }
    double getLength() const override { return 0.0; }
    MDataNode* getParentNode() const override { return m_parentNode; }
    void setParentNode(MDataNode* node) override { m_parentNode = node; }
    // Sets max(value / 100, 1) BPM.
    void setVerticalPosition(int32_t value) override;
    // BPM x 100, rounded.
    int32_t getVerticalPosition() const override;

    float getTempo() const;
    // Clamped to at least 1 BPM. Tells the tempo node, which recalculates the map.
    void setTempo(float bpm);
    float getSecondsPerQuarter() const { return m_secondsPerQuarter; }
    int32_t getType() const { return m_type; }
    void setType(int32_t type);
    double getStartTime() const { return m_startTime; }
    // For the track's recalculation and its stored form only.
    void setStartTime(double seconds) { m_startTime = seconds; }
    void setSecondsPerQuarter(float secondsPerQuarter) { m_secondsPerQuarter = secondsPerQuarter; }

    // ---- Orvantide::ITempoObject
    float getTempo() override { return static_cast<const MTempoEvent*>(this)->getTempo(); }
    // Without an edit that asks for commands the event changes at once (0); the project edit interface
    // that takes commands is not there yet.
    Orvantide::tresult setTempo(Orvantide::FUnknown* context, float tempo,
                                Orvantide::FUnknown* edit) override;
    int32_t getTempoType() override { return m_type; }
    Orvantide::tresult setTempoType(Orvantide::FUnknown* context, int32_t type,
                                    Orvantide::FUnknown* edit) override;

    // "BPM" (float), "PPQ" (double), "Func" (only when not 0). Reading takes "BPM", else "TempoSPB"
    // (seconds per quarter), else 120 BPM; a tempo that is 0, negative or not finite, or a position that
    // is not finite, is refused (false) and the event stays as it was; others are clamped.
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    // On its own (the track writes its events itself): the event's base form, then seconds per quarter
    // (float) and the type (int16). Reading refuses (archive error) the tempos the attribute form refuses.
    bool writeObject(FObjectArchiveBase& archive) override;
    bool readObject(FObjectArchiveBase& archive) override;

private:
    // Tells the tempo node that holds the event.
    void changedInPlace();

    float m_secondsPerQuarter = 0.5f;
    double m_startTime = 0.0;
    double m_position = 0.0;
    int32_t m_type = kJump;
    MDataNode* m_parentNode = nullptr; // not referenced: the node holds the event
};
