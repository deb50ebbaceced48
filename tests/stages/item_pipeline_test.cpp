/*
 * Checks the stage list that ItemPipeline::Standard builds and the way Run walks through it. Run
 * takes the first and last order, both included, and an optional check that can end the run early,
 * in which case it returns false. The range test uses stages of its own that only note their
 * number.
 */
#include "stages/item_pipeline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pelgrane::stages {
namespace {

TEST(ItemPipelineTest, StandardHasElevenBuiltStagesInOrder) {
  const ItemPipeline pipeline = ItemPipeline::Standard();
  ASSERT_EQ(pipeline.stages.size(), 11u);
  for (std::size_t i = 0; i < pipeline.stages.size(); ++i) {
    EXPECT_EQ(pipeline.stages[i].order, static_cast<int>(i) + 1);
    EXPECT_TRUE(pipeline.stages[i].run) << pipeline.stages[i].name;
  }
  EXPECT_EQ(pipeline.stages[0].name, "RetrieveItem");
  EXPECT_EQ(pipeline.stages[1].name, "ExtractBasicInfo");
  EXPECT_EQ(pipeline.stages[4].name, "LoadCategoryProps");
  EXPECT_EQ(pipeline.stages[10].name, "ConvertTmallCustomValues");
}

TEST(ItemPipelineTest, StagesOverAPageWithoutDataFillNothing) {
  const ItemPipeline pipeline = ItemPipeline::Standard();
  item::ItemContext context;
  context.itemId = "42";
  context.itemPage = "page";
  context.record.title = "T";
  const item::ItemContext before = context;
  // Starting at 3 leaves out RetrieveItem and ExtractBasicInfo, so the later stages work on the
  // title and page set by hand.
  ASSERT_TRUE(pipeline.Run(context, 3, kLastStage));
  EXPECT_EQ(context.record.title, before.record.title);
  EXPECT_EQ(context.record.description, "");
  EXPECT_EQ(context.record.picture, "");
  EXPECT_EQ(context.record.skuProps, "");
  EXPECT_EQ(context.record.cateProps, "");
  EXPECT_EQ(context.itemPage, before.itemPage);
}

TEST(ItemPipelineTest, RunsTheRangeAndStopsAtTheCheckpoint) {
  ItemPipeline pipeline;
  std::vector<int> ran;
  for (int order = 1; order <= 5; ++order) {
    // The order is captured by value, as the loop variable is gone when the stages run.
    pipeline.stages.push_back({order, "s", [&ran, order](item::ItemContext&) { ran.push_back(order); }});
  }
  item::ItemContext context;
  EXPECT_TRUE(pipeline.Run(context, 2, 4));
  EXPECT_EQ(ran, (std::vector<int>{2, 3, 4}));

  ran.clear();
  int checks = 0;
  // The check is asked before a stage: it passes at counts 1 and 2 and fails at 3, so stage 3 does
  // not run.
  EXPECT_FALSE(pipeline.Run(context, 1, 5, [&checks] { return ++checks < 3; }));
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

}  // namespace
}  // namespace pelgrane::stages
