/*
 * Checks that MD5 digests come out as lowercase hex in full and short form, and that a table of
 * addresses, run row by row through one parameterised test, splits into the expected host, path
 * and port.
 */
#include <gtest/gtest.h>

#include "text/md5_hex.h"
#include "text/url_parts.h"

namespace pelgrane::text {
namespace {

TEST(Md5Hex, FullAndShortForm) {
  EXPECT_EQ(Md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(Md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
  const std::string address = "https://img.alicdn.com/imgextra/i1/123/O1CN01abc.jpg";
  const std::string full = Md5Hex(address);
  ASSERT_EQ(full.size(), 32u);
  EXPECT_EQ(full.find_first_not_of("0123456789abcdef"), std::string::npos);
  // The short form is the middle half of the full digest: 16 characters from index 8, leaving out
  // 8 at either end.
  EXPECT_EQ(Md5Hex(address, true), full.substr(8, 16));
  EXPECT_NE(Md5Hex(address, true), Md5Hex(address + "x", true));
}

struct UrlCase {
  std::string address;
  std::string host;
  std::string path;
  int port;
};

void PrintTo(const UrlCase& c, std::ostream* out) { *out << c.address; }

class UrlPartsTest : public ::testing::TestWithParam<UrlCase> {};

TEST_P(UrlPartsTest, SplitsAddress) {
  const UrlCase& c = GetParam();
  EXPECT_EQ(UrlHost(c.address), c.host);
  EXPECT_EQ(UrlPath(c.address), c.path);
  EXPECT_EQ(UrlPort(c.address), c.port);
}

// Without a written port the result is 80, or 443 under https; a written one such as 8443 wins.
INSTANTIATE_TEST_SUITE_P(
    Addresses, UrlPartsTest,
    ::testing::Values(UrlCase{"http://Item.TaoBao.com:8080/item.htm?id=1", "item.taobao.com", "/item.htm?id=1", 8080},
                      UrlCase{"http://item.taobao.com", "item.taobao.com", "/", 80},
                      UrlCase{"item.taobao.com/x", "item.taobao.com", "/x", 80},
                      UrlCase{"http://127.0.0.1:9/a/b", "127.0.0.1", "/a/b", 9},
                      UrlCase{"https://detail.tmall.com/item.htm", "detail.tmall.com", "/item.htm", 443},
                      UrlCase{"https://127.0.0.1:8443/stock?x=1", "127.0.0.1", "/stock?x=1", 8443}));

}  // namespace
}  // namespace pelgrane::text
