#pragma once
// The student object of the API: the student's own fields, nested stage,
// grade, section and sector, and the financial account with its payments.

#include "domain/student_records.h"

#include <nlohmann/json.hpp>

#include <vector>

namespace vestra {

using json = nlohmann::ordered_json;

json paymentJson(const PaymentRow& payment);
json accountJson(const AccountRow& account, const std::vector<PaymentRow>& payments);
json studentJson(const StudentRow& row, const std::vector<PaymentRow>& payments);
// One row of the installments list.
json installmentJson(const StudentRow& row);

// Optional texts and ids as JSON (null when absent).
template <typename T>
json orNull(const std::optional<T>& value)
{
    return value ? json(*value) : json(nullptr);
}

} // namespace vestra
