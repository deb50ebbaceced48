// Whole command-line runs against the loopback world: list import, the configured-address
// retrieval kind, stock and mobile documents, the package file, and Ctrl-C during a run.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "cli/cli_run.h"
#include "package/csv_headers.h"
#include "platform/utf8_path.h"
#include "support/cli_fixture.h"
#include "support/scoped_desktop.h"
#include "support/system_reason.h"
#include "support/temp_folder.h"
#include "text/charset.h"
#include "world/test_world.h"

namespace pelgrane::cli {
namespace {

namespace fs = std::filesystem;

using pelgrane::testing::ReadFile;

class CliRunTest : public pelgrane::testing::CliFixture {
 protected:
  void SetUp() override {
    world_ = std::make_unique<world::TestWorld>(std::string());
    const std::string stockHost = world_->HttpsHost();
    world_->Route("GET", "/cfg/item", [stockHost](const httplib::Request& req, httplib::Response& res) {
      const std::string id = req.get_param_value("id");
      res.set_content(
          text::Utf8ToGbk("<meta charset=\"gbk\"><title>淘宝宝贝" + id + "-淘宝网</title> \"current_price\" value= \"" +
                          id + ".00\" \"wholeSibUrl\":\"//" + stockHost + "/json/sib.htm?id=" + id + "\""),
          "text/html");
    });
    world_->Route("GET", "/json/sib.htm", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(
          text::Utf8ToGbk("{\"sendCity\":\"浙江杭州\",\"stock\":        \"" + req.get_param_value("id") + "\"}"),
          "text/plain");
    });
    WriteDeployment(*world_, "/cfg/item");
    WriteCredentials("# configured-address kind\nfirst88 secretOne\nsecond88 secretTwo\n");

    std::string list;
    for (int id = 301; id <= 306; ++id) {
      list += text::Utf8ToGbk("宝贝") + std::to_string(id) + "||" + std::to_string(id) + "||1.00||http://" +
              world_->HttpHost() + "/item.htm?id=" + std::to_string(id) + "\r\n";
    }
    std::ofstream(root_ / "list.txt", std::ios::binary) << list;
  }

  CliArguments Arguments() const {
    CliArguments arguments = CliFixture::Arguments();
    arguments.listFile = (root_ / "list.txt").string();
    arguments.out = (root_ / "package.csv").string();
    return arguments;
  }

