#pragma once

#include "presentation/splash/startup_sequence.h"

namespace tovaka {

class AppProviders;

// The start-up sequence's operations over the program's real services.
StartupOperations startupOperationsFor(AppProviders& providers);

}  // namespace tovaka
