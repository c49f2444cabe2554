#include "app/presets/mtracktemplateextracthook.h"

#include "foundation/object/cminterfaces.h"

namespace {

std::string extractHookText(const char* text)
{
    return text ? std::string(text) : std::string();
}

} // namespace

Orvantide::tresult MTrackTemplateExtractHook::queryInterface(const Orvantide::TUID queried, void** obj)
{
    auto* self = static_cast<Orvantide::ITrackTemplateExtractHook*>(this);
    return Orvantide::answerInterface(queried, obj, self,
                                      {{Orvantide::ITrackTemplateExtractHook::iid, self},
                                       {Orvantide::FUnknown::iid, self}});
}

uint32_t MTrackTemplateExtractHook::addRef()
{
    return m_references.fetch_add(1, std::memory_order_relaxed) + 1;
}

uint32_t MTrackTemplateExtractHook::release()
{
    const uint32_t left = m_references.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0)
        delete this;
    return left;
}

void MTrackTemplateExtractHook::setAttributeName(const char* text) { m_attributeName = extractHookText(text); }
void MTrackTemplateExtractHook::setFilterAttribute(const char* text) { m_filterAttribute = extractHookText(text); }
void MTrackTemplateExtractHook::setTitle(const char* text) { m_title = extractHookText(text); }
void MTrackTemplateExtractHook::setMediaType(const char* text) { m_mediaType = extractHookText(text); }

Orvantide::tresult MTrackTemplateExtractHook::selectInto(Orvantide::FUnknown* target)
{
    return target ? Orvantide::kResultFalse : Orvantide::kInvalidArgument;
}

Orvantide::ITrackTemplateExtractHook* MTrackTemplateExtractHook::make()
{
    return new MTrackTemplateExtractHook;
}
