#pragma once
// Collects field errors and throws them together as one InputError
// (Invalid); its message is the first error added.

#include "input/input_error.h"

#include <string>

namespace vestra {

class ValidationErrors {
public:
    void add(const std::string& field, const std::string& message);
    bool empty() const { return errors_.empty(); }
    bool has(const std::string& field) const { return errors_.contains(field); }
    void throwIfAny() const;

private:
    json errors_ = json::object();
    std::string first_;
};

} // namespace vestra
