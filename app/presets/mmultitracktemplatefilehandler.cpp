#include "app/presets/mmultitracktemplatefilehandler.h"

#include <memory>

namespace {

std::unique_ptr<MMultiTrackTemplateFileHandler>& multiTrackHandlerHolder()
{
    static std::unique_ptr<MMultiTrackTemplateFileHandler> s_handler;
    return s_handler;
}

} // namespace

MMultiTrackTemplateFileHandler& MMultiTrackTemplateFileHandler::get()
{
    auto& held = multiTrackHandlerHolder();
    if (!held)
        held.reset(new MMultiTrackTemplateFileHandler);
    return *held;
}

MMultiTrackTemplateFileHandler* MMultiTrackTemplateFileHandler::peek()
{
    return multiTrackHandlerHolder().get();
}

void MMultiTrackTemplateFileHandler::destroy()
{
    auto& held = multiTrackHandlerHolder();
    if (!held)
        return;
    if (MTrackTemplateFileHandlerRegistry* registry = MTrackTemplateFileHandlerRegistry::peek())
        registry->remove(held.get());
    held.reset();
}
