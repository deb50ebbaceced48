/*
 * Builds an engine setup from small made-up settings, an empty job list, an operation log and a
 * fake clock, then checks that its hosts, credentials, time and log output trace back to those
 * parts.
 */
#include "engine/standard_setup.h"

#include <gtest/gtest.h>

#include "app/log_timestamp.h"
#include "text/charset.h"

namespace pelgrane::engine {
namespace {

TEST(StandardSetupTest, WiresDeploymentLogAndClock) {
  app::DeploymentSettings deployment;
  deployment.topGatewayHost = "gw.test";
  deployment.stockDocumentHost = "sib.test";
  deployment.credentialList = {{"a", "1"}, {"b", "2"}};
  collect::JobList jobs;
  app::FakeClock clock(app::FromLocalDateTime({2016, 2, 18, 9, 5, 7}));
  app::OperationLog log(clock);
  app::LiveOptions options;
  const EngineSetup setup = StandardEngineSetup(deployment, jobs, log, options, clock);

  EXPECT_EQ(setup.endpoints.topGatewayHost, "gw.test");
  EXPECT_EQ(setup.endpoints.stockDocumentHost, "sib.test");
  EXPECT_EQ(setup.credentials, deployment.credentialList);
  EXPECT_EQ(setup.pipeline.stages.size(), 11u);
  EXPECT_TRUE(setup.fetchers.serviceGet && setup.fetchers.servicePost && setup.fetchers.pageGet);
  EXPECT_EQ(setup.now(), clock.Now());

  // Whatever the log already holds is cut off by its length, so only the new line is compared. The
  // line goes in and is stored as GBK, and its stamp writes 9:05:07 without leading zeros.
  const std::string before = log.Text();
  setup.log(text::Utf8ToGbk("  准备开始采集宝贝……\r\n"));
  EXPECT_EQ(text::GbkToUtf8(log.Text().substr(before.size())), "2016年2月18日9时5分7秒  准备开始采集宝贝……\r\n");
}

}  // namespace
}  // namespace pelgrane::engine
