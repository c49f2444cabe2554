#include "project/msignaturemappublisher.h"

template class MSnapshotPublisher<MSignatureMap>;
