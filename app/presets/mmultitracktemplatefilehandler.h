#pragma once

#include "app/presets/mtracktemplateregistries.h"

// The file handler of templates that hold several tracks. One program-wide handler, made on first
// use. Threads: the user-interface thread only.
class MMultiTrackTemplateFileHandler : public MTrackTemplateFileHandler {
public:
    static MMultiTrackTemplateFileHandler& get();
    // Null until made, and again after destroy.
    static MMultiTrackTemplateFileHandler* peek();
    // Deletes the handler when it was made, first taking it out of the file-handler registry when
    // that still exists, so that the registry never holds a deleted handler.
    static void destroy();

private:
    MMultiTrackTemplateFileHandler() = default;
};
