#include "package/description_links.h"

#include <string>

#include "text/regex_service.h"

namespace pelgrane::package {

std::string ProcessDescriptionLinks(std::string_view packageRows, bool removeLinks,
                                    std::string_view replacementLink) {
  if (removeLinks) {
    static const text::CompiledRegex tags = text::RegexCompile(R"(<a(.+?)>|</a>)");
    return text::RegexReplaceAll(tags, packageRows, "");
  }
  static const text::CompiledRegex href = text::RegexCompile(R"re(href=""([\s\S]*?)"")re");
  const std::string replacement = "href=\"\"" + std::string(replacementLink) + "\"\"";
  return text::RegexReplaceAll(href, packageRows, replacement);
}

}  // namespace pelgrane::package
