// Single-item add with pages served from memory: the failure rules that need no network.
#include <gtest/gtest.h>

#include "app/clock.h"
#include "app/log_timestamp.h"
#include "app/operation_log.h"
#include "collect/add_to_list.h"
#include "collect_test_support.h"

namespace pelgrane::collect {
namespace {

using testing::FakePages;
using testing::G;

// Each test gets a fresh fixture. The fetch function looks pages up in pages_ at the time of the
// call, so a test may fill or replace them after construction.
class SingleItemAdd : public ::testing::Test {
 protected:
  SingleItemAdd() : log_(clock_) {
    environment_.fetchPage = [this](const std::string& address) { return pages_.Fetch(address); };
    environment_.log = &log_;
    environment_.jobList = &jobs_;
    environment_.taobaoItemHost = "item.test";
  }

  // The initial text is cut off by its GBK byte length, so this has to happen before the
  // conversion to UTF-8 changes the lengths.
  std::string Logged() const { return text::GbkToUtf8(log_.Text().substr(app::InitialLogText().size())); }
  std::string Line(const std::string& message) const {
    return text::GbkToUtf8(app::LogTimestamp(clock_)) + message + "\r\n";
  }

  // Declared before log_, which is constructed with this clock; members are initialised in the
  // order of their declaration.
  app::FakeClock clock_;
  app::OperationLog log_;
  JobList jobs_;
  FakePages pages_;
  AddressBox box_;
  ListSource source_;
  CollectEnvironment environment_;
};

TEST_F(SingleItemAdd, PagesWithoutIdOrTitleEndTheCommand) {
  struct Case {
    const char* label;
    std::string page;
  };
  const Case cases[] = {
      {"no id", "<title>t</title>"},
      {"blank id", "itemId:\"  \",<title>t</title>"},
      {"no title", "itemId:\"5\","},
      // A UTF-8 page (no GBK declaration): the full-width space becomes GBK A1 A1, a blank.
      {"blank title", "itemId:\"5\",<title>　 </title>"},
      {"empty answer", ""},
      // An id is decimal digits: anything else between the markers (line breaks that would
      // reach a request head, letters) is no id.
      {"id with an injected header line", "itemId:\"5\r\nCookie: injected=1\",<title>t</title>"},
      {"id with a line feed", "itemId:\"5\nX: y\",<title>t</title>"},
      {"id with letters", "itemId:\"5a\",<title>t</title>"},
  };
  // The bad page always sits between two good ones. The first item stays in the list, the third
  // address is never requested, and the failure line is the only one logged, without a completion
  // line.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    FakePages pages;
    pages.pages["http://a/1"] = "itemId:\"1\",<title>one</title>";
    pages.pages["http://a/2"] = c.page;
    pages.pages["http://a/3"] = "itemId:\"3\",<title>three</title>";
    // Replacing the whole object also empties the record of requested addresses left by the
    // previous case.
    pages_ = pages;
    jobs_.DeleteAllRows();
    // Rows can be deleted between cases, but the log keeps growing, so each case compares only
    // what follows this offset.
    const std::size_t logBefore = log_.Text().size();
    box_.SetText("http://a/1\r\nhttp://a/2\r\nhttp://a/3");
    AddToList(box_, source_, environment_, {});
    EXPECT_EQ(jobs_.RowCount(), 1u);
    EXPECT_EQ(pages_.requested, (std::vector<std::string>{"http://a/1", "http://a/2"}));
    EXPECT_EQ(text::GbkToUtf8(log_.Text().substr(logBefore)), Line("  地址不正确，未识别到宝贝！"));
  }
}

TEST_F(SingleItemAdd, AHintLeftInTheBoxIsTakenAsAnAddress) {
  // The box has not been touched yet and still holds its hint, which is requested like a typed
  // address and finds no page.
  AddToList(box_, source_, environment_, {});
  EXPECT_EQ(pages_.requested, std::vector<std::string>{G("请粘贴宝贝地址，双击可粘贴多个宝贝地址！")});
  EXPECT_EQ(Logged(), Line("  地址不正确，未识别到宝贝！"));
}

TEST_F(SingleItemAdd, ABlankBoxDoesNothing) {
  // The third text is a full-width space, which counts as blank just like ASCII spaces. No request
  // is made and no line is logged.
  for (const std::string& blank : {std::string(), std::string("   "), G("　")}) {
    box_.SetText(blank);
    AddToList(box_, source_, environment_, {});
  }
  EXPECT_TRUE(pages_.requested.empty());
  EXPECT_EQ(Logged(), "");
}

TEST_F(SingleItemAdd, LinesAreTrimmedButTitleAndIdAreStoredAsFound) {
  pages_.pages["http://a/1"] = "itemId:\" 7 \",<title> Seven </title>";
  box_.SetText(G("　") + "http://a/1  ");
  AddToList(box_, source_, environment_, {});
  ASSERT_EQ(jobs_.RowCount(), 1u);
  // The address loses its blanks, full-width one included, while title and id keep theirs: the
  // blanks around 7 do not make the id invalid. The price stays empty for an item added by its own
  // address.
  EXPECT_EQ(jobs_.Rows()[0], (JobRow{" Seven ", "", "http://a/1", " 7 "}));
  EXPECT_EQ(Logged(), Line("  宝贝列表完成 【共提取了：  1  个宝贝】"));
}

}  // namespace
}  // namespace pelgrane::collect
