/*
 * Checks the fixed header texts that open a package file in layouts 4 and 5. Readable UTF-8 copies
 * are converted and compared with the GBK constants byte for byte, then a CSV reader counts the
 * columns, and last a package composed without rows must equal its header. A change to a header
 * constant therefore has to be made in the UTF-8 copy here as well.
 */
#include <gtest/gtest.h>

#include <string>

#include "package/csv_headers.h"
#include "package/package_file.h"
#include "rfc4180_reader.h"
#include "text/charset.h"

namespace pelgrane::package {
namespace {

using testing::ReadCsv;

// The blank before the line end belongs to the header and must not be trimmed.
const char* const kHeader4Utf8 =
    "宝贝名称,宝贝类目,店铺类目,新旧程度,省,城市,出售方式,宝贝价格,加价幅度,宝贝数量,有效期,运费承担,平邮,"
    "EMS,快递,付款方式,支付宝,发票,保修,自动重发,放入仓库,橱窗推荐,开始时间,心情故事,宝贝描述,宝贝图片,"
    "宝贝属性,团购价,最小团购件数,邮费模版ID,会员打折,修改时间,上传状态,图片状态,返点比例,新图片,视频,"
    "销售属性组合,用户输入ID串,用户输入名-值对,商家编码,销售属性别名,代充类型,宝贝编号,数字ID,宝贝链接 \r\n";

// Three records: the version line, the field names and their Chinese titles. The last two must
// list the columns in the same order.
const char* const kHeader5Utf8 =
    "version 1.00,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,\r\n"
    "title,cid,seller_cids,stuff_status,location_state,location_city,item_type,price,auction_increment,num,"
    "valid_thru,freight_payer,post_fee,ems_fee,express_fee,has_invoice,has_warranty,approve_status,"
    "has_showcase,list_time,description,cateProps,postage_id,has_discount,modified,upload_fail_msg,"
    "picture_status,auction_point,picture,video,skuProps,inputPids,inputValues,outer_id,propAlias,auto_fill,"
    "num_id,local_cid,navigation_type,user_name,syncStatus,is_lighting_consigment,is_xinpin,foodparame,"
    "features,item_size,item_weight,wireless_desc,subtitle,input_custom_cpv\r\n"
    "宝贝名称,宝贝类目,店铺类目,新旧程度,省,城市,出售方式,宝贝价格,加价幅度,宝贝数量,有效期,运费承担,平邮,"
    "EMS,快递,发票,保修,放入仓库,橱窗推荐,开始时间,宝贝描述,宝贝属性,邮费模版ID,会员打折,修改时间,上传状态,"
    "图片状态,返点比例,新图片,视频,销售属性组合,用户输入ID串,用户输入名-值对,商家编码,销售属性别名,代充类型,"
    "数字ID,本地ID,宝贝分类,账户名称,宝贝状态,闪电发货,新品,食品专项,尺码库,物流体积,物流重量,无线详情,"
    "宝贝卖点,自定义属性值\r\n";

TEST(PackageHeaders, AreTheExactGbkBytes) {
  // Both directions through the converter, so a wrong escaped byte or a wrong code page shows.
  EXPECT_EQ(std::string(header4), text::Utf8ToGbk(kHeader4Utf8));
  EXPECT_EQ(text::GbkToUtf8(header4), kHeader4Utf8);
  EXPECT_EQ(std::string(header5), text::Utf8ToGbk(kHeader5Utf8));
  EXPECT_EQ(text::GbkToUtf8(header5), kHeader5Utf8);
  // 宝贝名称 in code page 936.
  EXPECT_EQ(header4.substr(0, 8), "\xB1\xA6\xB1\xB4\xC3\xFB\xB3\xC6");
}

TEST(PackageHeaders, HaveTheColumnCountsOfTheirLayouts) {
  // The last 11 bytes are four characters of two bytes each, the blank, CR and LF.
  EXPECT_EQ(header4.substr(header4.size() - 11), "\xB1\xA6\xB1\xB4\xC1\xB4\xBD\xD3 \r\n");  // 宝贝链接 + blank
  auto h4 = ReadCsv(header4);
  ASSERT_TRUE(h4.has_value());
  ASSERT_EQ(h4->size(), 1u);
  EXPECT_EQ((*h4)[0].size(), kColumnCount4);

  auto h5 = ReadCsv(header5);
  ASSERT_TRUE(h5.has_value());
  ASSERT_EQ(h5->size(), 3u);
  EXPECT_EQ((*h5)[0].front(), "version 1.00");
  // The version line is narrower than the two lines below it, which have 50 columns, so it is
  // checked against its own number.
  EXPECT_EQ((*h5)[0].size(), 48u);  // "version 1.00" and 47 commas
  EXPECT_EQ((*h5)[1].size(), kColumnCount5);
  EXPECT_EQ((*h5)[2].size(), kColumnCount5);
}

// With no rows nothing is added after the header, not even an empty line.
TEST(PackageHeaders, AnEmptyRunGivesTheHeaderAlone) {
  EXPECT_EQ(ComposePackageFile("", 4), std::string(header4));
  EXPECT_EQ(ComposePackageFile("", 5), std::string(header5));
}

}  // namespace
}  // namespace pelgrane::package
