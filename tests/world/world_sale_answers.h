#pragma once
// The world's sale-property and category services, answered from the fixtures under
// fixtures/sale/: item pages of the configured-address kind, mobile detail and stock
// documents, the property tool (with its "Insufficient isv permissions" answer for categories
// it lacks), the maker's category archive (whose file-name parameter it deciphers with the
// shared secret, as the maker's service does), the gzip lookup service and the maker's report.
#include <string>

#include "world/test_world.h"

namespace pelgrane::world {

struct SaleWorldPaths {
  static constexpr const char* itemPath = "/sale/item.htm";  // ?id=N → item/N.htm
};

// `saleFixtures` is the fixtures/sale folder; `archiveSecret` the deployment's archiveSecret.
void AddSaleAnswers(TestWorld& world, const std::string& saleFixtures, const std::string& archiveSecret);

// The archive's file-name parameter deciphered with the key of `keyDate` (YYYYMMDD); empty when
// it does not decipher.
std::string DecipherArchiveParameter(const std::string& hex, const std::string& secret, const std::string& keyDate);

}  // namespace pelgrane::world
