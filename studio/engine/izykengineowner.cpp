#include "studio/engine/izykengineowner.h"

namespace {
IZykEngineOwner* s_engineOwner = nullptr;
} // namespace

IZykEngineOwner* IZykEngineOwner::get()
{
    return s_engineOwner;
}

void IZykEngineOwner::set(IZykEngineOwner* owner)
{
    s_engineOwner = owner;
}
