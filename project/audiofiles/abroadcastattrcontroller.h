#pragma once

#include <cstdint>

#include "foundation/object/cmobject.h"
#include "project/audiofiles/pattributes.h"

class CmDate;
class CmTime;

// The object behind the broadcast-wave options of export and recording: it holds the attribute set
// the options edit, fills it with defaults and applies edited control values by their tags (0
// description, 1 originator, 2 reference, 3 date, 4 time, 5 time code). The view comes with the
// window system. User-interface thread.
class ABroadcastAttrController : public CmObject {
    CM_DECLARE_CLASS(ABroadcastAttrController, CmObject)
public:
    enum Tag : int32_t {
        kDescription = 0,
        kOriginator = 1,
        kReference = 2,
        kDate = 3,
        kTime = 4,
        kTimeCode = 5
    };

    // A new set with the defaults.
    ABroadcastAttrController();
    // The given set, shared.
    explicit ABroadcastAttrController(OvMedia::PAttributes* attributes);
    ABroadcastAttrController(const ABroadcastAttrController& other) = default;

    void setDefaults();
    void setRecordDate(const CmDate& date, const CmTime& timeOfDay);
    // A changed UValue of the options, by its tag.
    void update(CmObject* sender, int32_t message) override;
    // Applies an edit given as text (tags 0 to 4) or seconds (tag 5).
    void applyText(int32_t tag, const char* text);
    void applyTimeCode(double projectSeconds);

    OvMedia::PAttributes* getAttributes() const { return m_attributes.get(); }

private:
    double fileRate() const;

    Orvantide::IPtr<OvMedia::PAttributes> m_attributes;
};

// An origin time in seconds between the file's rate and the project's: unchanged without a running
// transport or with equal rates.
double originTimeToProject(double fileRate, double seconds);
// The other way, after wrapping the seconds into one day.
double originTimeToFile(double fileRate, double seconds);
