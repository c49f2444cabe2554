#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "studio/hardware/itracktemplateextracthook.h"

// The presets layer's answer to Orvantide::ITrackTemplateExtractHook: components get a new one from
// the host classes at every request. It keeps what the caller set for the template chooser.
// Reference counted; made with a count of one. Threads: the user-interface thread only.
class MTrackTemplateExtractHook final : public Orvantide::ITrackTemplateExtractHook {
public:
    MTrackTemplateExtractHook() = default;

    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    uint32_t addRef() override;
    uint32_t release() override;

    void setAttributeName(const char* text) override;
    void setFilterAttribute(const char* text) override;
    void setTitle(const char* text) override;
    void setMediaType(const char* text) override;
    // Answers kInvalidArgument for a null target. Otherwise no template was chosen (kResultFalse) and
    // the target is left as it was: the chooser comes with the template browser.
    Orvantide::tresult selectInto(Orvantide::FUnknown* target) override;

    const std::string& getAttributeName() const { return m_attributeName; }
    const std::string& getFilterAttribute() const { return m_filterAttribute; }
    const std::string& getTitle() const { return m_title; }
    const std::string& getMediaType() const { return m_mediaType; }

    // The maker the studio's host class calls.
    static Orvantide::ITrackTemplateExtractHook* make();

private:
    ~MTrackTemplateExtractHook() = default;

    std::atomic<uint32_t> m_references{1};
    std::string m_attributeName;
    std::string m_filterAttribute;
    std::string m_title;
    std::string m_mediaType;
};
