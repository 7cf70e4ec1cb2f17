/*
 * Checks Student: fromMap reading the many shapes a server answer can take, toJson writing the
 * cached form with fixed keys and normalised values, the round trips between them, equality,
 * voided payments, and the texts derived for names, grades, birth dates and photo addresses. The
 * helper fields() flattens a record into JSON keyed by member name, with absent optionals as null,
 * so a data row lists only the values it checks. fullRecord() gives a record with every member
 * set, for the key order, round-trip and equality tests.
 */
#include "core/utils/payment_status_codes.h"
#include "features/students/domain/entities/payment_entry.h"
#include "features/students/domain/entities/student.h"

#include <nlohmann/json.hpp>

#include <QTest>

#include <functional>

using Json = nlohmann::ordered_json;

// Needed so std::optional<QString> can be a QTest data column in showsBirthDate_data.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Each overload writes an absent value as JSON null, so absent stays distinct from an empty string
// or a zero.
Json orNull(const std::optional<QString>& v) { return v ? Json(v->toStdString()) : Json(); }
Json orNull(const std::optional<qint64>& v) { return v ? Json(*v) : Json(); }
Json orNull(const std::optional<double>& v) { return v ? Json(*v) : Json(); }

// Every field and derived text of a record by name, absent fields as null,
// so that a table row can name just the values it is about.
Json fields(const Student& s)
{
    // payments stays null when absent and becomes an array only when present, so an absent list
    // and an empty one compare differently.
    Json payments;
    if (s.payments) {
        payments = Json::array();
        for (const QString& entry : *s.payments)
            payments.push_back(entry.toStdString());
    }
    // The status is written through PaymentStatusCodes::codeOf, so rows name it by its code text;
    // fullName is a derived text, not a member.
    return Json{
        {"id", s.id.toStdString()},
        {"firstName", s.firstName.toStdString()},
        {"fatherName", s.fatherName.toStdString()},
        {"grandfatherName", s.grandfatherName.toStdString()},
        {"lastName", s.lastName.toStdString()},
        {"stageId", s.stageId},
        {"gradeId", s.gradeId},
        {"paymentStatus", PaymentStatusCodes::codeOf(s.paymentStatus).toStdString()},
        {"remainingAmount", s.remainingAmount},
        {"netAmount", s.netAmount},
        {"paidAmount", s.paidAmount},
        {"motherName", orNull(s.motherName)},
        {"birthDate", orNull(s.birthDate)},
        {"gender", orNull(s.gender)},
        {"transportSectorId", orNull(s.transportSectorId)},
        {"transportSectorName", orNull(s.transportSectorName)},
        {"academicStatus", s.academicStatus.toStdString()},
        {"healthStatus", orNull(s.healthStatus)},
        {"installmentsCount", orNull(s.installmentsCount)},
        {"landlinePhone", orNull(s.landlinePhone)},
        {"motherPhone", orNull(s.motherPhone)},
        {"fatherPhone", orNull(s.fatherPhone)},
        {"teacher", orNull(s.teacher)},
        {"transportationType", orNull(s.transportationType)},
        {"baseFee", orNull(s.baseFee)},
        {"transportFee", orNull(s.transportFee)},
        {"discount", orNull(s.discount)},
        {"discountReason", orNull(s.discountReason)},
        {"sectionId", orNull(s.sectionId)},
        {"sectionName", orNull(s.sectionName)},
        {"payments", payments},
        {"localImagePath", orNull(s.localImagePath)},
        {"photoUrl", orNull(s.photoUrl)},
        {"updatedAt", s.updatedAt.toStdString()},
        {"deletedAt", orNull(s.deletedAt)},
        {"createdAt", s.createdAt.toStdString()},
        {"fullName", s.fullName().toStdString()},
    };
}

// A record with every field filled in.
Student fullRecord()
{
    // transportFee is set to 0 so a zero value is checked to be kept, and the single payment entry
    // uses all four fields.
    return Student{
        .id = "41",
        .firstName = "أحمد",
        .fatherName = "محمد",
        .grandfatherName = "خالد",
        .lastName = "الحلبي",
        .stageId = 2,
        .gradeId = 7,
        .paymentStatus = PaymentStatus::Partial,
        .remainingAmount = 150.5,
        .netAmount = 400.5,
        .paidAmount = 250,
        .motherName = "فاطمة",
        .birthDate = "2015-03-02T00:00:00",
        .gender = "female",
        .transportSectorId = 3,
        .transportSectorName = "المزة",
        .academicStatus = "regular",
        .healthStatus = "2",
        .installmentsCount = 4,
        .landlinePhone = "0112223344",
        .motherPhone = "0933111222",
        .fatherPhone = "0944333444",
        .teacher = "سعاد",
        .transportationType = "bus",
        .baseFee = 445,
        .transportFee = 0,
        .discount = 10,
        .discountReason = "أخوة",
        .sectionId = 9,
        .sectionName = "أ",
        .payments = QStringList{"17|250|2024-09-01T10:15:00.000000Z|43"},
        .localImagePath = "/home/office/photo.jpg",
        .photoUrl = "/api/students/photo/41?v=5",
        .updatedAt = "2024-09-01",
        .deletedAt = "2024-09-02",
        .createdAt = "2024-08-01",
    };
}

} // namespace

