#include "project/pdbvalue.h"

#include <cmath>

#include "foundation/object/cmclassinfo.h"

CM_CLASS_WITHOUT_RECORD(PDbValue)

PDbValue::PDbValue(float minimumDb, float maximumDb) : UFloatValue(minimumDb, maximumDb) {}

double PDbValue::gainToDb(double gain)
{
    return gain > 0.0 ? 20.0 * std::log10(gain) : kSilentDb;
}

double PDbValue::dbToGain(double db)
{
    return std::pow(10.0, db * 0.05);
}
