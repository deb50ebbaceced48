#pragma once
// The item stages in their fixed order. The engine runs stage 1, writes the first
// "基本信息！" line, runs stages 2 to 8, writes the second one, then runs stages 9 to 11.
#include <functional>
#include <string_view>
#include <vector>

#include "item/item_context.h"

namespace pelgrane::stages {

struct ItemStage {
  int order = 0;          // 1..11
  std::string_view name;  // the operations the stage performs
  std::function<void(item::ItemContext&)> run;
};

// Called between stages: blocks while the run is paused and answers false once it is stopped.
using StageCheckpoint = std::function<bool()>;

inline constexpr int kRetrievalStage = 1;
inline constexpr int kLastBasicStage = 8;
inline constexpr int kLastStage = 11;

struct ItemPipeline {
  std::vector<ItemStage> stages;

  // The eleven stages in their order.
  static ItemPipeline Standard();

  // Runs the stages whose order lies in [first, last], passing the checkpoint before each.
  // False when the checkpoint stopped it (the item is then abandoned).
  bool Run(item::ItemContext& context, int first, int last, const StageCheckpoint& checkpoint = {}) const;
};

}  // namespace pelgrane::stages
