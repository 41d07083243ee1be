#pragma once

#include <QString>
#include <utility>

#include "presentation/splash/startup_sequence.h"

namespace tovaka {

class AppProviders;

// The start-up sequence's operations over the program's real services.
StartupOperations startupOperationsFor(AppProviders& providers);

// The program's version and build number; throws when the version is not known.
std::pair<QString, QString> programPackageInfo();

}  // namespace tovaka
