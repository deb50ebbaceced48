/*
 * Pins the exact addresses that BuildTopRequestUrl gives, and the shape of TopTimestamp.
 * Parameters are sorted by name and signed, blanks in the address become %20, and the signature
 * comes last.
 */
#include "stages/top_request.h"

#include <gtest/gtest.h>

#include <cctype>

#include "stages/item_retrieval.h"

namespace pelgrane::stages {
namespace {

TEST(TopRequestTest, ItemGetAddressIsSortedSignedAndBlankEncoded) {
  const std::string address =
      BuildTopRequestUrl("gw.test:8080", "12345678", "s3cret", "", "xml", "md5", "taobao.item.get",
                         {{"fields", std::string(kItemGetFields)}, {"num_iid", "42"}}, "2026-12-15 08:05:09");
  std::string fields(kItemGetFields);
  // The field list ends in a blank, which appears encoded in the address.
  fields.replace(fields.size() - 1, 1, "%20");
  // Signature: upper-case MD5 of the secret, the sorted name/value texts and the secret again.
  EXPECT_EQ(address, "http://gw.test:8080/router/rest?app_key=12345678&fields=" + fields +
                         "&format=xml&method=taobao.item.get&num_iid=42&sign_method=md5"
                         "&timestamp=2026-12-15%2008:05:09&v=2.0"
                         "&sign=EC068883B64A74E3B64D781C7FF0C507");
}

TEST(TopRequestTest, SortsByUnsignedBytesDropsEmptyPairsAndFillsDefaults) {
  // Z (5A) sorts before a (61), and B0 comes last; compared as signed characters it would come
  // first. The pairs without a name or a value are dropped, and the empty sign method becomes md5.
  const std::string address = BuildTopRequestUrl(
      "gw.test", "AK", "k", "", "json", "", "m.x",
      {{"zed", "2"}, {"\xB0x", "3"}, {"Zeta", "1"}, {"empty", ""}, {"", "v"}}, "2026-01-02 03:04:05");
  EXPECT_EQ(address,
            "http://gw.test/router/rest?Zeta=1&app_key=AK&format=json&method=m.x&sign_method=md5"
            "&timestamp=2026-01-02%2003:04:05&v=2.0&zed=2&\xB0x=3"
            "&sign=F1AAEF1A066B52E6ECCB0FD58DB2DFEC");
}

TEST(TopRequestTest, EmptyKeyOrSecretGivesNoAddress) {
  EXPECT_EQ(BuildTopRequestUrl("gw", "", "s", "", "", "", "m", {}, "t"), "");
  EXPECT_EQ(BuildTopRequestUrl("gw", "k", "", "", "", "", "m", {}, "t"), "");
}

TEST(TopRequestTest, TimestampHasTwoDigitFieldsAndOneBlank) {
  const std::string stamp = TopTimestamp(std::time(nullptr));
  const std::string shape = "####-##-## ##:##:##";
  ASSERT_EQ(stamp.size(), shape.size()) << stamp;
  for (std::size_t i = 0; i < shape.size(); ++i) {
    // A # stands for one digit; other characters must match exactly.
    if (shape[i] == '#') {
      EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(stamp[i]))) << stamp;
    } else {
      EXPECT_EQ(stamp[i], shape[i]) << stamp;
    }
  }
  // The list is part of the signed text, so a changed length or a lost final blank would alter the
  // signature.
  EXPECT_EQ(kItemGetFields.size(), 411u);
  EXPECT_EQ(kItemGetFields.back(), ' ');
}

}  // namespace
}  // namespace pelgrane::stages
