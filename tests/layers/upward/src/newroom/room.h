#pragma once
// A folder the layer rules do not know: the layer check must name it.
#include "platform/code_page.h"
