/*
 * Runs hand-written result pages through the listing extractor and checks which layout it settles
 * on and which ids, names and prices it returns. Page text and expected names pass through G, so
 * both sides of a comparison are GBK bytes. One test cuts a page to its item area first and hands
 * the rest to Extract, which is the order needed to leave out links above and below the listing.
 */
#include <gtest/gtest.h>

#include "collect/list_templates.h"
#include "collect_test_support.h"

namespace pelgrane::collect {
namespace {

using testing::G;

// One page with the result it must give; templateOrder 0 together with no items stands for a page
// that no layout matches.
struct TemplateCase {
  const char* label;
  std::string page;  // GBK
  int templateOrder;
  // Prices are compared as the exact text found, so "33.00 " keeps its trailing blank, while
  // "45.00 元" is expected as "45.00".
  std::vector<ListedItem> items;
};

// A link without a price of its own still makes an item: in the unquoted case two links share one
// price, so 551 gets "56.00" and 552 gets an empty price.
std::vector<TemplateCase> TemplateCases() {
  return {
      {"normal",
       G("<a target=\"_blank\" href=\"http://i.example/item.htm?id=111&ad=1\" class=\"permalink\" style=\"\">\n"
         "名称一\n   </a><s>&yen;</s><strong>12.50</strong>\n"
         "<a target=\"_blank\" href=\"http://i.example/item.htm?id=112&ad=1\" class=\"permalink\" style=\"\">\n"
         "名称二\n</a><s>&yen;</s><strong>13.00</strong>\n"),
       1,
       {{"111", G("名称一"), "12.50"}, {"112", G("名称二"), "13.00"}}},
      {"wangpu",
       G("<a class=\"item-name\" href=\"//d.example/item.htm?id=221\" target=\"_blank\">旺铺一</a>"
         "<span class=\"c-price\">33.00 </span>"
         "<a class=\"item-name\" href=\"//d.example/item.htm?spm=1&id=222\" target=\"_blank\">旺铺二</a>"
         "<span class=\"c-price\">34.00</span>"),
       2,
       {{"221", G("旺铺一"), "33.00 "}, {"222", G("旺铺二"), "34.00"}}},
      {"shop street: id from the link, name from the title",
       G("<a title=\"街一\"  href=\"http://i.example/item.htm?id=331\" target=\"_blank\"><img></a>"
         "<strong>45.00 元</strong>"
         "<a title=\"街二\"  href=\"http://i.example/item.htm?id=332\" target=\"_blank\"><img></a>"
         "<strong>46.00 元</strong>"),
       3,
       {{"331", G("街一"), "45.00"}, {"332", G("街二"), "46.00"}}},
      {"new tmall, attributes and a line break before href",
       G("<a class=\"item-name\" data-spm=\"x\"\n  href=\"//d.example/item.htm?id=441&skuId=9\" "
         "target=\"_blank\">猫一</a>"
         "<span class=\"c-price\">55.00</span>"),
       4,
       {{"441", G("猫一"), "55.00"}}},
      {"new tmall without quotes",
       G("<a class=item-name data-spm=x href=\"//d.example/item.htm?id=551&a=b\" data-p=1>猫二</a>"
         "<span class=c-price>56.00</span>"
         "<a class=item-name href=\"//d.example/item.htm?id=552\" data-p=2>猫三</a>"),
       5,
       {{"551", G("猫二"), "56.00"}, {"552", G("猫三"), ""}}},
      {"older normal",
       G("<a class=\"permalink\" href=\"http://i.example/item.htm?id=661&x=1\" target=\"_blank\">普一</a>"
         "<strong>66.00 元</strong>"),
       6,
       {{"661", G("普一"), "66.00"}}},
      {"oldest normal",
       G("<A CLASS=permalink href=\"http://i.example/item.htm?id=771&x=1\" target=_blank>普二</a>"
         "<strong>77.00 元</strong>"),
       7,
       {{"771", G("普二"), "77.00"}}},
      {"normal link without & after the id gives an empty id",
       G("<a class=\"permalink\" href=\"http://i.example/item.htm?id=881\" target=\"_blank\">普三</a>"),
       6,
       {{"", G("普三"), ""}}},
      {"no layout matches", G("<div>没有宝贝</div>"), 0, {}},
  };
}

TEST(ListTemplates, EachLayoutGivesIdsNamesAndPrices) {
  const ListTemplates templates;
  for (const TemplateCase& c : TemplateCases()) {
    const ListedPage page = templates.Extract(c.page);
    EXPECT_EQ(page.templateOrder, c.templateOrder) << c.label;
    // The loop below indexes both vectors by the expected count, so a wrong size has to end the
    // test here instead of reading past the end.
    ASSERT_EQ(page.items.size(), c.items.size()) << c.label;
    for (std::size_t i = 0; i < c.items.size(); ++i) {
      EXPECT_EQ(page.items[i].id, c.items[i].id) << c.label << " item " << i;
      EXPECT_EQ(page.items[i].name, c.items[i].name) << c.label << " item " << i;
      EXPECT_EQ(page.items[i].price, c.items[i].price) << c.label << " item " << i;
    }
  }
}

TEST(ListTemplates, EarlierTemplateWinsWhenTwoMatch) {
  // Both the 旺铺 and the older 普通 layouts occur; 旺铺 comes first in the order.
  const std::string page =
      "<a class=\"permalink\" href=\"http://i/item.htm?id=1&x\" target=\"_blank\">A</a>"
      "<a class=\"item-name\" href=\"//d/item.htm?id=2\" target=\"_blank\">B</a>";
  const ListedPage listed = ListTemplates().Extract(page);
  EXPECT_EQ(listed.templateOrder, 2);
  // Item 1 is absent as well: once a layout has won, matches of the other layouts are not merged
  // into its list.
  ASSERT_EQ(listed.items.size(), 1u);
  EXPECT_EQ(listed.items[0].id, "2");
}

// The area starts at 排序, which is kept, and ends before 到第, which is dropped. A missing marker
// leaves that side uncut, and a 排序 that comes only after 到第 does not move the start, as the second
// case shows.
TEST(ListTemplates, CutItemArea) {
  struct Case {
    std::string page;
    std::string area;
  };
  const Case cases[] = {
      {G("头<a>1</a>排序<a>2</a>到第<a>3</a>"), G("排序<a>2</a>")},
      {G("头<a>1</a><a>2</a>到第<a>3</a>排序<a>4</a>"), G("头<a>1</a><a>2</a>")},
      {G("头<a>1</a>排序<a>2</a>"), G("排序<a>2</a>")},
      {G("<a>1</a>"), G("<a>1</a>")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CutItemArea(c.page), c.area) << text::GbkToUtf8(c.page);
  }
}

TEST(ListTemplates, ItemsOutsideTheItemAreaAreNotListed) {
  const std::string link = "<a class=\"item-name\" href=\"//d/item.htm?id=%\" target=\"_blank\">N</a>";
  auto item = [&](const std::string& id) {
    std::string copy = link;
    // The link holds a single % as the place for the id; the copy keeps the pattern reusable for
    // the next item.
    copy.replace(copy.find('%'), 1, id);
    return copy;
  };
  const std::string page = item("1") + G("排序") + item("2") + item("3") + G("到第") + item("4");
  // Of the sequence 1, 排序, 2, 3, 到第, 4 only the middle part reaches Extract, which leaves ids 2
  // and 3.
  const ListedPage listed = ListTemplates().Extract(CutItemArea(page));
  ASSERT_EQ(listed.items.size(), 2u);
  EXPECT_EQ(listed.items[0].id, "2");
  EXPECT_EQ(listed.items[1].id, "3");
}

}  // namespace
}  // namespace pelgrane::collect
