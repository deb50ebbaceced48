/*
 * Checks how an item's title, category id, price, stock count and location are read from its page
 * and from two fetched documents. The first tests call the extraction functions singly on short
 * strings, and the last three run ExtractBasicInfo on a whole context. For those, FakeWorld
 * supplies fetchers that return canned text and record the requests, so a test can check the
 * addresses asked for as well as the fields filled. The page decides the path: a Tmall page
 * carries its own stock and location, while other pages lead to a request for the stock document.
 */
#include "stages/basic_info.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/charset.h"

namespace pelgrane::stages {
namespace {

// The extractors look for GBK bytes, so test text with Chinese characters has to be converted
// first. Pure ASCII is the same in both encodings and is passed as it is.
std::string G(const std::string& utf8) { return text::Utf8ToGbk(utf8); }

// Filler that pushes what follows to a given 0-based byte offset.
std::string PadTo(std::string page, std::size_t offset) {
  // resize also shortens, so the page must be no longer than the offset, or its end is cut off.
  page.resize(offset, 'x');
  return page;
}

TEST(ExtractTitleTest, Rules) {
  const std::string tmallTail = "\"title\":\"Tmall Item\",";
  // Case names count bytes from 1 and PadTo from 0, so PadTo 4999 puts the next character at byte
  // 5000. The two edge cases leave out the quote before title because the marker is matched
  // without it: starting at byte 5000 it is found, one byte earlier it is not. A Taobao title
  // element is accepted near the start of the page.
  const struct {
    const char* name;
    std::string page;
    std::string title;
  } cases[] = {
      {"taobao title element", G("<title>Foo-淘宝网</title>"), "Foo"},
      {"marker case ignored", G("<TITLE>Foo-淘宝网</TITLE>"), "Foo"},
      {"tmall title at byte 5000", PadTo(G("<title>X-天猫</title>"), 4999) + tmallTail, "Tmall Item"},
      {"tmall earlier title skipped", PadTo("\"title\":\"early\"", 6000) + "\"TITLE\":\"late\"", "late"},
      {"marker at byte 5000 found", PadTo("", 4999) + "title\":\"Edge\"", "Edge"},
      {"marker at byte 4999 not found", PadTo("", 4998) + "title\":\"Edge\"", ""},
      {"short page has no title", "\"title\":\"short\"", ""},
      {"no closing quote", PadTo("", 5000) + "\"title\":\"open", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ExtractTitle(c.page), c.title) << c.name;
}

TEST(ExtractTitleTest, EntityTableInOrderAndAmpersandKept) {
  // One &quot; becomes two quote characters. The replacement is case-sensitive and leaves &amp;
  // alone, so &QUOT; and R&amp;D come back unchanged.
  EXPECT_EQ(ReplaceTitleEntities("A&quot;B"), "A\"\"B");
  EXPECT_EQ(ReplaceTitleEntities("&apos;&lt;&gt;&middot;&rsquo;&mdash;&lsquo;"), "'<>" + G("·’—‘"));
  EXPECT_EQ(ReplaceTitleEntities("R&amp;D &QUOT;"), "R&amp;D &QUOT;");
  EXPECT_EQ(ExtractTitle(G("<title>A&quot;B &amp; C-淘宝网</title>")), "A\"\"B &amp; C");
}

TEST(ExtractCidTest, ItemLinkFirstThenDataAttribute) {
  // Both sources are present here, and the id from the item link wins over the 9 in data-catid.
  EXPECT_EQ(ExtractCid("a item%5f50012&x data-catid=\"9\""), "50012");
  EXPECT_EQ(ExtractCid("a data-catid=\"162104\" b"), "162104");
  EXPECT_EQ(ExtractCid("nothing"), "");
}

TEST(SplitLocationTest, ProvinceAndCity) {
  const std::string longCity(120, 'c');
  std::string multiByteCity;  // 49 double-byte characters, 98 bytes
  for (int i = 0; i < 49; ++i) multiByteCity += G("市");
  // Two characters make the province except for names such as 黑龙江 and 内蒙古, which take three. When
  // nothing follows the province, as with 上海, the city repeats it. The city is capped at 100
  // bytes. In the last case 49 × 2 + 1 = 99 bytes are used and 市 needs two more, so it is dropped.
  // A GBK second byte can look like a first byte, so the byte at the cap alone cannot tell where a
  // character starts.
  const struct {
    std::string location, state, city;
  } cases[] = {
      {G("黑龙江哈尔滨"), G("黑龙江"), G("哈尔滨")},
      {G("内蒙古呼和浩特"), G("内蒙古"), G("呼和浩特")},
      {G("浙江杭州"), G("浙江"), G("杭州")},
      {G("上海"), G("上海"), G("上海")},
      {"", "", ""},
      {G("广东") + longCity, G("广东"), longCity.substr(0, 100)},
      // 99 single bytes then a double-byte character: the cut never halves it.
      {G("广东") + std::string(99, 'c') + G("市"), G("广东"), std::string(99, 'c')},
      // A character ending exactly at the cap stays whole; one whose lead byte would be the
      // 100th byte after double-byte characters is dropped whole.
      {G("广东") + std::string(98, 'c') + G("市") + "x", G("广东"), std::string(98, 'c') + G("市")},
      {G("广东") + multiByteCity + "c" + G("市"), G("广东"), multiByteCity + "c"},
  };
  for (const auto& c : cases) {
    const LocationParts parts = SplitLocation(c.location);
    EXPECT_EQ(parts.state, c.state) << text::GbkToUtf8(c.location);
    EXPECT_EQ(parts.city, c.city) << text::GbkToUtf8(c.location);
  }
}

TEST(StockDocumentTest, AddressFromWholeSibUrlOrScriptOrBare) {
  // The three calls follow the order of preference. wholeSibUrl may name a host other than the
  // configured one, an address in a script is kept with its query, and without either the bare
  // path on the configured host is used. Addresses starting with // get https.
  EXPECT_EQ(StockDocumentAddress("x \"wholeSibUrl\":\"//s.test/sib?id=1\" y", "sib.test"), "https://s.test/sib?id=1");
  EXPECT_EQ(StockDocumentAddress("var u='//sib.test/json/sib.htm?id=7&a=b'; go(u)", "sib.test"),
            "https://sib.test/json/sib.htm?id=7&a=b");
  EXPECT_EQ(StockDocumentAddress("nothing", "sib.test"), "https://sib.test/json/sib.htm");
}

TEST(StockDocumentTest, HeaderTextIsExact) {
  // Referer names the item host, port included, while Host names the stock document's host. The
  // text ends after the last header's line break, with no blank line.
  EXPECT_EQ(StockDocumentHeaders("42", "item.test:8443", "sib.test"),
            "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*\r\n"
            "Referer: https://item.test:8443/item.htm?id=42\r\n"
            "User-Agent: Mozilla/4.0\r\n"
            "Host: sib.test\r\n"
            "Pragma: no-cache\r\n");
}

TEST(StockDocumentTest, LocationAndStockMarkers) {
  // sendCity is preferred even though a location is present too.
  EXPECT_EQ(SibLocation(G("{\"sendCity\":\"浙江杭州\"} location:'北京'")), G("浙江杭州"));
  EXPECT_EQ(SibLocation(G("location:'北京'")), G("北京"));
  EXPECT_EQ(SibQuantity("\"stock\":        \"310\""), "310");
  // The run of spaces belongs to the marker, so the same field with a single space gives no
  // quantity.
  EXPECT_EQ(SibQuantity("\"stock\": \"310\""), "");
}

// A world of canned answers keyed by address; every request is recorded.
struct FakeWorld {
  struct Call {
    std::string address, headers;
  };
  std::vector<Call> pageCalls, getCalls;
  std::string sib, wdetail;
  // The lambdas hold a pointer to this object, so it must stay in place and outlive the fetchers.
  // They read sib and wdetail when called, so answers may also be set after Make.
  item::ItemFetchers Make() {
    item::ItemFetchers f;
    f.pageGet = [this](const std::string& a, const std::string& h) {
      pageCalls.push_back({a, h});
      return sib;
    };
    f.serviceGet = [this](const std::string& a) {
      getCalls.push_back({a, ""});
      return wdetail;
    };
    return f;
  }
};

item::EngineEndpoints Hosts() {
  item::EngineEndpoints e;
  e.taobaoItemHost = "item.test";
  e.stockDocumentHost = "sib.test";
  e.mobileDetailHost = "m.test:81";
  return e;
}

// The context keeps only the addresses of fetchers and endpoints. Pass named variables that
// outlive it: a temporary would compile and leave a dangling pointer.
item::ItemContext ContextFor(const std::string& page, const item::ItemFetchers& fetchers,
                             const item::EngineEndpoints& endpoints) {
  item::ItemContext c;
  c.itemId = "42";
  c.itemPage = page;
  c.fetchers = &fetchers;
  c.endpoints = &endpoints;
  // Left over from nowhere: the reset must clear these.
  c.record.skuProps = "old";
  c.record.outer_id = "old";
  // The reset sets this field to 7 and does not empty it, so the old value must differ from 7 for
  // the check to prove anything.
  c.record.valid_thru = "14";
  c.saleValues = "old";
  return c;
}

TEST(ExtractBasicInfoTest, TaobaoItemUsesStockAndMobileDocuments) {
  FakeWorld world;
  world.sib = G("{\"sendCity\":\"黑龙江哈尔滨\",\"stock\":        \"17\"}");
  // The bytes are 棉 in UTF-8. The mobile document arrives in that encoding and is stored as GBK,
  // whereas the stock document is kept as received.
  world.wdetail = "{\"attr\":\"\xE6\xA3\x89\"}";  // UTF-8
  const item::ItemFetchers fetchers = world.Make();
  const item::EngineEndpoints hosts = Hosts();
  const std::string page =
      G("<title>Foo-淘宝网</title> item%5f50012& \"current_price\" value= \"19.90\" "
        "\"wholeSibUrl\":\"//sib.test/json/sib.htm?id=42\"");
  item::ItemContext c = ContextFor(page, fetchers, hosts);
  ExtractBasicInfo(c);

  EXPECT_FALSE(c.isTmall);
  EXPECT_EQ(c.record.title, "Foo");
  EXPECT_EQ(c.record.cid, "50012");
  EXPECT_EQ(c.record.price, "19.90");
  EXPECT_EQ(c.record.num, "17");
  EXPECT_EQ(c.record.location_state, G("黑龙江"));
  EXPECT_EQ(c.record.location_city, G("哈尔滨"));
  EXPECT_EQ(c.record.num_id, "42");
  EXPECT_EQ(c.sibText, world.sib);
  EXPECT_EQ(c.wdetailText, G("{\"attr\":\"棉\"}"));
  EXPECT_EQ(c.record.skuProps, "");
  EXPECT_EQ(c.record.outer_id, "");
  EXPECT_EQ(c.record.valid_thru, "7");
  EXPECT_EQ(c.record.freight_payer, "0");
  EXPECT_EQ(c.record.upload_fail_msg, "200");
  EXPECT_EQ(c.saleValues, "");

  // The stock document goes through pageGet with its own headers and the mobile document through
  // serviceGet. Each is requested once, and the port in m.test:81 must survive into the address.
  ASSERT_EQ(world.pageCalls.size(), 1u);
  EXPECT_EQ(world.pageCalls[0].address, "https://sib.test/json/sib.htm?id=42");
  EXPECT_EQ(world.pageCalls[0].headers, StockDocumentHeaders("42", "item.test", "sib.test"));
  ASSERT_EQ(world.getCalls.size(), 1u);
  EXPECT_EQ(world.getCalls[0].address, "http://m.test:81/cache/wdetail/5.0/?id=42");
}

TEST(ExtractBasicInfoTest, TmallItemReadsItsOwnPageAndSkipsTheStockDocument) {
  FakeWorld world;
  const item::ItemFetchers fetchers = world.Make();
  const item::EngineEndpoints hosts = Hosts();
  // The padding to 5200 puts the JSON title beyond byte 5000, where it is looked for. With both
  // prices present, reservePrice 12.50 is taken and promoPrice 9.00 is not.
  const std::string page = PadTo(G("<title>Bar-tmall.com天猫</title> 天猫Tmall data-catid=\"77\" "
                                   "\"region\" value=\"上海\" \"promoPrice\":\"9.00\" \"reservePrice\":\"12.50\" "
                                   "\"quantity\":305,"),
                                 5200) +
                           "\"title\":\"Bar &lt;new&gt;\"";
  item::ItemContext c = ContextFor(page, fetchers, hosts);
  ExtractBasicInfo(c);

  EXPECT_TRUE(c.isTmall);
  EXPECT_EQ(c.record.title, "Bar <new>");
  EXPECT_EQ(c.record.cid, "77");
  EXPECT_EQ(c.record.price, "12.50");
  EXPECT_EQ(c.record.num, "305");
  EXPECT_EQ(c.record.location_state, G("上海"));
  EXPECT_EQ(c.record.location_city, G("上海"));
  EXPECT_TRUE(world.pageCalls.empty());
  EXPECT_EQ(c.sibText, "");
  // Only the stock document is skipped for Tmall. The mobile document is still requested.
  EXPECT_EQ(world.getCalls.size(), 1u);
}

TEST(ExtractBasicInfoTest, FailedRequestsLeaveFieldsEmpty) {
  FakeWorld world;  // every answer empty
  const item::ItemFetchers fetchers = world.Make();
  const item::EngineEndpoints hosts = Hosts();
  // Without any Tmall marker the page takes the Taobao path, so the stock document is still
  // requested once. num_id is filled all the same, because it comes from the context's itemId and
  // not from a document.
  item::ItemContext c = ContextFor("<html>no markers</html>", fetchers, hosts);
  ExtractBasicInfo(c);
  EXPECT_EQ(c.record.title, "");
  EXPECT_EQ(c.record.location_state, "");
  EXPECT_EQ(c.record.location_city, "");
  EXPECT_EQ(c.record.num, "");
  EXPECT_EQ(c.record.num_id, "42");
  EXPECT_EQ(world.pageCalls.size(), 1u);
}

}  // namespace
}  // namespace pelgrane::stages
