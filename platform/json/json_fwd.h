#pragma once

#include <nlohmann/json_fwd.hpp>

// The JSON value by name only, for headers that pass it by reference or hold it behind a
// pointer: they need not parse the whole library. Sources that build or read values include
// json.h.
namespace platform {
using Json = nlohmann::ordered_json;
}

// The application's code names the value without the namespace.
using Json = nlohmann::ordered_json;
