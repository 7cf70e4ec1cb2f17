#pragma once

#include <nlohmann/json.hpp>

// The JSON value used for request and answer bodies: keeps the order of keys
// as written and prints reals with a decimal point (250.0).
using Json = nlohmann::ordered_json;
