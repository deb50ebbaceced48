/*
 * Checks how text is cut out of pages and addresses: id and title of an item page, shop host, list
 * kind and key of an address, totals of a search page. Host, kind and key are also what a
 * ListSource carries, and the result-page addresses are built from them. Each step is tested alone
 * on literal text, with no request made.
 */
#include <gtest/gtest.h>

#include "collect/address_recognition.h"
#include "collect/list_source.h"
#include "collect_test_support.h"

namespace pelgrane::collect {
namespace {

using testing::G;

TEST(ItemPage, IdFormsInOrder) {
  struct Case {
    std::string page;
    std::string id;
  };
  // Order goes by form, not by place in the page: '201' stands first in its row, yet the
  // double-quoted 202 is returned because that form is tried earlier.
  const Case cases[] = {
      {"var g = {itemId:\"101\",sellerId:\"9\"}", "101"},
      {"var g = {itemId:'102',sellerId:'9'}", "102"},
      {"<input type=\"hidden\" name=\"item_id\" value=\"103\"/>", "103"},
      {"<input id=\"J_itemId\" value='104'/>", "104"},
      {"ITEMID:\"105\",", "105"},  // markers ignore letter case
      // The first form wins even when a later one is also present.
      {"itemId:'201', itemId:\"202\",", "202"},
      // A blank first form falls through to the next.
      {"itemId:\"  \", name=\"item_id\" value=\"301\"/>", "301"},
      {"<html>no id here</html>", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ItemIdFromPage(c.page), c.id) << c.page;
  }
}

TEST(ItemPage, TitleForms) {
  EXPECT_EQ(ItemTitleFromPage("<TITLE>" + G("宝贝-淘宝网") + "</title>"), G("宝贝-淘宝网"));
  EXPECT_EQ(ItemTitleFromPage("<title >  spaced </title>"), "  spaced ");
  // An empty title does not end the search; the form with a space in the tag still gets its turn.
  EXPECT_EQ(ItemTitleFromPage("<title></title><title >second</title>"), "second");
  EXPECT_EQ(ItemTitleFromPage("<head></head>"), "");
}

TEST(ListAddress, ShopHost) {
  struct Case {
    std::string address;
    std::string host;
  };
  // The host runs from the scheme's // to the next /, with port and letter case kept; if either
  // mark is absent the result is empty.
  const Case cases[] = {
      {"https://shop1.taobao.com/", "shop1.taobao.com"},
      {"http://shop2.taobao.com/index.htm", "shop2.taobao.com"},
      {"HTTPS://Shop3.Tmall.com/x", "Shop3.Tmall.com"},
      {"https://shop4.taobao.com", ""},  // no "/" after the scheme
      {"shop5.taobao.com/", ""},
      {"http://127.0.0.1:8080/category-1.htm", "127.0.0.1:8080"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShopHostOf(c.address), c.host) << c.address;
  }
}

TEST(ListAddress, RecognitionTestsInOrder) {
  struct Case {
    std::string address;
    // 0 is no list address, 1 a category given by scid, 2 one given by catId or the number after
    // "category-", 3 an address used whole.
    int kind;
    // The category number for kinds 1 and 2. For kind 3 it is the address to page through, with
    // the shop host put in front of the address's own host and path, so the host appears twice.
    std::string key;
  };
  const std::string host = "shop9.taobao.com";
  // Kind and key are found separately: the scid key needs an & on both sides, so "?scid=555&" and
  // a closing "&scid=555" still give kind 1, but with an empty key. Where scid=5 and catId=7 are
  // both present, the result is kind 2 with key 7.
  const Case cases[] = {
      {"https://shop9.taobao.com/search.htm?search=y&scid=555&viewType=grid", 1, "555"},
      {"https://shop9.taobao.com/search.htm?scid=555&x=1", 1, ""},  // key first in the query
      {"https://shop9.taobao.com/search.htm?a=1&scid=555", 1, ""},  // key last in the address
      {"https://shop9.taobao.com/search.htm?a=1&catId=777&b=2", 2, "777"},
      {"https://shop9.taobao.com/category-123456789.htm?search=y&orderType=x", 2, "123456789"},
      {"https://shop9.taobao.com/category-123-4.htm", 2, "123"},
      {"https://shop9.taobao.com/search.htm?a=1&scid=5&catId=7&b=2", 2, "7"},  // catId overrides scid
      {"https://shop9.taobao.com/search.htm?searcy_type=item&a=1", 3,
       "https://shop9.taobao.com/shop9.taobao.com/search.htm?searcy_type=item&a=1"},
      {"https://shop9.taobao.com/categoryp-9.htm?a=1 ", 3,
       "https://shop9.taobao.com/shop9.taobao.com/categoryp-9.htm?a=1"},
      {"https://shop9.taobao.com/category-88.htm?search=y&scid=88&x=1#bd", 3,
       "https://shop9.taobao.com/shop9.taobao.com/category-88.htm?search=y&scid=88&x=1"},
      // The fragment is never part of the search address (page numbers follow the query).
      {"https://shop9.taobao.com/categoryp-9.htm?search=y&orderType=hotsell_desc#bd", 3,
       "https://shop9.taobao.com/shop9.taobao.com/categoryp-9.htm?search=y&orderType=hotsell_desc"},
      {"https://shop9.taobao.com/search.htm?searcy_type=item&a=1#list&x=2 ", 3,
       "https://shop9.taobao.com/shop9.taobao.com/search.htm?searcy_type=item&a=1"},
      {"https://shop9.taobao.com/SCID=1&catid=2&", 0, ""},  // presence tests respect letter case
      {"https://shop9.taobao.com/index.htm", 0, ""},
  };
  for (const Case& c : cases) {
    const ListAddress found = RecogniseListAddress(c.address, host);
    EXPECT_EQ(found.kind, c.kind) << c.address;
    EXPECT_EQ(found.key, c.key) << c.address;
  }
}

TEST(ListAddress, ResultPageAddresses) {
  ListSource source;
  source.shopHost = "s.example";
  // Shop mode needs the host only, so kind and key are still unset. Its first page carries no
  // pageNum, while a List address starts with pageNum=1.
  EXPECT_EQ(FirstPageAddress(source, CollectMode::Shop), "https://s.example/s.example/search.htm?search=y");
  EXPECT_EQ(ResultPageAddress(source, CollectMode::Shop, 7),
            "https://s.example/s.example/search.htm?search=y&pageNum=7");

  source.listKind = 1;
  source.listKey = "55";
  EXPECT_EQ(FirstPageAddress(source, CollectMode::List),
            "https://s.example/s.example/search.htm?&search=y&scid=55&viewType=grid&orderType=_hotsell&pageNum=1");
  EXPECT_EQ(ResultPageAddress(source, CollectMode::List, 12),
            "https://s.example/s.example/search.htm?&search=y&scid=55&viewType=grid&orderType=_hotsell&pageNum=12");

  source.listKind = 2;
  EXPECT_EQ(ResultPageAddress(source, CollectMode::List, 3),
            "https://s.example/s.example/search.htm?&search=y&catId=55&viewType=grid&orderType=_hotsell&pageNum=3");

  source.listKind = 3;
  source.listKey = "https://s.example/s.example/category-1.htm?scid=2";
  // The kind 3 key is used as it stands with "&pageNum=" and the number added, so it must already
  // contain its "?".
  EXPECT_EQ(FirstPageAddress(source, CollectMode::List), "https://s.example/s.example/category-1.htm?scid=2&pageNum=1");
  EXPECT_EQ(ResultPageAddress(source, CollectMode::List, 4),
            "https://s.example/s.example/category-1.htm?scid=2&pageNum=4");
}

TEST(SearchPage, PageInfoFormsAndTotals) {
  struct Case {
    std::string page;
    std::string info;
    int total;
  };
  const Case cases[] = {
      {"<span class=\"page-info\">1/25</span>", "1/25", 25},
      {"<span class=page-info>1/40</span>", "1/40", 40},
      {"<b class=\"ui-page-s-len\">2/7</b>", "2/7", 7},
      {"<B CLASS=UI-PAGE-S-LEN>1/3</B>", "1/3", 3},
      {"<span class=\"page-info\">1/0</span>", "1/0", 0},
      {"<span class=\"page-info\">25</span>", "25", 0},  // no "/"
      {"<span class=\"page-info\">1/x</span>", "1/x", 0},
      {"<div>nothing</div>", "", 0},
  };
  for (const Case& c : cases) {
    const std::string info = PageInfoText(c.page);
    EXPECT_EQ(info, c.info) << c.page;
    // "1/25" ends as 25. Text with no "/" or no digits after it ends as 0, so 0 can also mean that
    // no total was readable.
    EXPECT_EQ(NumberFromText(TotalPagesText(info)), c.total) << c.page;
  }
  EXPECT_EQ(FoundCountText(G("共搜索到<span> 312 </span>个符合条件的商品。")), "312");
}

TEST(SearchPage, NumbersFromText) {
  struct Case {
    std::string text;
    int value;
  };
  // Leading digits count and the rest is dropped, so "12abc" is 12. A number too large stops at
  // 2147483647, the largest signed 32-bit value, and negative numbers come through as they are.
  const Case cases[] = {
      {"36", 36}, {" 7 ", 7}, {"", 0}, {"abc", 0}, {"12abc", 12}, {"-3", -3}, {"99999999999999", 2147483647},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NumberFromText(c.text), c.value) << c.text;
  }
}

}  // namespace
}  // namespace pelgrane::collect
