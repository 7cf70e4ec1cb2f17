/*
 * Converts a student between the server's or cache's JSON and the Student entity, and derives
 * display texts from it. fromMap picks two sources, the student's own object and an account
 * object. It reads each field through small lookups that treat a missing key and null alike and
 * read every value through its text form. toJson writes a flat form whose payments come back
 * through fromMap's joined-text path. Payments arrive either as an array of objects or texts, or
 * as one joined text, and voided payments are kept apart from both the entries and the paid total.
 */
#include "features/students/domain/entities/student.h"

#include "core/utils/payment_status_codes.h"
#include "features/students/domain/entities/number_text.h"
#include "features/students/domain/entities/payment_entry.h"

#include <nlohmann/json.hpp>

#include <initializer_list>

using Json = nlohmann::ordered_json;

namespace {

// Every value is read through its text form: a string as it is, anything
// else as its JSON text (a number 3 reads "3", 150.75 reads "150.75").
QString textOf(const Json& value)
{
    if (value.is_string())
        return QString::fromStdString(value.get_ref<const std::string&>());
    // The replace handler turns invalid UTF-8 inside the dumped value into replacement characters
    // instead of throwing.
    return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// The value under `key`; nullptr when `object` is no object, the key is
// missing or it holds null ("absent").
const Json* find(const Json& object, const char* key)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    // A null value counts as missing, so every lookup falls through to its next key.
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

// The first present value of the keys, in order.
const Json* findFirst(const Json& object, std::initializer_list<const char*> keys)
{
    // Example: {"amount": null, "value": 20} reads 20, because the null amount is skipped.
    for (const char* key : keys) {
        if (const Json* value = find(object, key))
            return value;
    }
    return nullptr;
}

const Json* findFirst(std::initializer_list<std::pair<const Json*, const char*>> places)
{
    // Each pair names its own object, so one list can fall back across the account and student
    // sources.
    for (const auto& [object, key] : places) {
        if (const Json* value = find(*object, key))
            return value;
    }
    return nullptr;
}

std::optional<QString> textAt(const Json* value)
{
    if (!value)
        return std::nullopt;
    return textOf(*value);
}

std::optional<qint64> integerAt(const Json* value)
{
    if (!value)
        return std::nullopt;
    // A number reads through its dump: 3 reads as 3, but 3.0 dumps as "3.0" and is refused, as is
    // a boolean; a string "12" reads as 12.
    return parseInteger(textOf(*value));
}

std::optional<double> realAt(const Json* value)
{
    if (!value)
        return std::nullopt;
    // Both the number 150.75 and the string "150.75" read as 150.75.
    return parseReal(textOf(*value));
}

std::optional<QString> text(const Json& object, const char* key) { return textAt(find(object, key)); }
std::optional<qint64> integer(const Json& object, const char* key) { return integerAt(find(object, key)); }

// The account source: "financial_account", else "account", else nothing.
const Json& accountOf(const Json& map)
{
    static const Json empty = Json::object();
    // "financial_account" is tried before "account". A present key whose value is not an object
    // throws rather than falling through.
    for (const char* key : {"financial_account", "account"}) {
        if (const Json* account = find(map, key)) {
            if (!account->is_object())
                throw StudentFormatException(std::string("student \"") + key + "\" is not an object");
            return *account;
        }
    }
    // The empty object is static, so the returned reference outlives the call.
    return empty;
}

// entries stays nullopt when no payment list was found, which tells "no list" apart from an empty
// one.
struct Payments {
    std::optional<QStringList> entries;
    double total = 0;
    QList<VoidedPayment> voided; // left out of entries and total
};

// One payment object of the server as a payment entry. Its date is the
// payment's own date (what the paper receipt says) before the moment it was
// typed in: a payment entered today for last week shows last week.
QString entryFromObject(const Json& payment, double& amount)
{
    // The amount falls back across four keys and is 0 when none reads. It goes back to the caller
    // untruncated for the total, so 150.75 adds 150.75 to the total while encode writes "150".
    amount = realAt(findFirst(payment, {"amount", "paid_amount", "value", "total"})).value_or(0.0);
    return PaymentEntry::encode(text(payment, "id").value_or(QString()), amount,
                                textAt(findFirst(payment, {"payment_date", "created_at", "date"}))
                                    .value_or(QString()),
                                text(payment, "receipt_number").value_or(QString()));
}

Payments readPayments(const Json& student, const Json& account)
{
    Payments result;
    // The student's own "payments" wins over the account's keys. If it is a joined text, the
    // search stops there too, and the account's arrays are not read.
    const Json* raw = findFirst({{&student, "payments"},
                                 {&account, "payments"},
                                 {&account, "transactions"},
                                 {&account, "receipts"},
                                 {&account, "installments"}});
    if (raw && raw->is_array()) {
        QStringList entries;
        for (const Json& element : *raw) {
            // A voided element is taken out first, so it adds neither an entry nor anything to the
            // total.
            if (auto voided = VoidedPayment::fromJson(element)) {
                result.voided.append(*voided);
                continue;
            }
            if (element.is_object()) {
                double amount = 0;
                entries.append(entryFromObject(element, amount));
                result.total += amount;
            } else {
                // A non-object element, such as a joined text or a bare number, is kept as its
                // text and adds nothing to the total.
                entries.append(textOf(element));
            }
        }
        // Any array, even an empty one, yields an entries list and skips everything below,
        // "voided_payments" included.
        result.entries = entries;
        return result;
    }
    // The cached record keeps voided payments apart, as the server's
    // objects.
    if (const Json* voided = find(student, "voided_payments"); voided && voided->is_array()) {
        for (const Json& element : *voided) {
            if (auto read = VoidedPayment::fromJson(element))
                result.voided.append(*read);
        }
    }
    const Json* joined = find(student, "payments");
    // An empty joined text leaves entries unset and the total at 0.
    if (joined && joined->is_string() && !joined->get_ref<const std::string&>().empty()) {
        // Each entry adds its parsed amount; an unreadable amount adds 0.
        result.entries = PaymentEntry::splitJoined(textOf(*joined));
        for (const QString& entry : *result.entries)
            result.total += PaymentEntry::parse(entry).amount;
    }
    return result;
}

// An optional text as JSON: the text, or null.
Json orNull(const std::optional<QString>& value)
{
    return value ? Json(value->toStdString()) : Json(nullptr);
}

Json orNull(const std::optional<qint64>& value)
{
    return value ? Json(*value) : Json(nullptr);
}

// Name parts that are only blank or are a placeholder become null.
Json nameOrNull(const QString& value)
{
    // Only a blank or all-space part becomes null; any other text is sent as given.
    return value.trimmed().isEmpty() ? Json(nullptr) : Json(value.toStdString());
}

bool isPlaceholder(const QString& part)
{
    static const QStringList placeholders = {
        QStringLiteral("-"), QStringLiteral("غير مدخل"), QStringLiteral("أب"),
        QStringLiteral("جد"), QStringLiteral("كنية"),
    };
    const QString trimmed = part.trimmed();
    // A blank part also counts as a placeholder, so fullName drops it.
    return trimmed.isEmpty() || placeholders.contains(trimmed);
}

} // namespace

Student Student::fromMap(const Json& map)
{
    // Source S holds the student's own data, source A the financial account.
    const Json* nested = find(map, "student");
    const bool isNested = nested && nested->is_object();
    // With a "student" object, that object is the student source and the outer map the account.
    // Otherwise the map is the student and also holds the account object that accountOf finds.
    const Json& s = isNested ? *nested : map;
    const Json& a = isNested ? map : accountOf(map);

    Student student;
    const Payments payments = readPayments(s, a);
    student.payments = payments.entries;
    student.voidedPayments = payments.voided;

    // Stage: a parseable "stage" object id, else the grade object's stage.
    student.stageId = integer(s, "educational_stage_id").value_or(1);
    // The stage defaults to 1 when no flat id reads. A stage object that is present but has an
    // unreadable id still blocks the grade's stage id, leaving the flat value or 1.
    if (const Json* stage = find(s, "stage"); stage && stage->is_object()) {
        if (const auto id = integer(*stage, "id"))
            student.stageId = *id;
    } else if (const Json* grade = find(s, "grade"); grade && grade->is_object()) {
        if (const auto id = integer(*grade, "educational_stage_id"))
            student.stageId = *id;
    }

    // The grade defaults to 1; a grade object's readable id overrides the flat "grade_id".
    student.gradeId = integer(s, "grade_id").value_or(1);
    if (const Json* grade = find(s, "grade"); grade && grade->is_object()) {
        if (const auto id = integer(*grade, "id"))
            student.gradeId = *id;
    }

    // A string section gives only a name. An object gives an id and a name, and the flat
    // "section_id" fills the id only when the object had none.
    if (const Json* section = find(s, "section")) {
        if (section->is_string()) {
            student.sectionName = textOf(*section);
        } else if (section->is_object()) {
            student.sectionId = integer(*section, "id");
            student.sectionName = text(*section, "name");
        }
    }
    if (!student.sectionId)
        student.sectionId = integer(s, "section_id");

    // Transport sector: the "transportation_sector" object, else a "sector"
    // object; its name falls back to the address text.
    const Json* sector = find(s, "transportation_sector");
    // A "transportation_sector" that is not an object lets a "sector" object stand in for the
    // name.
    if (!(sector && sector->is_object()))
        sector = find(s, "sector");
    const bool sectorIsObject = sector && sector->is_object();
    // The id comes only from a "transportation_sector" object or the flat id, never from the
    // "sector" fallback.
    student.transportSectorId = integer(s, "transportation_sector_id");
    if (const Json* named = find(s, "transportation_sector"); named && named->is_object()) {
        if (const auto id = integer(*named, "id"))
            student.transportSectorId = *id;
    }
    // "address" is tried before "sector", so a present address is the fallback name even when a
    // sector text exists.
    const std::optional<QString> address = textAt(findFirst(s, {"address", "sector"}));
    const std::optional<QString> sectorName = sectorIsObject ? text(*sector, "name") : std::nullopt;
    // Example: a sector object named "North" with an address wins with "North"; without a name in
    // the object, the address text is used.
    student.transportSectorName = sectorName ? sectorName : address;

    // Amounts: the account's figures first, then the student's own.
    student.paidAmount = realAt(findFirst({{&a, "paid_amount"}, {&s, "paid_amount"}})).value_or(0.0);
    // A paid figure of exactly 0 with positive listed payments takes their total; entries of 100
    // and 50 give 150.
    if (student.paidAmount == 0 && payments.total > 0)
        student.paidAmount = payments.total;
    student.netAmount = realAt(findFirst({{&a, "net_amount"}, {&s, "net_amount"}})).value_or(0.0);
    // This figure is replaced below whenever net is positive: net 1000 with paid 400 gives 600
    // whatever the server sent. Overpaying gives a negative figure, and a net of 0 keeps the
    // server's value.
    student.remainingAmount =
        realAt(findFirst({{&a, "remaining_amount"}, {&s, "remaining_amount"}})).value_or(0.0);
    // The server's remaining figure can lag behind; net minus paid is exact.
    if (student.netAmount > 0)
        student.remainingAmount = student.netAmount - student.paidAmount;

    // These stay nullopt when neither source reads, unlike the required amounts above. The two
    // sources use different key names.
    student.baseFee = realAt(findFirst({{&a, "base_fee"}, {&s, "base_amount"}}));
    student.transportFee = realAt(findFirst({{&a, "transportation_fee"}, {&s, "transport_fees"}}));
    student.discount = realAt(findFirst({{&a, "discount_percentage"}, {&s, "discount"}}));
    student.discountReason = textAt(findFirst({{&a, "discount_reason"}, {&s, "discount_reason"}}));

    const std::optional<QString> profileImage = text(s, "profile_image");
    // The address is a relative path that photoAddress prefixes with the server base. Its "v"
    // query comes from photoVersion of "updated_at", so it changes when that text changes, barring
    // a hash collision.
    if (profileImage && !profileImage->isEmpty()) {
        student.photoUrl = QStringLiteral("/api/students/photo/") + text(s, "id").value_or(QString())
                           + QStringLiteral("?v=")
                           + QString::number(photoVersion(text(s, "updated_at").value_or(QString())));
    }

    // No status at all: unpaid.
    if (const std::optional<QString> status =
            textAt(findFirst({{&a, "status"}, {&a, "payment_status"}, {&s, "payment_status"}})))
        student.paymentStatus = PaymentStatusCodes::statusOf(*status);

    student.id = text(s, "id").value_or(QString());
    student.firstName = text(s, "first_name").value_or(QString());
    student.fatherName = text(s, "father_name").value_or(QString());
    student.grandfatherName = text(s, "grandfather_name").value_or(QString());
    student.lastName = text(s, "last_name").value_or(QString());
    // An absent or null status reads as "regular".
    student.academicStatus = text(s, "academic_status").value_or(QStringLiteral("regular"));
    student.motherName = text(s, "mother_name");
    student.birthDate = text(s, "birth_date");
    student.gender = text(s, "gender");
    student.landlinePhone = textAt(findFirst(s, {"landline_phone", "phone1"}));
    student.motherPhone = text(s, "mother_phone");
    student.fatherPhone = text(s, "father_phone");
    student.teacher = text(s, "teacher");
    student.transportationType = text(s, "transportation_type");
    student.healthStatus = text(s, "health_status");
    // Both the camel-case and the snake-case key are accepted, camel-case first.
    student.localImagePath = textAt(findFirst(s, {"profileImagePath", "profile_image_path"}));
    student.updatedAt = text(s, "updated_at").value_or(QString());
    student.deletedAt = text(s, "deleted_at");
    student.createdAt = text(s, "created_at").value_or(QString());
    student.installmentsCount = integer(s, "installments_count");
    return student;
}

Json Student::toJson() const
{
    // Gender and transport are written as two-valued codes. Anything other than the female texts,
    // unset included, becomes "male"; anything other than the bus texts becomes "walk".
    const bool female = gender == QStringLiteral("أنثى") || gender == QStringLiteral("female");
    const bool bus = transportationType == QStringLiteral("باص") || transportationType == QStringLiteral("bus");

    Json json = Json::object();
    json["id"] = id.toStdString();
    // An empty first name is sent as a fixed default text, so the key is never empty.
    json["first_name"] = firstName.isEmpty() ? std::string("طالب") : firstName.toStdString();
    json["father_name"] = nameOrNull(fatherName);
    json["grandfather_name"] = nameOrNull(grandfatherName);
    json["last_name"] = nameOrNull(lastName);
    json["educational_stage_id"] = stageId;
    json["grade_id"] = gradeId;
    json["section_id"] = orNull(sectionId);
    json["section"] = orNull(sectionName);
    json["gender"] = female ? "female" : "male";
    json["payment_status"] = PaymentStatusCodes::codeOf(paymentStatus).toStdString();
    json["remaining_amount"] = remainingAmount;
    json["net_amount"] = netAmount;
    json["paid_amount"] = paidAmount;
    json["mother_name"] = orNull(motherName);
    json["birth_date"] = orNull(birthDate);
    json["landline_phone"] = orNull(landlinePhone);
    json["mother_phone"] = orNull(motherPhone);
    json["father_phone"] = orNull(fatherPhone);
    json["teacher"] = orNull(teacher);
    json["transportation_type"] = bus ? "bus" : "walk";
    // Unset fees and discount are written as 0, so reading the JSON back gives 0 rather than
    // nullopt.
    json["base_amount"] = baseFee.value_or(0.0);
    json["transport_fees"] = transportFee.value_or(0.0);
    json["discount"] = discount.value_or(0.0);
    json["discount_reason"] = orNull(discountReason);
    // Unset payments and an empty list both write "", which fromMap reads back as no entries
    // (nullopt).
    json["payments"] = payments ? PaymentEntry::joinForCache(*payments).toStdString() : std::string();
    json["academic_status"] = academicStatus.toStdString();
    json["health_status"] = orNull(healthStatus);
    json["installments_count"] = orNull(installmentsCount);
    json["transportation_sector_id"] = orNull(transportSectorId);
    json["photo_url"] = orNull(photoUrl);
    json["local_image_path"] = orNull(localImagePath);
    // Only a record that has voided payments carries the key, so the cached
    // rows of everyone else stay as they were.
    if (!voidedPayments.isEmpty()) {
        Json voided = Json::array();
        for (const VoidedPayment& payment : voidedPayments)
            voided.push_back(payment.toJson());
        json["voided_payments"] = std::move(voided);
    }
    return json;
}

QString Student::fullName() const
{
    QStringList parts;
    // Example: first "X", father "-", grandfather "  " and last "Y" give "X Y".
    for (const QString* part : {&firstName, &fatherName, &grandfatherName, &lastName}) {
        if (!isPlaceholder(*part))
            parts.append(*part);
    }
    // When every part was dropped, a fixed fallback text is returned.
    if (parts.isEmpty())
        return QStringLiteral("طالب غير محدد");
    return parts.join(u' ');
}

QString Student::gradeName() const
{
    // Stage 1 grades are named by their number after a prefix; grade 2 gives the prefix followed
    // by 2.
    if (stageId == 1)
        return QStringLiteral("فئة ") + QString::number(gradeId);
    static const QStringList schoolYears = {
        QStringLiteral("الأول"),      QStringLiteral("الثاني"),     QStringLiteral("الثالث"),
        QStringLiteral("الرابع"),     QStringLiteral("الخامس"),     QStringLiteral("السادس"),
        QStringLiteral("السابع"),     QStringLiteral("الثامن"),     QStringLiteral("التاسع"),
        QStringLiteral("العاشر"),     QStringLiteral("الحادي عشر"), QStringLiteral("الثاني عشر"),
    };
    // Grade ids 4 to 15 are the school years one to twelve.
    constexpr qint64 firstYearGrade = 4;
    // Example: grade 4 gives the first year and grade 15 the twelfth; 3 or 16 falls through to the
    // numbered form.
    if (gradeId >= firstYearGrade && gradeId < firstYearGrade + schoolYears.size())
        return schoolYears[gradeId - firstYearGrade];
    return QStringLiteral("الصف ") + QString::number(gradeId);
}

QString Student::displayBirthDate() const
{
    if (!birthDate || birthDate->trimmed().isEmpty())
        return QStringLiteral("-");
    // Only the part before "T" is shown, so a full timestamp shows its date; a text without "T" is
    // shown whole.
    const qsizetype t = birthDate->indexOf(u'T');
    return t >= 0 ? birthDate->left(t) : *birthDate;
}

std::optional<QString> Student::photoAddress(const QString& serverBaseUrl) const
{
    if (!photoUrl)
        return std::nullopt;
    // No separator is added; a photoUrl built by fromMap starts with a slash.
    return serverBaseUrl + *photoUrl;
}

qint64 Student::photoVersion(const QString& updatedAt)
{
    // An empty "updated_at" gives version 0.
    if (updatedAt.isEmpty())
        return 0;
    // 32-bit FNV-1a over the UTF-8 text: the same everywhere, every run.
    quint32 hash = 2166136261u;
    for (const char byte : updatedAt.toUtf8()) {
        hash ^= static_cast<quint8>(byte);
        hash *= 16777619u;
    }
    // The unsigned 32-bit hash always fits in qint64, so the version is never negative.
    return static_cast<qint64>(hash);
}
