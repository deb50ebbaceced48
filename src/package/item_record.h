#pragma once
// One item's data as the download pipeline collects it. Field names are the Taobao
// Assistant 5.x column names, so they keep the uploader's spelling (snake_case and all).
// Every field is GBK text; fields nothing ever fills keep the values shown.
#include <string>

namespace pelgrane::package {

struct ItemRecord {
  std::string title;           // item name; each "&quot;" already written as two double quotes
  std::string cid;             // category id
  std::string seller_cids;     // shop categories; empty unless the listing rules set them
  std::string location_state;  // province
  std::string location_city;   // city
  std::string price;
  std::string num;  // quantity
  std::string valid_thru = "7";
  std::string freight_payer = "0";
  std::string post_fee;     // always empty
  std::string ems_fee;      // always empty
  std::string express_fee;  // always empty
  std::string has_warranty = "0";
  std::string list_time;         // always empty
  std::string modified;          // always empty
  std::string description;       // HTML with every double quote already doubled
  std::string cateProps;         // "pid:vid;" entries
  std::string postage_id = "0";  // postage template id; the listing rules may set one
  std::string upload_fail_msg = "200";
  std::string picture;  // picture entries, see picture_entry.h
  std::string skuProps;
  std::string inputPids;         // each id followed by ","
  std::string inputValues;       // each value followed by ","
  std::string outer_id;          // always empty
  std::string propAlias;         // "pid:vid:name;" entries
  std::string num_id;            // the item id
  std::string foodparame;        // food-safety text
  std::string features;          // always empty
  std::string item_size;         // always empty
  std::string item_weight;       // always empty
  std::string wireless_desc;     // "<wapDesc>…</wapDesc>" with every double quote already doubled
  std::string subtitle;          // selling-point line
  std::string input_custom_cpv;  // "pid:vid:name;" entries of custom sale values
};

}  // namespace pelgrane::package
