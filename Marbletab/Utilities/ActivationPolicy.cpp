/*
 * Keeps the last policy set in one process-wide variable, which starts as accessory.
 */
#include "Marbletab/Utilities/ActivationPolicy.h"

namespace {

ActivationPolicy current = ActivationPolicy::accessory;

} // namespace

ActivationPolicy currentActivationPolicy()
{
    return current;
}

bool setActivationPolicy(ActivationPolicy policy)
{
    current = policy;
    return true;
}
