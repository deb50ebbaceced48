#pragma once
// The item stages' requests wired to the network layer, and the stage addresses taken from
// the deployment settings.
#include "app/deployment_settings.h"
#include "engine/endpoints.h"
#include "engine/item_fetchers.h"

namespace pelgrane::engine {

// PageRequest for page GETs, ServiceRequest for service GETs and form POSTs, ComHttpFetch for
// description pictures; each worker's
// requests end soon after its run is stopped.
ItemFetchers NetworkFetchers();

EngineEndpoints EndpointsFrom(const app::DeploymentSettings& deployment);

}  // namespace pelgrane::engine
