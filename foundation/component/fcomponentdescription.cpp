#include "foundation/component/fcomponentdescription.h"

#include "foundation/object/cmclassinfo.h"
#include "foundation/startup/fapplicationidentity.h"
#include "platform/folders.h"

CM_REGISTER_CLASS(FComponentDescription, 0)

namespace {

int32_t s_sequenceCounter = 0;

} // namespace

FComponentDescription::FComponentDescription(const char* category, const char* name, int32_t cardinality,
                                             FComponentCreator creator, const FUID* classId)
    : m_creator(creator), m_cardinality(cardinality), m_name(name ? name : ""),
      m_category(category ? category : "")
{
    if (classId)
        m_classId = *classId;
}

Orvantide::String FComponentDescription::getVendor() const
{
    return Orvantide::String(FApplicationIdentity::companyName().c_str());
}

Orvantide::String FComponentDescription::getUrl() const
{
    Orvantide::String url("https://www.");
    std::string host = FApplicationIdentity::companyName();
    for (char& c : host)
        c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : (c == ' ' ? '-' : c);
    return url.append(host.c_str()).append(".com");
}

Orvantide::String FComponentDescription::getEmail() const
{
    Orvantide::String url = getUrl();
    Orvantide::String mail("info@");
    return mail.append(url.getText() + 12); // after "https://www."
}

Orvantide::String FComponentDescription::getModuleName() const
{
    const std::string path = platform::programPath();
    const size_t slash = path.find_last_of('/');
    return Orvantide::String((slash == std::string::npos ? path : path.substr(slash + 1)).c_str());
}

Orvantide::String FComponentDescription::getModulePath() const
{
    return Orvantide::String(platform::programPath().c_str());
}

Orvantide::IPtr<CmObject> FComponentDescription::createInstance(CmObject* context)
{
    if (!m_creator)
        return nullptr;
    auto object = Orvantide::IPtr<CmObject>::adopt(m_creator(context, this));
    if (object)
        m_available = true;
    return object;
}

int32_t FComponentDescription::compare(const CmObject* other) const
{
    const auto* entry = castTo<FComponentDescription>(const_cast<CmObject*>(other));
    if (!entry)
        return CmObject::compare(other);
    const int32_t byCategory = m_category.compareString(entry->m_category, Orvantide::kCompareByDefault);
    if (byCategory != 0)
        return byCategory;
    return m_name.compareString(entry->m_name, Orvantide::kCompareByDefault);
}

int32_t FComponentDescription::getSequenceNumber()
{
    if (m_sequenceNumber < 0)
        m_sequenceNumber = ++s_sequenceCounter;
    return m_sequenceNumber;
}