  std::unique_ptr<world::TestWorld> world_;
};

TEST_F(CliRunTest, ImportedListBecomesAPackage) {
  CliArguments arguments = Arguments();
  arguments.formatVersion = 4;
  ASSERT_EQ(RunSession(arguments), kExitDone);

  const std::string package = ReadFile(root_ / "package.csv");
  ASSERT_EQ(package.rfind(package::header4, 0), 0u) << "the 4.x header comes first";
  for (int id = 301; id <= 306; ++id) {
    EXPECT_NE(package.find(text::Utf8ToGbk("淘宝宝贝") + std::to_string(id)), std::string::npos) << id;
  }
  EXPECT_EQ(std::count(package.begin(), package.end(), '\n') -
                std::count(package::header4.begin(), package::header4.end(), '\n'),
            6);
  EXPECT_NE(package.find(text::Utf8ToGbk("杭州")), std::string::npos);
}

// From a folder whose name holds a dot, "--out ./pkg" writes pkg.csv there; the progress bar
// counts every finished item, failed ones too, against the rows really run, so it ends full.
TEST_F(CliRunTest, RelativeOutInADottedFolderAndAProgressBarThatEndsFull) {
  world_->Route("GET", "/cfg/item", [](const httplib::Request& req, httplib::Response& res) {
    const std::string id = req.get_param_value("id");
    // 303 has no title: it fails. The others need no stock document for this test.
    const std::string title = id == "303" ? "" : "<title>" + id + "-淘宝网</title>";
    res.set_content(text::Utf8ToGbk("<meta charset=\"gbk\">" + title), "text/html");
  });
  {
    std::ofstream list(root_ / "list.txt", std::ios::binary | std::ios::app);
    list << "no id||||1.00||http://x/\r\n";  // dropped when the run starts
  }
  const fs::path dotted = root_ / "my.dir";
  fs::create_directories(dotted);
  const fs::path before = fs::current_path();
  fs::current_path(dotted);
  CliArguments arguments = Arguments();
  arguments.out = "./pkg";
  const int status = RunSession(arguments, /*progressBar=*/true);
  fs::current_path(before);

  EXPECT_EQ(status, kExitDone);
  EXPECT_TRUE(fs::is_regular_file(dotted / "pkg.csv"));
  const std::string err = Captured(err_);
  EXPECT_NE(err.find("] 0/6"), std::string::npos) << err;
  EXPECT_NE(err.find("[" + std::string(30, '#') + "] 6/6"), std::string::npos) << err;
  EXPECT_EQ(err.find("/7"), std::string::npos) << err;
  EXPECT_NE(err.find("succeeded 5, failed 1"), std::string::npos) << err;
}

// A package folder the descriptions could not name (a '"' cuts their src="…"; a character GBK
// lacks becomes "?" in them) is refused before anything is fetched or made: the message on
// stderr names the character, and the status is the usage one. The default package counts too,
// on a desktop whose own path holds such a character (a Windows user "Muñoz").
TEST_F(CliRunTest, PackageFoldersTheDescriptionsCannotNameAreRefused) {
  const struct {
    const char* outFolder;  // under the test folder; nullptr: the default package
    const char* named;
  } cases[] = {
      {"Muñoz", "U+00F1"}, {"🐟", "U+1F41F"}, {"한국", "U+D55C"}, {"say \"hi\"", "英文双引号"}, {nullptr, "U+00F1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.named);
    const std::size_t earlier = Captured(err_).size();
    // The desktop's user apart from the --out folders: Windows makes the desktop folder itself.
    const fs::path user = root_ / "users" / platform::PathFromUtf8("Muñoz");
    pelgrane::testing::ScopedDesktop desktop(user);
    CliArguments arguments = Arguments();
    const fs::path folder = c.outFolder != nullptr ? root_ / platform::PathFromUtf8(c.outFolder) : desktop.Desktop();
    arguments.out = c.outFolder != nullptr ? platform::Utf8FromPath(folder / "pkg.csv") : "";
    EXPECT_EQ(RunSession(arguments), kExitUsage);
    desktop.Restore();
    const std::string err = Captured(err_).substr(earlier);
    EXPECT_NE(err.find("提示: 数据包的保存路径里有"), std::string::npos) << err;
    EXPECT_NE(err.find(c.named), std::string::npos) << err;
    EXPECT_TRUE(world_->Requests().empty());
    std::error_code error;  // a name Windows cannot hold is simply not there
    if (c.outFolder != nullptr) {
      EXPECT_FALSE(fs::exists(folder, error));
    }
    for (const auto& entry : fs::recursive_directory_iterator(root_)) {
      EXPECT_NE(entry.path().extension(), ".csv") << entry.path();
    }
  }

  // Without description pictures no reference names the folder: such a path is the user's to have.
  std::ofstream(home_ / "options" / "options.ini", std::ios::binary) << "[DL_PIC]\r\ndownload=0\r\n";
  CliArguments arguments = Arguments();
  arguments.out = platform::Utf8FromPath(root_ / platform::PathFromUtf8("Muñoz") / "pkg.csv");
  EXPECT_EQ(RunSession(arguments), kExitDone) << Captured(err_);
  EXPECT_TRUE(fs::exists(root_ / platform::PathFromUtf8("Muñoz") / "pkg.csv"));
}

// A package that cannot be written is said to be so, with its reason, and the exit status says
// nothing was written.
TEST_F(CliRunTest, UnwritablePackageIsReportedAsNotWritten) {
  std::ofstream(root_ / "blocker") << "a file where the folder should be";
  CliArguments arguments = Arguments();
  arguments.out = (root_ / "blocker" / "pkg.csv").string();
  EXPECT_EQ(RunSession(arguments), kExitNothingWritten);
  const std::string err = Captured(err_);
  EXPECT_NE(err.find("succeeded 6, failed 0"), std::string::npos) << err;
  EXPECT_NE(err.find("数据包没有写成！"), std::string::npos) << err;
  const std::string reason = pelgrane::testing::SystemReasonForCreating(root_ / "blocker" / "pkg.csv");
  ASSERT_FALSE(reason.empty());
  EXPECT_NE(err.find(reason), std::string::npos) << err;
}

// Failed items are counted by reason after the summary, the counts adding up to the failures,
// and listed one a line in a file beside the package.
TEST_F(CliRunTest, FailuresAreCountedByReasonAndListedBesideThePackage) {
  world_->Misbehave("/cfg/item?id=302", world::Misbehaviour::Html404);
  world_->Misbehave("/cfg/item?id=305", world::Misbehaviour::Html404);
  world_->Route("GET", "/cfg/item", [](const httplib::Request& req, httplib::Response& res) {
    const std::string id = req.get_param_value("id");
    const std::string title = id == "303" ? "" : "<title>" + id + "-淘宝网</title>";
    res.set_content(text::Utf8ToGbk("<meta charset=\"gbk\">" + title), "text/html");
  });
  EXPECT_EQ(RunSession(Arguments()), kExitDone);
  const std::string err = Captured(err_);
  const std::string summary = "succeeded 3, failed 3\n";
  const std::size_t at = err.find(summary);
  ASSERT_NE(at, std::string::npos) << err;
  const std::string failedList = platform::Utf8FromPath(root_ / "package.csv.failed.txt");
  EXPECT_EQ(
      err.substr(at + summary.size(), err.find('\n', err.find("failed items:", at)) + 1 - at - summary.size()),
      "  宝贝已下架或不存在: 2\n  宝贝页面里没有标题（可能已下架或要求登录）: 1\nfailed items: " + failedList + "\n")
      << err;
  const std::string list = ReadFile(failedList);
  EXPECT_NE(list.find("303\t宝贝303\t宝贝页面里没有标题"), std::string::npos) << list;
  EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), 3);
}

