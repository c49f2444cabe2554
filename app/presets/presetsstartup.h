#pragma once

class FInitializer;

// The start-up and shutdown steps of track templates. The records are static objects of
// presetsstartup.cpp; the functions are here so that a test can run one step on its own.
namespace presetsstartup {

// The media attribute that marks a track template's track configuration.
inline constexpr const char* kTrackConfigurationAttribute = "TrackTemplateTrackConfiguration";
inline constexpr const char* kTrackConfigurationText = "trackConfiguration";

// Each answers true, so that none stops the start or the shutdown.
bool deleteFileHandlerRegistry();       // terminator "MTrackTemplateFileHandlerRegistry"
bool deleteHookRegistry();              // terminator "MTrackTemplateHookRegistry"
bool deleteTrackConfiguratorRegistry(); // terminator "MTrackTemplateTrackConfiguratorRegistry"
bool registerMultiTrackTemplates();     // "MMultiTrackTemplateFileHandler"
bool deleteMultiTrackTemplates();       // terminator "MMultiTrackTemplateFileHandler"

// The initialiser's record: it waits for the studio's last step.
const FInitializer& multiTrackTemplatesRecord();

// Lets the studio's host class of Orvantide::ITrackTemplateExtractHook make our hooks; a start-up
// function runs it once when the application is built.
void installExtractHookMaker();

} // namespace presetsstartup