class TestStudent : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row: the JSON given to fromMap, and the values (by field name, see
    // fields()) the record must hold; fields not named are not checked.
    void readsServerShapes_data()
    {
        // Both columns hold raw JSON text, parsed in readsServerShapes.
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("expected");

        // Defaults: stage and grade 1, status unpaid, academic status regular, every optional
        // absent, and the full name falls back to its placeholder since no name part is given.
        QTest::newRow("empty object") << QByteArray("{}") << QByteArray(R"({
            "id": "", "firstName": "", "fatherName": "", "grandfatherName": "", "lastName": "",
            "stageId": 1, "gradeId": 1, "paymentStatus": "unpaid", "academicStatus": "regular",
            "remainingAmount": 0.0, "netAmount": 0.0, "paidAmount": 0.0,
            "motherName": null, "birthDate": null, "gender": null, "transportSectorId": null,
            "transportSectorName": null, "healthStatus": null, "installmentsCount": null,
            "landlinePhone": null, "motherPhone": null, "fatherPhone": null, "teacher": null,
            "transportationType": null, "baseFee": null, "transportFee": null, "discount": null,
            "discountReason": null, "sectionId": null, "sectionName": null, "payments": null,
            "localImagePath": null, "photoUrl": null, "deletedAt": null,
            "updatedAt": "", "createdAt": "", "fullName": "طالب غير محدد"})");
        // Identity comes from the nested student, amounts from the outer map: outer net 300 beats
        // the inner 999, and remaining is derived as 300 minus 100 paid = 200.
        QTest::newRow("nested student, outer amounts")
            << QByteArray(R"({"student": {"id": 5, "first_name": "سارة", "net_amount": 999},
                             "net_amount": "300", "paid_amount": 100})")
            << QByteArray(R"({"id": "5", "firstName": "سارة", "netAmount": 300.0,
                              "paidAmount": 100.0, "remainingAmount": 200.0})");
        // A zero net does not derive remaining, so the server's 50 is kept.
        QTest::newRow("account net 0 keeps remaining")
            << QByteArray(R"({"financial_account": {"net_amount": 0, "remaining_amount": 50}})")
            << QByteArray(R"({"netAmount": 0.0, "remainingAmount": 50.0})");
        // A null financial_account is skipped and account is used instead; its paid 75.5, given as
        // text, beats the top-level 5.
        QTest::newRow("null financial account, then account")
            << QByteArray(R"({"financial_account": null, "paid_amount": 5,
                             "account": {"paid_amount": "75.5", "status": "partial"}})")
            << QByteArray(R"({"paidAmount": 75.5, "paymentStatus": "partial"})");
        // With a nonzero net, remaining is net minus paid: 500 - 120 = 380, and the server's 999
        // is ignored.
        QTest::newRow("net beats the server's remaining")
            << QByteArray(R"({"net_amount": 500, "paid_amount": 120, "remaining_amount": 999})")
            << QByteArray(R"({"remainingAmount": 380.0})");
        // A zero paid amount is replaced by the sum of the payments, 150.75 + 50 = 200.75, while
        // each entry keeps only the whole amount; an element may give amount or paid_amount.
        QTest::newRow("payments list totals a zero paid amount")
            << QByteArray(R"({"paid_amount": 0, "payments": [{"id": 1, "amount": "150.75"},
                                                            {"id": 2, "paid_amount": 50}]})")
            << QByteArray(R"({"paidAmount": 200.75, "payments": ["1|150||", "2|50||"]})");
        // A nonzero paid amount is kept over the payments' total of 100; a payment without id gets
        // an empty first field.
        QTest::newRow("paid amount given wins over payments")
            << QByteArray(R"({"paid_amount": 10, "payments": [{"amount": 100}]})")
            << QByteArray(R"({"paidAmount": 10.0, "payments": ["|100||"]})");
        // The receipt loses its bar and spaces, as with PaymentEntry::encode.
        QTest::newRow("receipt number cleaned")
            << QByteArray(R"({"payments": [{"id": 3, "amount": 10, "created_at": "2024-09-01",
                                            "receipt_number": " 12|34 "}]})")
            << QByteArray(R"({"payments": ["3|10|2024-09-01|1234"]})");
        // payment_date wins over created_at and date; without it, created_at is used as given.
        QTest::newRow("the payment's date before the moment it was typed")
            << QByteArray(R"({"payments": [{"id": 4, "amount": 10, "created_at": "2026-03-01T09:00:00Z",
                                            "payment_date": "2026-01-05", "date": "x"},
                                           {"id": 5, "amount": 20, "created_at": "2026-03-02T09:00:00Z"}]})")
            << QByteArray(R"({"payments": ["4|10|2026-01-05|", "5|20|2026-03-02T09:00:00Z|"]})");
        // Transactions inside account are read as payments, with total as the amount; a text
        // element is kept verbatim and a number becomes its text, while the expected paid amount
        // is the object's 20 alone.
        QTest::newRow("account transactions, non-object elements kept")
            << QByteArray(R"({"account": {"transactions": [{"total": 20, "date": "d"}, "7|5|x|9", 42]}})")
            << QByteArray(R"({"paidAmount": 20.0, "payments": ["|20|d|", "7|5|x|9", "42"]})");
        // A text of joined entries is split on the double bar and its amounts summed: 250 + 100 =
        // 350.
        QTest::newRow("payments text")
            << QByteArray(R"({"payments": "17|250|2024-09-01T10:15:00.000000Z|43||18|100|2024-10-01|44"})")
            << QByteArray(R"({"paidAmount": 350.0, "payments":
                  ["17|250|2024-09-01T10:15:00.000000Z|43", "18|100|2024-10-01|44"]})");
        // Two-field entries are amount then date, so the sum is 250 + 300 = 550.
        QTest::newRow("payments text of two-field entries")
            << QByteArray(R"({"payments": "250|2024-01-01||300|2024-02-01"})")
            << QByteArray(R"({"paidAmount": 550.0, "payments": ["250|2024-01-01", "300|2024-02-01"]})");
        // An empty text gives absent payments, not an empty list.
        QTest::newRow("empty payments text") << QByteArray(R"({"payments": ""})")
                                             << QByteArray(R"({"payments": null})");
        // The stage object's id, given as text "3", beats educational_stage_id 2.
        QTest::newRow("stage object beats stage id")
            << QByteArray(R"({"educational_stage_id": 2, "stage": {"id": "3"}})")
            << QByteArray(R"({"stageId": 3})");
        // Neither a stage object whose id is not a number nor this grade object's stage replaces
        // the plain id 2.
        QTest::newRow("stage object without a number")
            << QByteArray(R"({"educational_stage_id": 2, "stage": {"id": "x"},
                             "grade": {"educational_stage_id": 4}})")
            << QByteArray(R"({"stageId": 2})");
        // The grade object gives grade 9 over grade_id 4, and its stage "3" over 2.
        QTest::newRow("grade object gives grade and stage")
            << QByteArray(R"({"educational_stage_id": 2, "grade_id": 4,
                             "grade": {"id": 9, "educational_stage_id": "3"}})")
            << QByteArray(R"({"stageId": 3, "gradeId": 9})");
        // A text section is the name, and the id comes from section_id.
        QTest::newRow("section text")
            << QByteArray(R"({"section": "أ", "section_id": 7})")
            << QByteArray(R"({"sectionName": "أ", "sectionId": 7})");
        // The section object's id 9 beats section_id 7, and its name is used.
        QTest::newRow("section object")
            << QByteArray(R"({"section": {"id": 9, "name": "ب"}, "section_id": 7})")
            << QByteArray(R"({"sectionName": "ب", "sectionId": 9})");
        // An object with a non-numeric id and no name gives no name, and the id falls back to
        // section_id, read from its text "7".
        QTest::newRow("section object without id")
            << QByteArray(R"({"section": {"id": "z"}, "section_id": "7"})")
            << QByteArray(R"({"sectionName": null, "sectionId": 7})");
        // The sector object's id and name beat transportation_sector_id "4" and the address.
        QTest::newRow("transportation sector object")
            << QByteArray(R"({"transportation_sector_id": "4", "address": "دمشق",
                             "transportation_sector": {"id": 6, "name": "المزة"}})")
            << QByteArray(R"({"transportSectorId": 6, "transportSectorName": "المزة"})");
        QTest::newRow("sector object name")
            << QByteArray(R"({"transportation_sector_id": 4, "sector": {"name": "كفرسوسة"}})")
            << QByteArray(R"({"transportSectorId": 4, "transportSectorName": "كفرسوسة"})");
        // When the sector object has no name, address becomes the sector name.
        QTest::newRow("sector object without name uses address")
            << QByteArray(R"({"address": "دمشق", "sector": {"id": 1}})")
            << QByteArray(R"({"transportSectorName": "دمشق"})");
        QTest::newRow("sector text") << QByteArray(R"({"sector": "الميدان"})")
                                     << QByteArray(R"({"transportSectorName": "الميدان"})");
        // The photo address is built from the id with version 0 when there is no updated_at.
        QTest::newRow("profile image without updated_at")
            << QByteArray(R"({"id": 12, "profile_image": "a.jpg"})")
            << QByteArray(R"({"photoUrl": "/api/students/photo/12?v=0"})");
        // With updated_at the version is taken from it; the exact number pins that derivation, so
        // any change to it shows here.
        QTest::newRow("profile image with updated_at")
            << QByteArray(R"({"id": 12, "profile_image": "a.jpg", "updated_at": "2024-09-01T10:15:00.000000Z"})")
            << QByteArray(R"({"photoUrl": "/api/students/photo/12?v=1896745628",
                              "updatedAt": "2024-09-01T10:15:00.000000Z"})");
        // An empty profile_image gives no photo address.
        QTest::newRow("empty profile image")
            << QByteArray(R"({"id": 12, "profile_image": ""})") << QByteArray(R"({"photoUrl": null})");
        // Fees are read from financial_account first; its unparseable transportation_fee makes the
        // fee absent instead of falling back to the top-level 50, while base_amount 1 loses to the
        // account's 1000.
        QTest::newRow("account fees first; unparseable is absent")
            << QByteArray(R"({"financial_account": {"base_fee": "1000", "discount_percentage": 10,
                                                   "transportation_fee": "abc"},
                             "base_amount": 1, "transport_fees": 50, "discount_reason": "أخوة"})")
            << QByteArray(R"({"baseFee": 1000.0, "discount": 10.0, "transportFee": null,
                              "discountReason": "أخوة"})");
        // Alternative keys are accepted; the number 112233 becomes text, and " 10 " is trimmed and
        // read as 10.
        QTest::newRow("second keys and text forms")
            << QByteArray(R"({"phone1": 112233, "profile_image_path": "/tmp/p.jpg",
                             "installments_count": " 10 ", "gender": "أنثى", "deleted_at": "x"})")
            << QByteArray(R"({"landlinePhone": "112233", "localImagePath": "/tmp/p.jpg",
                              "installmentsCount": 10, "gender": "أنثى", "deletedAt": "x"})");
        // Values of the wrong type fall back to defaults instead of throwing: a numeric name
        // becomes text, "2.0" and 1e3 are not taken as ids, 3.5 is no count, and "NaN" and
        // "Infinity" give 0 or absent.
        QTest::newRow("values of the wrong kind")
            << QByteArray(R"({"first_name": 12, "stage": [1], "grade": "x", "section": 5,
                             "payments": {"a": 1}, "net_amount": true, "paid_amount": [],
                             "educational_stage_id": "2.0", "grade_id": 1e3,
                             "installments_count": 3.5, "transportation_sector": "x",
                             "remaining_amount": "NaN", "base_amount": "Infinity"})")
            << QByteArray(R"({"firstName": "12", "stageId": 1, "gradeId": 1, "sectionName": null,
                              "payments": null, "netAmount": 0.0, "paidAmount": 0.0,
                              "installmentsCount": null, "remainingAmount": 0.0, "baseFee": null})");
    }
    void readsServerShapes()
    {
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, expected);
        // Keys not named in the expected JSON are not checked.
        const Json actual = fields(Student::fromMap(Json::parse(input.toStdString())));
        const Json wanted = Json::parse(expected.toStdString());
        for (const auto& [key, value] : wanted.items()) {
            // The message names the key so a failing row shows which value is missing.
            QVERIFY2(actual.contains(key), key.c_str());
            QVERIFY2(actual[key] == value,
                     qPrintable(QString("%1: %2 instead of %3")
                                    .arg(key.c_str(), actual[key].dump().c_str(), value.dump().c_str())));
        }
    }

    void refusesAnAccountThatIsNoObject_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<bool>("throws");
        // A financial_account or account that is present, non-null and not an object throws
        // StudentFormatException.
        QTest::newRow("financial_account list") << QByteArray(R"({"financial_account": [1]})") << true;
        QTest::newRow("financial_account text") << QByteArray(R"({"financial_account": "x"})") << true;
        QTest::newRow("account number") << QByteArray(R"({"account": 5})") << true;
        // The first usable object is taken, so a bad account after it is never looked at.
        QTest::newRow("object first, bad account unused")
            << QByteArray(R"({"financial_account": {}, "account": 5})") << false;
        QTest::newRow("null skipped") << QByteArray(R"({"financial_account": null, "account": {}})") << false;
        QTest::newRow("nested student uses outer map")
            << QByteArray(R"({"student": {}, "financial_account": "x"})") << false;
    }
    void refusesAnAccountThatIsNoObject()
    {
        QFETCH(QByteArray, input);
        QFETCH(bool, throws);
        bool thrown = false;
        try {
            // The result is discarded; only whether it throws matters.
            Student::fromMap(Json::parse(input.toStdString()));
        } catch (const StudentFormatException&) {
            thrown = true;
        }
        QCOMPARE(thrown, throws);
    }

    void writesJsonInOrderWithReals()
    {
        // Keys come in a fixed order; amounts and fees are reals written with ".0" (250.0, 0.0)
        // while ids and counts stay integers, payments are joined into one text, and the sector
        // name and the three timestamps are not written.
        const std::string expected =
            R"({"id":"41","first_name":"أحمد","father_name":"محمد","grandfather_name":"خالد",)"
            R"("last_name":"الحلبي","educational_stage_id":2,"grade_id":7,"section_id":9,"section":"أ",)"
            R"("gender":"female","payment_status":"partial","remaining_amount":150.5,"net_amount":400.5,)"
            R"("paid_amount":250.0,"mother_name":"فاطمة","birth_date":"2015-03-02T00:00:00",)"
            R"("landline_phone":"0112223344","mother_phone":"0933111222","father_phone":"0944333444",)"
            R"("teacher":"سعاد","transportation_type":"bus","base_amount":445.0,"transport_fees":0.0,)"
            R"("discount":10.0,"discount_reason":"أخوة","payments":"17|250|2024-09-01T10:15:00.000000Z|43",)"
            R"("academic_status":"regular","health_status":"2","installments_count":4,)"
            R"("transportation_sector_id":3,"photo_url":"/api/students/photo/41?v=5",)"
            R"("local_image_path":"/home/office/photo.jpg"})";
        // dump() without indentation makes this an exact text comparison, order included.
        QCOMPARE(QString::fromStdString(fullRecord().toJson().dump()), QString::fromStdString(expected));
    }

    void writesNormalisedValues_data()
    {
        QTest::addColumn<Student>("student");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("expected");
        // An empty first name is written as the placeholder name.
        QTest::newRow("empty first name") << Student{} << "first_name" << QByteArray(R"("طالب")");
        // A blank name becomes null, but a non-blank one is written untrimmed, as the next row
        // shows.
        QTest::newRow("blank father name") << Student{.fatherName = "  "} << "father_name" << QByteArray("null");
        QTest::newRow("father name untrimmed") << Student{.fatherName = " محمد"} << "father_name"
                                               << QByteArray(R"(" محمد")");
        // Gender defaults to "male"; only a female value, Arabic or not, writes "female", and any
        // other value writes "male".
        QTest::newRow("gender absent") << Student{} << "gender" << QByteArray(R"("male")");
        QTest::newRow("gender Arabic female") << Student{.gender = "أنثى"} << "gender" << QByteArray(R"("female")");
        QTest::newRow("gender other") << Student{.gender = "ذكر"} << "gender" << QByteArray(R"("male")");
        // Transport defaults to "walk", and the Arabic bus value is written "bus".
        QTest::newRow("transport absent") << Student{} << "transportation_type" << QByteArray(R"("walk")");
        QTest::newRow("transport Arabic bus") << Student{.transportationType = "باص"} << "transportation_type"
                                              << QByteArray(R"("bus")");
        // An absent fee is written as 0.0 rather than null.
        QTest::newRow("fee absent") << Student{} << "transport_fees" << QByteArray("0.0");
        // Absent payments are written as an empty text.
        QTest::newRow("payments absent") << Student{} << "payments" << QByteArray(R"("")");
        // Entries are joined with "||": "1|150||" + "||" + "2|50||" gives "1|150||||2|50||", which
        // splitJoined cuts back into the two entries.
        QTest::newRow("payments joined") << Student{.payments = QStringList{"1|150||", "2|50||"}} << "payments"
                                         << QByteArray(R"("1|150||||2|50||")");
    }
    void writesNormalisedValues()
    {
        QFETCH(Student, student);
        QFETCH(QString, key);
        QFETCH(QByteArray, expected);
        const Json json = student.toJson();
        // Every one of these records writes 32 keys, so absent values get defaults or null instead
        // of being dropped; none of them has voided payments, whose key is the only optional one.
        QCOMPARE(json.size(), std::size_t(32));
        QCOMPARE(QString::fromStdString(json.at(key.toStdString()).dump()), QString::fromUtf8(expected));
    }

    // toJson then fromMap keeps the record, except for the values toJson
    // does not write or normalises.
    void roundTripsThroughJson_data()
    {
        QTest::addColumn<Student>("written");
        QTest::addColumn<Student>("readBack");

        // The members reset below do not come back from the written form, so fromMap leaves them
        // absent or empty.
        Student full = fullRecord();
        Student fullBack = full;
        fullBack.photoUrl.reset();
        fullBack.transportSectorName.reset();
        fullBack.localImagePath.reset();
        fullBack.deletedAt.reset();
        fullBack.updatedAt.clear();
        fullBack.createdAt.clear();
        QTest::newRow("every field") << full << fullBack;

        // Net 0 keeps the stored remaining amount, and the empty-field entries must survive being
        // joined and split.
        Student sparse{.id = "7", .netAmount = 0, .paidAmount = 200.75, .sectionName = "ب",
                       .payments = QStringList{"1|150||", "2|50||"}};
        // The name placeholder, default gender and transport, and 0 for the absent fees are what
        // toJson wrote, so they come back filled in.
        Student sparseBack = sparse;
        sparseBack.firstName = "طالب";
        sparseBack.gender = "male";
        sparseBack.transportationType = "walk";
        sparseBack.baseFee = 0;
        sparseBack.transportFee = 0;
        sparseBack.discount = 0;
        QTest::newRow("sparse, payments with empty fields") << sparse << sparseBack;

        // The Arabic gender and transport values come back normalised to their English codes.
        Student arabic{.birthDate = "2015-01-01", .gender = "أنثى", .transportationType = "باص"};
        Student arabicBack = arabic;
        arabicBack.firstName = "طالب";
        arabicBack.gender = "female";
        arabicBack.transportationType = "bus";
        arabicBack.baseFee = 0;
        arabicBack.transportFee = 0;
        arabicBack.discount = 0;
        QTest::newRow("Arabic gender and transport") << arabic << arabicBack;
    }
    void roundTripsThroughJson()
    {
        QFETCH(Student, written);
        QFETCH(Student, readBack);
        const Student actual = Student::fromMap(written.toJson());
        // Comparing the dumps first gives a readable difference before operator== is checked.
        QCOMPARE(QString::fromStdString(fields(actual).dump()), QString::fromStdString(fields(readBack).dump()));
        QVERIFY(actual == readBack);
    }

    // What the cache holds reads back the same however often it is cached:
    // one trip through the cache may settle the record, a second changes
    // nothing (payments, paid amount and all).
    void cacheTripSettles_data()
    {
        QTest::addColumn<QByteArray>("server");
        QTest::addColumn<QStringList>("cachedPayments");
        // The garbled keys are read without error: an object with no amount gives a zero-amount
        // entry and the number 2 an amount-only entry.
        QTest::newRow("list of an empty object and a number (fuzz finding)")
            << QByteArray(R"json({"student": {"ie": {"id": 10, "educatio!nal_stage_id": 3}, "section": "ب", "section_id$": 4, "sector": {"name": "كفرسوسة"}}, "net_a``````````````````````````mount": "300", "paid_amount": 0, "transactions": [{"igggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggget_a``````````````````````````e": "2024-10-01"},2]})json")
            << QStringList{"|0||", "|2||"};
        // A one-field entry ending in a bar would merge with its neighbour once joined, so the
        // cache rewrites each as a four-field entry "|5||".
        QTest::newRow("entry ending in a bar before another")
            << QByteArray(R"({"payments": ["5|", "7"]})") << QStringList{"|5||", "|7||"};
        // An empty entry becomes four empty fields.
        QTest::newRow("empty text entry") << QByteArray(R"({"payments": ["", "3|4|d|r"]})")
                                          << QStringList{"|||", "3|4|d|r"};
        // "1||2" keeps id 1, an empty amount and date 2, with an empty receipt added, so its bars
        // no longer read as a separator.
        QTest::newRow("entry holding the separator") << QByteArray(R"({"payments": ["1||2"]})")
                                                     << QStringList{"1||2|"};
        // Fields past the fourth are dropped, and "|6" (empty amount, date 6) is padded to four
        // fields.
        QTest::newRow("five fields beside a short entry")
            << QByteArray(R"({"payments": ["1|2|3|4|5|", "|6"]})") << QStringList{"1|2|3|4", "||6|"};
        // Entries that already have four fields are written back unchanged.
        QTest::newRow("plain entries stay as written")
            << QByteArray(R"({"payments": ["1|150||", "2|50|2024-01-01|9"]})")
            << QStringList{"1|150||", "2|50|2024-01-01|9"};
    }
    void cacheTripSettles()
    {
        QFETCH(QByteArray, server);
        QFETCH(QStringList, cachedPayments);
        // The record is read three times: from the server answer, once cached and twice cached;
        // only the second trip must change nothing.
        const Student received = Student::fromMap(Json::parse(server.constData()));
        const Student cached = Student::fromMap(received.toJson());
        const Student cachedTwice = Student::fromMap(cached.toJson());
        QCOMPARE(cached.payments.value_or(QStringList{}), cachedPayments);
        QCOMPARE(QString::fromStdString(fields(cachedTwice).dump()), QString::fromStdString(fields(cached).dump()));
        QVERIFY(cachedTwice == cached);
        // Every payment reads the same before and after the cache.
        const QStringList before = received.payments.value_or(QStringList{});
        // Each entry must keep its amount, position by position, across the first trip.
        QCOMPARE(before.size(), cachedPayments.size());
        for (qsizetype i = 0; i < before.size(); ++i)
            QCOMPARE(PaymentEntry::parse(cachedPayments[i]).amount, PaymentEntry::parse(before[i]).amount);
    }

    // A status code this program does not know is kept as read, for the
    // cache and the requests alike, and is shown like unpaid.
    void unknownStatusCodeTravelsUnchanged()
    {
        // "overdue" is no known code, so it is kept as an unknown status holding that text.
        const Student s = Student::fromMap(Json::parse(R"({"id": 4, "account": {"status": "overdue"}})"));
        QVERIFY(s.paymentStatus == AccountPaymentStatus::unknown("overdue"));
        QVERIFY(s.paymentStatus != PaymentStatus::Unpaid);
        // For display an unknown status shows as unpaid, while equality still tells it apart from
        // unpaid.
        QVERIFY(s.paymentStatus.shownAs() == PaymentStatus::Unpaid);
        QCOMPARE(s.toJson().at("payment_status").get<std::string>(), std::string("overdue"));
        QVERIFY(Student::fromMap(s.toJson()).paymentStatus == s.paymentStatus);
        Student known = s;
        known.paymentStatus = PaymentStatus::Unpaid;
        // Replacing the unknown status with a known one breaks equality.
        QVERIFY(!(known == s));
        // A status of another kind is read by its text, as before.
        const Student numbered = Student::fromMap(Json::parse(R"({"payment_status": 3})"));
        QCOMPARE(numbered.toJson().at("payment_status").get<std::string>(), std::string("3"));
    }

    void equalityCoversEveryField()
    {
        const Student base = fullRecord();
        // Two separately built full records must be equal, so nothing in fullRecord() varies
        // between calls.
        QVERIFY(base == fullRecord());
        // Changing any one field breaks equality.
        const QList<std::function<void(Student&)>> changes = {
            [](Student& s) { s.id = "x"; },
            [](Student& s) { s.firstName = "x"; },
            [](Student& s) { s.fatherName = "x"; },
            [](Student& s) { s.grandfatherName = "x"; },
            [](Student& s) { s.lastName = "x"; },
            [](Student& s) { s.stageId = 9; },
            [](Student& s) { s.gradeId = 9; },
            [](Student& s) { s.paymentStatus = PaymentStatus::Paid; },
            [](Student& s) { s.remainingAmount = 1; },
            [](Student& s) { s.netAmount = 1; },
            [](Student& s) { s.paidAmount = 1; },
            [](Student& s) { s.motherName.reset(); },
            [](Student& s) { s.birthDate.reset(); },
            [](Student& s) { s.gender.reset(); },
            [](Student& s) { s.transportSectorId.reset(); },
            [](Student& s) { s.transportSectorName.reset(); },
            [](Student& s) { s.academicStatus = "x"; },
            [](Student& s) { s.healthStatus.reset(); },
            [](Student& s) { s.installmentsCount.reset(); },
            [](Student& s) { s.landlinePhone.reset(); },
            [](Student& s) { s.motherPhone.reset(); },
            [](Student& s) { s.fatherPhone.reset(); },
            [](Student& s) { s.teacher.reset(); },
            [](Student& s) { s.transportationType.reset(); },
            [](Student& s) { s.baseFee.reset(); },
            [](Student& s) { s.transportFee.reset(); },
            [](Student& s) { s.discount.reset(); },
            [](Student& s) { s.discountReason.reset(); },
            [](Student& s) { s.sectionId.reset(); },
            [](Student& s) { s.sectionName.reset(); },
            [](Student& s) { s.payments->append("x"); },
            [](Student& s) { s.voidedPayments.append(VoidedPayment{.voidedAt = "x"}); },
            [](Student& s) { s.localImagePath.reset(); },
            [](Student& s) { s.photoUrl.reset(); },
            [](Student& s) { s.updatedAt = "x"; },
            [](Student& s) { s.deletedAt.reset(); },
            [](Student& s) { s.createdAt = "x"; },
        };
        // The count pins the list's length, so adding or removing a change is noticed here.
        QCOMPARE(changes.size(), qsizetype(37));
        for (qsizetype i = 0; i < changes.size(); ++i) {
            Student changed = base;
            changes[i](changed);
            // The message numbers the changes from 1 in the order of the list.
            QVERIFY2(!(changed == base), qPrintable(QString("field %1").arg(i + 1)));
        }
    }

    // A voided payment of the server's answer is kept apart: no entry, no
    // part of any total; the cached record keeps it the same way, and a
    // record without voided payments has no key for them.
    void voidedPaymentsAreKeptApart()
    {
        // The first payment has null void fields, the second a voided_at time, and the third a
        // blank voided_at, which must not count as voided.
        const auto answer = Json::parse(R"({"id": "9", "first_name": "ليلى", "financial_account": {
            "net_amount": 1000000, "paid_amount": 400000, "remaining_amount": 600000, "payments": [
              {"id": 1, "amount": 250000, "payment_date": "2026-09-01", "receipt_number": "4501",
               "voided_at": null, "voided_by": null, "void_reason": null},
              {"id": 2, "amount": 300000, "payment_date": "2026-09-05", "receipt_number": " 4502 ",
               "voided_at": "2026-09-06 08:00:00", "voided_by": "المدير", "void_reason": "إيصال مكرر"},
              {"id": 3, "amount": 150000, "payment_date": "2026-10-01", "receipt_number": "4503",
               "voided_at": "  "}]}})");
        const Student student = Student::fromMap(answer);
        // Only the two live payments become entries; the voided one is left out of them.
        QCOMPARE(student.payments->size(), 2);
        QCOMPARE(PaymentEntry::parse(student.payments->at(0)).receiptNumber, std::optional<QString>("4501"));
        QCOMPARE(PaymentEntry::parse(student.payments->at(1)).receiptNumber, std::optional<QString>("4503"));
        // The voided payment keeps its own fields, with the receipt " 4502 " trimmed.
        const VoidedPayment expected{.id = "2", .amount = 300000, .date = "2026-09-05", .receiptNumber = "4502",
                                     .voidedAt = "2026-09-06 08:00:00", .voidedBy = "المدير", .reason = "إيصال مكرر"};
        QCOMPARE(student.voidedPayments, QList<VoidedPayment>{expected});

        const Json cached = student.toJson();
        // The cached form carries the voided payments under their own key and reads them back.
        QVERIFY(cached.contains("voided_payments"));
        QCOMPARE(Student::fromMap(cached).voidedPayments, student.voidedPayments);
        QCOMPARE(Student::fromMap(cached).payments, student.payments);
        Student plain = student;
        plain.voidedPayments.clear();
        // Without voided payments the key is not written at all.
        QVERIFY(!plain.toJson().contains("voided_payments"));
    }

    void buildsFullName_data()
    {
        QTest::addColumn<QStringList>("parts");
        QTest::addColumn<QString>("expected");
        // The parts are joined with single spaces.
        QTest::newRow("all four") << QStringList{"أحمد", "محمد", "خالد", "الحلبي"} << "أحمد محمد خالد الحلبي";
        // "-" and the other placeholder parts are skipped; parts are not trimmed, so a padded last
        // name leaves a double space and a trailing one.
        QTest::newRow("placeholders skipped, untrimmed")
            << QStringList{"أحمد", "-", "جد", " علي "} << "أحمد  علي ";
        // The placeholders are recognised even with spaces around them, so the check trims though
        // the output does not.
        QTest::newRow("other placeholders") << QStringList{"سارة", " أب ", "غير مدخل", "كنية"} << "سارة";
        // When every part is blank or a placeholder, the placeholder full name is returned.
        QTest::newRow("none left") << QStringList{"", " ", "-", "كنية"} << "طالب غير محدد";
    }
    void buildsFullName()
    {
        QFETCH(QStringList, parts);
        QFETCH(QString, expected);
        const Student s{.firstName = parts[0], .fatherName = parts[1], .grandfatherName = parts[2],
                        .lastName = parts[3]};
        QCOMPARE(s.fullName(), expected);
    }

    void namesGrade_data()
    {
        QTest::addColumn<qint64>("stage");
        QTest::addColumn<qint64>("grade");
        QTest::addColumn<QString>("expected");
        // Stage 1 names a category by its number whatever the grade.
        QTest::newRow("kindergarten category") << qint64(1) << qint64(7) << "فئة 7";
        // A grade with no name gives a generic label with its number.
        QTest::newRow("unknown grade") << qint64(3) << qint64(99) << "الصف 99";
        // Other stages are named by grade id alone over ids 4 to 15: 4 is the first year, 12 the
        // ninth and 15 the twelfth.
        QTest::newRow("first year") << qint64(2) << qint64(4) << "الأول";
        QTest::newRow("by grade alone") << qint64(2) << qint64(12) << "التاسع";
        QTest::newRow("last year") << qint64(4) << qint64(15) << "الثاني عشر";
        // Ids 3 and 16, just outside that range, get the generic label.
        QTest::newRow("below the table") << qint64(2) << qint64(3) << "الصف 3";
        QTest::newRow("above the table") << qint64(4) << qint64(16) << "الصف 16";
    }
    void namesGrade()
    {
        QFETCH(qint64, stage);
        QFETCH(qint64, grade);
        QFETCH(QString, expected);
        QCOMPARE((Student{.stageId = stage, .gradeId = grade}.gradeName()), expected);
    }

    void showsBirthDate_data()
    {
        QTest::addColumn<std::optional<QString>>("birthDate");
        QTest::addColumn<QString>("expected");
        // An absent or blank birth date shows as "-".
        QTest::newRow("absent") << std::optional<QString>() << "-";
        QTest::newRow("blank") << std::optional<QString>("  ") << "-";
        // A time part is cut off, leaving the date.
        QTest::newRow("with time") << std::optional<QString>("2010-05-04T00:00:00") << "2010-05-04";
        QTest::newRow("date only") << std::optional<QString>("2010-05-04") << "2010-05-04";
    }
    void showsBirthDate()
    {
        QFETCH(std::optional<QString>, birthDate);
        QFETCH(QString, expected);
        QCOMPARE(Student{.birthDate = birthDate}.displayBirthDate(), expected);
    }

    void joinsPhotoToServer()
    {
        const Student withPhoto{.photoUrl = "/api/students/photo/12?v=0"};
        // The server base and the stored path are joined directly, since the path starts with "/".
        QCOMPARE(withPhoto.photoAddress("https://school.example:8443"),
                 std::optional<QString>("https://school.example:8443/api/students/photo/12?v=0"));
        // Without a photo path there is no address.
        QCOMPARE(Student{}.photoAddress("https://school.example"), std::optional<QString>());
    }
};

QTEST_GUILESS_MAIN(TestStudent)
#include "test_student.moc"
