#pragma once

#include <cstdint>

#include "foundation/object/cmobject.h"
#include "foundation/object/fstring.h"
#include "foundation/value/uintvalue.h"
#include "foundation/value/uradiovaluegroup.h"
#include "foundation/value/uvalue.h"

class FAttributes;
class FDefaultPool;
class TransportDevice;

// The preference page "Wind Speed Options": whether winding follows the zoom of the active time view
// or a fixed speed factor, and the fast wind factor. The page edits its own values; apply hands them
// to the transport device's wind settings. Stored in the global settings as "WindSpeedOptions" /
// "Attributes". The page's view waits for the window system, which calls viewOpened and viewClosed.
// User-interface thread.
class TWindspeedPreference : public CmObject {
    CM_DECLARE_CLASS(TWindspeedPreference, CmObject)
public:
    static constexpr int32_t kFactorMin = 2;
    static constexpr int32_t kFactorMax = 50;
    static constexpr int32_t kDefaultFactor = 4;

    // The page of the program's device (null: none, then apply and the device's values do nothing).
    TWindspeedPreference();
    // device: whose wind settings the page edits (not owned; it must outlive the page).
    explicit TWindspeedPreference(TransportDevice* device);
    // The same device; the copy shares the two mode values.
    TWindspeedPreference(const TWindspeedPreference& other);
    TWindspeedPreference& operator=(const TWindspeedPreference&) = delete;
    ~TWindspeedPreference() override;

    // A mode value changed: the speed factor is editable exactly while "fixed" is on.
    void update(CmObject* sender, int32_t message) override;

    const char* getTitle() const;
    void viewOpened() { m_pageOpen = true; }
    void viewClosed() { m_pageOpen = false; }
    void resetToDefaults();
    // To the device: its wind mode, and with a fixed speed its wind speed; its fast wind factor.
    void apply();
    // "Mode", "FixSpeed" and "FastWindFactor": the page's whole numbers while its view is open,
    // else the device's mode and its values as floats.
    bool storeAttributes(FAttributes& attributes) override;
    // False, and nothing changed, when a key is missing or not a finite number.
    bool restoreAttributes(FAttributes& attributes) override;
    // "WindSpeedOptions" / "Attributes" of the pool (null: the program's).
    bool save(FDefaultPool* pool = nullptr);
    // Restores and applies what the pool holds; false when it holds nothing usable.
    bool load(FDefaultPool* pool = nullptr);

    // Registers the page with the preferences, after the transport device's own.
    static void offer();

    UValue& getAdjustToZoom() { return *m_adjustToZoom; }
    UValue& getFixed() { return *m_fixed; }
    UIntValue& getSpeedFactor() { return m_speedFactor; }
    UIntValue& getFastWindFactor() { return m_fastWindFactor; }
    URadioValueGroup& getModeGroup() { return *m_modeGroup; }
    bool isPageOpen() const { return m_pageOpen; }

private:
    void setMode(bool adjustToZoom);
    void watchModes();

    TransportDevice* m_device = nullptr; // not owned
    FString m_title;
    URadioValueGroup* m_modeGroup; // one reference each
    UValue* m_adjustToZoom;
    UValue* m_fixed;
    UIntValue m_speedFactor{kFactorMin, kFactorMax};
    UIntValue m_fastWindFactor{kFactorMin, kFactorMax};
    bool m_pageOpen = false;
};
