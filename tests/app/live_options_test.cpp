/*
 * Checks that published settings can be read back field by field and that readers on other threads
 * get the options as one consistent set. Both tests write to a single LiveOptions object, through
 * Publish, SetValues or Update, and read it through Values() or Mirrored().
 */
#include "app/live_options.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace pelgrane::app {
namespace {

TEST(LiveOptions, PublishTakesThePageAndTheMirroredFields) {
  SettingsState state;
  state.page.linkHandling = LinkHandling::Replace;
  state.page.replacementLink = "http://x.example/";
  state.page.dropPromoTables = true;
  state.mirrored.formatVersion = 4;
  LiveOptions live;
  live.Publish(state);
  EXPECT_EQ(live.Values().linkHandling, LinkHandling::Replace);
  EXPECT_EQ(live.Values().replacementLink, "http://x.example/");
  EXPECT_TRUE(live.Values().dropPromoTables);
  EXPECT_FALSE(live.Values().dropSaleAliases);
  EXPECT_EQ(live.Mirrored().formatVersion, 4);
}

// The window flips options while workers read them: a reader never sees half a change.
TEST(LiveOptions, ReadersSeeWholeChangesWhileTheWindowWrites) {
  LiveOptions live;
  LiveOptionValues off;
  off.replacementLink = "off";
  // The starting set has to pass the readers' check too, since a reader may run before the first
  // Update.
  live.SetValues(off);
  std::atomic<bool> stop{false};
  std::atomic<int> torn{0};
  std::vector<std::thread> readers;
  for (int r = 0; r < 4; ++r) {
    readers.emplace_back([&] {
      while (!stop.load()) {
        const LiveOptionValues v = live.Values();
        // One flag is the reference: the other four must equal it and the link text must match it,
        // so a mix of two updates counts as torn.
        const bool all = v.trimLongSaleNames;
        if (v.dropSaleProperties != all || v.dropSaleAliases != all || v.dropPromoTables != all ||
            v.tmallCustomToStandard != all || v.replacementLink != (all ? "on" : "off"))
          ++torn;
      }
    });
  }
  for (int i = 0; i < 2000; ++i) {
    // Even passes switch everything on and odd ones off, so each pass after the first changes all
    // six fields.
    const bool on = i % 2 == 0;
    live.Update([on](LiveOptionValues& v) {
      v.trimLongSaleNames = v.dropSaleProperties = v.dropSaleAliases = on;
      v.dropPromoTables = v.tmallCustomToStandard = on;
      v.replacementLink = on ? "on" : "off";
    });
  }
  // The readers loop until this is set, so joining them first would hang.
  stop = true;
  for (auto& reader : readers) reader.join();
  EXPECT_EQ(torn.load(), 0);
}

}  // namespace
}  // namespace pelgrane::app
