#include "package/render_row.h"

#include <array>

#include "package/field_escape.h"
#include "text/gbk_search.h"

namespace pelgrane::package {
namespace {

// Where a column's content comes from.
enum class Source {
  Field,        // a record field as it is
  Fixed,        // a fixed text (possibly empty)
  PropAlias,    // propAlias after the entity replacements
  PropAlias4,   // the same followed by ";" (4.x only)
  InputValues,  // inputValues after the entity replacements
  ItemLink,     // the Tmall item address of the 4.x layout
};

struct Column {
  Source source;
  std::string ItemRecord::*field;
  std::string_view fixed;
  bool quoted;
  QuoteForm form;
};

using F = std::string ItemRecord::*;

constexpr Column Plain(F field) { return {Source::Field, field, {}, false, QuoteForm::Plain}; }
constexpr Column Quoted(F field) { return {Source::Field, field, {}, true, QuoteForm::Plain}; }
// Title and descriptions arrive with their double quotes already doubled.
constexpr Column QuotedPreDoubled(F field) { return {Source::Field, field, {}, true, QuoteForm::PreDoubled}; }
constexpr Column Fixed(std::string_view text, bool quoted = false) {
  return {Source::Fixed, nullptr, text, quoted, QuoteForm::Plain};
}
constexpr Column Derived(Source source) { return {source, nullptr, {}, true, QuoteForm::Plain}; }

using R = ItemRecord;

constexpr std::array<Column, 46> kLayout4 = {
    QuotedPreDoubled(&R::title),        // 宝贝名称
    Plain(&R::cid),                     // 宝贝类目
    Quoted(&R::seller_cids),            // 店铺类目
    Fixed("0"),                         // 新旧程度
    Quoted(&R::location_state),         // 省
    Quoted(&R::location_city),          // 城市
    Fixed("1", true),                   // 出售方式
    Plain(&R::price),                   // 宝贝价格
    Fixed("0"),                         // 加价幅度
    Plain(&R::num),                     // 宝贝数量
    Plain(&R::valid_thru),              // 有效期
    Plain(&R::freight_payer),           // 运费承担
    Plain(&R::post_fee),                // 平邮
    Plain(&R::ems_fee),                 // EMS
    Plain(&R::express_fee),             // 快递
    Fixed(""),                          // 付款方式
    Fixed(""),                          // 支付宝
    Fixed("0"),                         // 发票
    Plain(&R::has_warranty),            // 保修
    Fixed("1"),                         // 自动重发
    Fixed("0"),                         // 放入仓库
    Fixed("1"),                         // 橱窗推荐
    Quoted(&R::list_time),              // 开始时间
    Fixed(""),                          // 心情故事
    QuotedPreDoubled(&R::description),  // 宝贝描述
    Fixed(""),                          // 宝贝图片
    Quoted(&R::cateProps),              // 宝贝属性
    Fixed(""),                          // 团购价
    Fixed(""),                          // 最小团购件数
    Plain(&R::postage_id),              // 邮费模版ID
    Fixed("0"),                         // 会员打折
    Quoted(&R::modified),               // 修改时间
    Plain(&R::upload_fail_msg),         // 上传状态
    Fixed(""),                          // 图片状态
    Fixed("0"),                         // 返点比例
    Quoted(&R::picture),                // 新图片
    Fixed("", true),                    // 视频
    Quoted(&R::skuProps),               // 销售属性组合
    Quoted(&R::inputPids),              // 用户输入ID串
    Derived(Source::InputValues),       // 用户输入名-值对
    Quoted(&R::outer_id),               // 商家编码
    Derived(Source::PropAlias4),        // 销售属性别名
    Fixed("0"),                         // 代充类型
    Quoted(&R::num_id),                 // 宝贝编号
    Plain(&R::num_id),                  // 数字ID
    Derived(Source::ItemLink),          // 宝贝链接
};

constexpr std::array<Column, 50> kLayout5 = {
    QuotedPreDoubled(&R::title),          // title
    Plain(&R::cid),                       // cid
    Quoted(&R::seller_cids),              // seller_cids
    Fixed("1"),                           // stuff_status
    Quoted(&R::location_state),           // location_state
    Quoted(&R::location_city),            // location_city
    Fixed("1"),                           // item_type
    Plain(&R::price),                     // price
    Fixed("0"),                           // auction_increment
    Plain(&R::num),                       // num
    Plain(&R::valid_thru),                // valid_thru
    Plain(&R::freight_payer),             // freight_payer
    Plain(&R::post_fee),                  // post_fee
    Plain(&R::ems_fee),                   // ems_fee
    Plain(&R::express_fee),               // express_fee
    Fixed("0"),                           // has_invoice
    Plain(&R::has_warranty),              // has_warranty
    Fixed("1"),                           // approve_status
    Fixed("0"),                           // has_showcase
    Quoted(&R::list_time),                // list_time
    QuotedPreDoubled(&R::description),    // description
    Quoted(&R::cateProps),                // cateProps
    Plain(&R::postage_id),                // postage_id
    Fixed("0"),                           // has_discount
    Quoted(&R::modified),                 // modified
    Plain(&R::upload_fail_msg),           // upload_fail_msg
    Fixed(""),                            // picture_status
    Fixed("0"),                           // auction_point
    Quoted(&R::picture),                  // picture
    Fixed("", true),                      // video
    Quoted(&R::skuProps),                 // skuProps
    Quoted(&R::inputPids),                // inputPids
    Derived(Source::InputValues),         // inputValues
    Quoted(&R::outer_id),                 // outer_id
    Derived(Source::PropAlias),           // propAlias
    Fixed("0"),                           // auto_fill
    Plain(&R::num_id),                    // num_id
    Fixed("0"),                           // local_cid
    Fixed("2"),                           // navigation_type
    Fixed(""),                            // user_name
    Fixed("1"),                           // syncStatus
    Fixed("0"),                           // is_lighting_consigment
    Fixed("0"),                           // is_xinpin
    Plain(&R::foodparame),                // foodparame
    Quoted(&R::features),                 // features
    Plain(&R::item_size),                 // item_size
    Plain(&R::item_weight),               // item_weight
    QuotedPreDoubled(&R::wireless_desc),  // wireless_desc
    Quoted(&R::subtitle),                 // subtitle
    Quoted(&R::input_custom_cpv),         // input_custom_cpv
};

// The uploader cannot take HTML entities here; quotes become two apostrophes.
std::string ReplaceEntities(std::string_view text) {
  std::string out = text::ReplaceText(text, "&quot;", "''");
  out = text::ReplaceText(out, "&lt;", "<");
  return text::ReplaceText(out, "&gt;", ">");
}

template <std::size_t N>
std::string RenderLayout(const std::array<Column, N>& layout, const ItemRecord& record,
                         std::string_view tmallDetailHost) {
  const std::string propAlias = ReplaceEntities(record.propAlias);
  const std::string inputValues = ReplaceEntities(record.inputValues);

  std::string row;
  row.reserve(record.description.size() + record.wireless_desc.size() + 1024);
  for (std::size_t i = 0; i < N; ++i) {
    const Column& column = layout[i];
    if (i > 0) row += ',';
    std::string derived;
    std::string_view content;
    switch (column.source) {
      case Source::Field:
        content = record.*column.field;
        break;
      case Source::Fixed:
        content = column.fixed;
        break;
      case Source::PropAlias:
        content = propAlias;
        break;
      case Source::PropAlias4:
        derived = propAlias + ";";
        content = derived;
        break;
      case Source::InputValues:
        content = inputValues;
        break;
      case Source::ItemLink:
        derived = "http://" + std::string(tmallDetailHost) + "/item.htm?id=" + record.num_id + "&";
        content = derived;
        break;
    }
    AppendField(row, content, column.quoted, column.form);
  }
  row += "\r\n";
  return row;
}

}  // namespace

std::string RenderRow(const ItemRecord& record, int formatVersion, std::string_view tmallDetailHost) {
  if (formatVersion == 4) return RenderLayout(kLayout4, record, tmallDetailHost);
  return RenderLayout(kLayout5, record, tmallDetailHost);
}

}  // namespace pelgrane::package