// A run in which every item failed writes a package without items: a script must be able to
// tell that from a run that delivered.
TEST_F(CliRunTest, EveryItemFailingHasItsOwnExitStatus) {
  world_->Misbehave("/cfg/item", world::Misbehaviour::Html404);
  EXPECT_EQ(RunSession(Arguments()), kExitEveryItemFailed);
  const std::string err = Captured(err_);
  EXPECT_NE(err.find("succeeded 0, failed 6"), std::string::npos) << err;
  EXPECT_EQ(ReadFile(root_ / "package.csv").rfind(package::header5, 0), 0u) << "the package is written all the same";
}

TEST_F(CliRunTest, InterruptStopsTheRunAndWritesWhatIsComplete) {
  // Every answer takes long enough that the interrupt lands mid-run.
  world_->SetLatency(std::chrono::milliseconds(400));
  ConsoleOutput console(out_, err_, false);
  CliSession session(Arguments(), console);
  // Mid-run: once the first item's request has reached the world (a fixed delay could land
  // before a slow start-up under an emulator had begun the run at all).
  std::thread interrupter([&] {
    world_->WaitForRequests(1, std::chrono::seconds(30));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    session.Interrupt();
  });
  const auto started = std::chrono::steady_clock::now();
  const int status = session.Run();
  interrupter.join();
  EXPECT_EQ(status, kExitDone);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
  const std::string package = ReadFile(root_ / "package.csv");
  EXPECT_EQ(package.rfind(package::header5, 0), 0u) << "a stop with Yes writes the package";
}

}  // namespace
}  // namespace pelgrane::cli
