#include "package/promo_tables.h"

#include "text/regex_service.h"

namespace pelgrane::package {

std::string RemovePromoTables(std::string_view packageRows) {
  static const text::CompiledRegex table = text::RegexCompile(R"(<TABLE[\s>][\s\S]*?</TABLE>)");
  return text::RegexReplaceAll(table, packageRows, "");
}

}  // namespace pelgrane::package
