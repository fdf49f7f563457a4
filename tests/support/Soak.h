#pragma once

// Whether the cases run as a soak (a ctest entry labelled "soak", see tovan_soak): then they go
// through many more rounds than in `make test`, where each executable keeps within a minute.
#include <QtGlobal>

namespace testsupport {

inline bool soaking()
{
    return qEnvironmentVariableIsSet("TOVAN_SOAK");
}

} // namespace testsupport
