#pragma once
// TerrainWorkers: the digging service's share of the process's worker threads (see job_pool.hpp):
// queued edits and the meshing help of immediate ones. Owned by the service; queue and wait from the
// main thread.
#include "platform/core/job_pool.hpp"

namespace dd {

class TerrainWorkers : public JobShare {
 public:
  explicit TerrainWorkers(int threads) : JobShare(threads, "terrain") {}
};

}  // namespace dd
