#include "app/package_folder_check.h"

#include <gtest/gtest.h>

#include "app_test_support.h"

namespace pelgrane::app {
namespace {

using testing::G;

// Folders the descriptions can name in GBK inside src="…" pass; a '"' or a character GBK lacks
// is refused, the character named by its code.
TEST(PictureFolderProblem, RefusesQuotesAndCharactersGbkLacks) {
  const struct {
    const char* folder;
    const char* named;  // what the notice must name; nullptr: no notice
  } cases[] = {
      {"/home/u/桌面/Korvel生成数据包/宝贝 2024", nullptr},
      {"/home/O'Neil/a>b<c&d/pkg", nullptr},  // other quotes and tag marks stay inside "…"
      {"C:/Users/user/Desktop/p?kg", nullptr},
      {"/home/u/say \"hi\"/pkg", "（\"）"},
      {"C:/Users/Muñoz/Desktop/Korvel生成数据包/x", "U+00F1"},
      {"/home/u/🐟/pkg", "U+1F41F"},
      {"/home/u/한국/pkg", "U+D55C"},
      {"/home/u/\xE9t\xE9/pkg", "0xE9"},  // a Latin-1 name: no UTF-8 at all
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    const std::optional<Notice> notice = PictureFolderProblem(c.folder);
    if (c.named == nullptr) {
      EXPECT_FALSE(notice.has_value());
      continue;
    }
    ASSERT_TRUE(notice.has_value());
    EXPECT_EQ(notice->title, G("提示"));
    EXPECT_NE(notice->text.find(G(c.named)), std::string::npos) << pelgrane::text::GbkToUtf8(notice->text);
  }
}

}  // namespace
}  // namespace pelgrane::app
