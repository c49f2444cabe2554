#include "project/mtempomappublisher.h"

template class MSnapshotPublisher<MTempoMap>;
