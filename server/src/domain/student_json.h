#pragma once
// The student object of the API: the student's own fields, nested stage,
// grade, section and sector, and the financial account with its payments.

#include "core/json_writer.h"
#include "domain/student_records.h"

#include <nlohmann/json.hpp>

#include <vector>

namespace vestra {

using json = nlohmann::ordered_json;

// Written straight into a list answer.
void writePayment(JsonWriter& out, const PaymentRow& payment);
void writeAccount(JsonWriter& out, const AccountRow& account, const std::vector<PaymentRow>& payments);
void writeStudent(JsonWriter& out, const StudentRow& row, const std::vector<PaymentRow>& payments);
// One row of the installments list.
void writeInstallment(JsonWriter& out, const StudentRow& row);

// The same objects as values, for answers that add to them.
json paymentJson(const PaymentRow& payment);
json accountJson(const AccountRow& account, const std::vector<PaymentRow>& payments);
json studentJson(const StudentRow& row, const std::vector<PaymentRow>& payments);

} // namespace vestra
