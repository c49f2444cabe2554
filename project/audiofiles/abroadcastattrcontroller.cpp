#include "project/audiofiles/abroadcastattrcontroller.h"

#include <cmath>
#include <ctime>

#include "foundation/object/cmclassinfo.h"
#include "foundation/text/cmdate.h"
#include "foundation/text/cmtime.h"
#include "foundation/value/uvalue.h"
#include "transport/time/tgtransport.h"

CM_REGISTER_CLASS(ABroadcastAttrController, 0)

namespace {

double projectRate()
{
    TGTransport* transport = TGTransport::instance();
    return transport ? transport->getSampleRate() : 0.0;
}

} // namespace

double originTimeToProject(double fileRate, double seconds)
{
    const double project = projectRate();
    if (project == 0.0 || project == fileRate)
        return seconds;
    return static_cast<double>(static_cast<int64_t>(seconds * fileRate + 0.5)) / project;
}

double originTimeToFile(double fileRate, double seconds)
{
    if (std::isfinite(seconds))
        seconds = std::fmod(seconds, 86400.0);
    else
        seconds = 0.0;
    if (seconds < 0)
        seconds += 86400.0;
    const double project = projectRate();
    if (project == 0.0 || project == fileRate || fileRate == 0.0)
        return seconds;
    return static_cast<double>(static_cast<int64_t>(seconds * project + 0.5)) / fileRate;
}

ABroadcastAttrController::ABroadcastAttrController()
    : m_attributes(Orvantide::IPtr<OvMedia::PAttributes>::adopt(new OvMedia::PAttributes))
{
    setDefaults();
}

ABroadcastAttrController::ABroadcastAttrController(OvMedia::PAttributes* attributes)
    : m_attributes(Orvantide::IPtr<OvMedia::PAttributes>::share(attributes))
{
}

void ABroadcastAttrController::setDefaults()
{
    if (!m_attributes)
        return;
    m_attributes->setString("AudioBWFDescription", "Description", 0);
    m_attributes->setString("MediaAuthor", "Author", 0);
    m_attributes->setString("AudioBWFOrigRef", "CCOOONNNNNNNNNNNNHHMMSSRRRRRRRRR", 2);
    m_attributes->setInt("AudioRecordDate", CmTime::fromUnixTime(std::time(nullptr)).seconds(), 2);
}

void ABroadcastAttrController::setRecordDate(const CmDate& date, const CmTime& timeOfDay)
{
    if (m_attributes)
        m_attributes->setInt("AudioRecordDate", CmTime(date, timeOfDay).seconds(), 2);
}

double ABroadcastAttrController::fileRate() const
{
    double rate = 44100.0;
    if (m_attributes)
        m_attributes->findFloat("AudioSampleRate", rate);
    return rate;
}

void ABroadcastAttrController::applyText(int32_t tag, const char* text)
{
    if (!m_attributes || !text)
        return;
    switch (tag) {
    case kDescription:
        m_attributes->setString("AudioBWFDescription", text, 0);
        break;
    case kOriginator:
        m_attributes->setString("MediaAuthor", text, 0);
        break;
    case kReference:
        m_attributes->setString("AudioBWFOrigRef", text, 2);
        break;
    case kDate:
    case kTime: {
        CmTime edited;
        if (!edited.parse(text))
            return; // a text that is no date leaves the date as it was
        int64_t seconds = 0;
        m_attributes->findInt("AudioRecordDate", seconds);
        const CmTime current(seconds);
        const CmTime combined =
            tag == kDate ? CmTime(edited.date(), current.hour(), current.minute(), current.second())
                         : CmTime(current.date(), edited.hour(), edited.minute(), edited.second());
        m_attributes->setInt("AudioRecordDate", combined.seconds(), 2);
        break;
    }
    default:
        break;
    }
}

void ABroadcastAttrController::applyTimeCode(double projectSeconds)
{
    if (m_attributes)
        m_attributes->setFloat("AudioOriginTime", originTimeToFile(fileRate(), projectSeconds), 0);
}

void ABroadcastAttrController::update(CmObject* sender, int32_t message)
{
    (void)message;
    auto* value = castTo<UValue>(sender);
    if (!value)
        return;
    if (value->getTag() == kTimeCode) {
        applyTimeCode(value->getValueFloat());
        return;
    }
    char text[1024] = {};
    int32_t size = static_cast<int32_t>(sizeof text);
    value->getStringSized(text, &size);
    text[sizeof text - 1] = 0;
    applyText(value->getTag(), text);
}
