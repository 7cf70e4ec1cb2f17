/*
 * Reads the five server answers of a synchronisation into SystemLists, and writes SystemLists to
 * and from the JSON texts kept under seven preference keys. The outer shape is checked strictly:
 * listData and objectArray throw AnswerShapeError for a body that is not an object, a list that is
 * not an array, or any element that is not an object. Entries inside a valid list are filtered
 * quietly instead: the item readers drop those without a usable id or name. toStored writes the
 * same field names the item readers look for, so fromStoredTexts reads the kept copy with the same
 * readers. Kept text that cannot be read gives an empty list, never an exception.
 */
#include "features/system_lists/data/datasources/system_lists_readers.h"

namespace SystemListsReaders {

namespace {

// toStored, storedKeys and fromStoredTexts all use these seven names, so text kept under a renamed
// key is no longer read.
const QString stagesKey = QStringLiteral("cached_stages");
const QString gradesKey = QStringLiteral("cached_grades");
const QString sectionsKey = QStringLiteral("cached_sections");
const QString sectorsKey = QStringLiteral("cached_sectors");
const QString academicKey = QStringLiteral("cached_academic");
const QString healthKey = QStringLiteral("cached_health");
const QString installmentsKey = QStringLiteral("cached_installments");

// `value[key]`, or null when `value` is no object or lacks the key.
Json member(const Json& value, const char* key)
{
    // Arrays, strings and null all give null here rather than throwing, which lets referenceOf
    // call member on the result of member.
    if (!value.is_object())
        return nullptr;
    const auto it = value.find(key);
    // find is used because operator[] on a const object requires the key to be present.
    return it == value.end() ? Json(nullptr) : *it;
}

// A value as text: strings as they are, numbers as written, null as "".
QString textOf(const Json& value)
{
    if (value.is_null())
        return {};
    if (value.is_string())
        return QString::fromStdString(value.get_ref<const std::string&>());
    // Other values are written compactly, for example 4 as "4", 2.5 as "2.5" and true as "true";
    // invalid UTF-8 is replaced rather than making dump throw.
    return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// A whole-number id, written as a number or as text ("4").
std::optional<qint64> wholeNumber(const Json& value)
{
    // Only integer JSON numbers count, so 4.0 gives nothing.
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_string()) {
        bool ok = false;
        // Surrounding spaces are ignored, so " 4 " gives 4; text such as "4a" or "" fails and
        // gives nothing.
        const qint64 number = textOf(value).trimmed().toLongLong(&ok);
        if (ok)
            return number;
    }
    return std::nullopt;
}

QString nameOf(const Json& element)
{
    // Trimmed, so a name of only spaces is empty and its entry is dropped.
    return textOf(member(element, "name")).trimmed();
}

// A reference to the entry a grade or section belongs to: the element's own
// field, else the "id" of its nested object; 0 when neither is readable.
qint64 referenceOf(const Json& element, const char* field, const char* nestedObject)
{
    // The nested object is consulted only when the field is absent or null. For example
    // {"educational_stage": {"id": "2"}} gives 2, while {"stage_id": "x"} gives 0 without looking
    // further.
    Json reference = member(element, field);
    if (reference.is_null() && nestedObject)
        reference = member(member(element, nestedObject), "id");
    return wholeNumber(reference).value_or(0);
}

QList<SystemListItem> numberedItems(const Json& elements)
{
    QList<SystemListItem> items;
    // `elements` is always an array of objects here, because objectArray or storedArray has
    // checked it. Order and duplicate ids are kept, and an id of 0 is accepted.
    for (const Json& element : elements) {
        const std::optional<qint64> id = wholeNumber(member(element, "id"));
        const QString name = nameOf(element);
        if (id && !name.isEmpty())
            items.append({*id, name});
    }
    return items;
}

QList<GradeItem> gradeItems(const Json& elements)
{
    QList<GradeItem> items;
    for (const Json& element : elements) {
        const std::optional<qint64> id = wholeNumber(member(element, "id"));
        const QString name = nameOf(element);
        if (id && !name.isEmpty())
            items.append({*id, name, referenceOf(element, "stage_id", "educational_stage")});
    }
    return items;
}

QList<SectionItem> sectionItems(const Json& elements)
{
    QList<SectionItem> items;
    for (const Json& element : elements) {
        const std::optional<qint64> id = wholeNumber(member(element, "id"));
        const QString name = nameOf(element);
        if (id && !name.isEmpty())
            items.append({*id, name, referenceOf(element, "grade_id", "grade")});
    }
    return items;
}

QList<StatusItem> statusItems(const Json& elements)
{
    QList<StatusItem> items;
    for (const Json& element : elements) {
        // Status ids are taken as text, so a numeric id 3 becomes "3", and a missing id becomes ""
        // and the entry is dropped.
        const QString code = textOf(member(element, "id")).trimmed();
        const QString name = nameOf(element);
        if (!code.isEmpty() && !name.isEmpty())
            items.append({code, name});
    }
    return items;
}

// An array of objects: the "data" of a list answer (absent or null reads as
// empty), an array of the constants answer, or a stored list.
Json objectArray(const Json& array, const QString& where)
{
    // An absent "data", or an absent constants key, therefore gives an empty list rather than an
    // error.
    if (array.is_null())
        return Json::array();
    if (!array.is_array())
        throw AnswerShapeError(QStringLiteral("القائمة غير صالحة في %1").arg(where).toStdString());
    // A single non-object element rejects the whole list, unlike a bad entry inside an object,
    // which the item readers skip.
    for (const Json& element : array) {
        if (!element.is_object())
            throw AnswerShapeError(QStringLiteral("عنصر غير صالح في %1").arg(where).toStdString());
    }
    return array;
}

Json listData(const Json& body, const QString& path)
{
    if (!body.is_object())
        throw AnswerShapeError(QStringLiteral("جواب غير متوقع من %1").arg(path).toStdString());
    return objectArray(member(body, "data"), path);
}

template <typename Item, typename Write>
QString storedText(const QList<Item>& items, Write write)
{
    // Each item becomes one object written by `write`; an empty list is stored as "[]".
    Json array = Json::array();
    for (const Item& item : items) {
        Json element = Json::object();
        write(element, item);
        array.push_back(std::move(element));
    }
    return QString::fromStdString(array.dump());
}

void writeNumbered(Json& element, const SystemListItem& item)
{
    // The id is written as a number, which wholeNumber reads back directly.
    element["id"] = item.id;
    element["name"] = item.name.toStdString();
}

void writeStatus(Json& element, const StatusItem& item)
{
    // Status codes are written as strings, which textOf returns unchanged when the list is read
    // back.
    element["id"] = item.code.toStdString();
    element["name"] = item.name.toStdString();
}

// The stored text of one key as an array of objects; unreadable text reads
// as an empty array.
Json storedArray(const QList<StoredList>& stored, const QString& key)
{
    // The first entry with the key is used, and any later duplicates are ignored.
    for (const StoredList& list : stored) {
        if (list.key != key)
            continue;
        // With exceptions off, unreadable or empty text parses to a discarded value. It is mapped
        // to 0, which is not an array, so objectArray throws and the catch below returns an empty
        // list.
        const Json decoded = Json::parse(list.text.toStdString(), nullptr, /*allow_exceptions=*/false);
        try {
            return objectArray(decoded.is_discarded() ? Json(0) : decoded, key);
        } catch (const AnswerShapeError&) {
            return Json::array();
        }
    }
    return Json::array();
}

} // namespace

const QList<QString>& paths()
{
    // The order matters: fetchAll sends the requests in this order, and fromAnswers reads the
    // bodies by index in the same order.
    static const QList<QString> all = {
        QStringLiteral("/api/educational-stages"), QStringLiteral("/api/grades"),
        QStringLiteral("/api/sections"), QStringLiteral("/api/transportation-sectors"),
        QStringLiteral("/api/system-constants"),
    };
    return all;
}

SystemLists fromAnswers(const QList<Json>& bodies)
{
    // For example, four bodies are rejected before any of them is read.
    if (bodies.size() != paths().size())
        throw AnswerShapeError("عدد الأجوبة غير متوقع");
    const Json& constantsBody = bodies.at(4);
    const Json constants = member(constantsBody, "data");
    // The constants body must be an object whose "data" is an object or null. A null "data" gives
    // empty academic, health and installment lists.
    if (!constantsBody.is_object() || !(constants.is_null() || constants.is_object()))
        throw AnswerShapeError("جواب غير متوقع من /api/system-constants");
    const QString constantsPath = paths().at(4);

    SystemLists lists;
    lists.stages = numberedItems(listData(bodies.at(0), paths().at(0)));
    lists.grades = gradeItems(listData(bodies.at(1), paths().at(1)));
    lists.sections = sectionItems(listData(bodies.at(2), paths().at(2)));
    lists.sectors = numberedItems(listData(bodies.at(3), paths().at(3)));
    lists.academicStatuses = statusItems(objectArray(member(constants, "academic_statuses"), constantsPath));
    lists.healthStatuses = statusItems(objectArray(member(constants, "health_statuses"), constantsPath));
    // Installment options have whole-number ids, so they use the same reader as stages and
    // sectors.
    lists.installmentOptions = numberedItems(objectArray(member(constants, "installments_options"), constantsPath));
    return lists;
}

QList<StoredList> toStored(const SystemLists& lists)
{
    // fromStoredTexts looks each list up by key, so the order of this list does not matter to it.
    return {
        {stagesKey, storedText(lists.stages, writeNumbered)},
        {gradesKey, storedText(lists.grades,
                               [](Json& element, const GradeItem& grade) {
                                   // Only the flat "stage_id" is written; gradeItems finds it
                                   // first and never needs the nested object.
                                   writeNumbered(element, {grade.id, grade.name});
                                   element["stage_id"] = grade.stageId;
                               })},
        {sectionsKey, storedText(lists.sections,
                                 [](Json& element, const SectionItem& section) {
                                     writeNumbered(element, {section.id, section.name});
                                     element["grade_id"] = section.gradeId;
                                 })},
        {sectorsKey, storedText(lists.sectors, writeNumbered)},
        {academicKey, storedText(lists.academicStatuses, writeStatus)},
        {healthKey, storedText(lists.healthStatuses, writeStatus)},
        {installmentsKey, storedText(lists.installmentOptions, writeNumbered)},
    };
}

QList<QString> storedKeys()
{
    return {stagesKey, gradesKey, sectionsKey, sectorsKey, academicKey, healthKey, installmentsKey};
}

SystemLists fromStoredTexts(const QList<StoredList>& stored)
{
    SystemLists lists;
    // A key not present in `stored` reads as an empty list, through storedArray.
    lists.stages = numberedItems(storedArray(stored, stagesKey));
    lists.grades = gradeItems(storedArray(stored, gradesKey));
    lists.sections = sectionItems(storedArray(stored, sectionsKey));
    lists.sectors = numberedItems(storedArray(stored, sectorsKey));
    lists.academicStatuses = statusItems(storedArray(stored, academicKey));
    lists.healthStatuses = statusItems(storedArray(stored, healthKey));
    lists.installmentOptions = numberedItems(storedArray(stored, installmentsKey));
    return lists;
}

} // namespace SystemListsReaders
