#pragma once

// The complete JSON type, for sources that build, read or store values. Headers that only pass `Json` by
// reference or name it in declarations include core/json_util.h, which forward-declares it.
#include "core/json_util.h"

#include <nlohmann/json.hpp>
