#pragma once
// The item stages' requests wired to the network layer, and the stage addresses taken from
// the deployment settings.
#include "app/deployment_settings.h"
#include "item/endpoints.h"
#include "item/item_fetchers.h"

namespace pelgrane::engine {

// The time limits of the three request kinds, in seconds; 0 keeps each one's own default
// (60 s pages, 90 s services, 15 s per phase for pictures). Tests against a misbehaving world
// shorten them so that a run over many stalled answers stays short.
struct FetchDeadlines {
  int pageSeconds = 0;
  int serviceSeconds = 0;
  int pictureSeconds = 0;
};

// PageRequest for page GETs, ServiceRequest for service GETs and form POSTs, ComHttpFetch for
// description pictures; each worker's
// requests end soon after its run is stopped.
item::ItemFetchers NetworkFetchers(const FetchDeadlines& deadlines = {});

item::EngineEndpoints EndpointsFrom(const app::DeploymentSettings& deployment);

}  // namespace pelgrane::engine
