#pragma once
// One open-platform credential (app key and secret) from the credential list; the app key's
// last two characters also choose how an item is retrieved. The secret is never logged.
#include "app/credentials.h"

namespace pelgrane::item {

using CredentialPair = app::CredentialPair;

}  // namespace pelgrane::item
