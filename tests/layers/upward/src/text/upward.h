#pragma once
// A text header that reaches up into the engine: the layer check must name line 5.
#include "platform/code_page.h"
#include "text/charset.h"
#include "engine/download_engine.h"
