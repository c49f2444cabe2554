#include "foundation/component/fcomponentregistry.h"
#include "foundation/startup/finitializer.h"
#include "platform/settings.h"
#include "transport/devices/transportdevice.h"
#include "transport/devices/tsyncdialog.h"

namespace {

// The transport device opens the dialog as its "SyncDialog" extension and runs it modally.
CmObject* createSyncDialogExtension(CmObject* object, CmObject* context)
{
    (void)object;
    (void)context;
    return TSyncDialog::createSyncDialog().take();
}

bool registerSyncDialog()
{
    FComponentRegistry::global().registerExtension("TransportDevice", "SyncDialog", "",
                                                   &createSyncDialogExtension);
    TSyncDialog::declareDefaults(platform::Settings::user());
    return true;
}

const FInitializer s_syncDialogStep(&registerSyncDialog, "TSyncDialog");

} // namespace
