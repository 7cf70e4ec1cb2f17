#include "features/students/data/datasources/students_page_reader.h"

#include "core/error/exceptions.h"

namespace {

const QString unexpectedErrorMessage = QStringLiteral("حدث خطأ غير متوقع");

// A JSON value as text: strings as they are, anything else as JSON.
QString textOf(const Json& value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

int lastPageOf(const Json& body)
{
    if (!body.is_object())
        return 1;
    const auto meta = body.find("meta");
    if (meta == body.end() || !meta->is_object())
        return 1;
    const auto last = meta->find("last_page");
    if (last == meta->end() || last->is_null())
        return 1;
    bool ok = false;
    const int page = textOf(*last).toInt(&ok);
    return ok ? page : 1;
}

} // namespace

StudentsData readStudentsPage(const Json& body)
{
    StudentsData page;
    const Json* data = nullptr;
    if (body.is_object()) {
        if (const auto it = body.find("data"); it != body.end() && !it->is_null())
            data = &*it;
    }
    if (data) {
        if (!data->is_array())
            throw ServerException(unexpectedErrorMessage);
        page.students.reserve(qsizetype(data->size()));
        for (const Json& item : *data)
            page.students.append(Student::fromMap(item));
    }
    page.lastPage = lastPageOf(body);
    return page;
}

Student readSavedStudent(const Json& body)
{
    const Json* student = &body;
    if (body.is_object()) {
        if (const auto it = body.find("data"); it != body.end() && !it->is_null())
            student = &*it;
    }
    if (!student->is_object())
        throw ServerException(unexpectedErrorMessage);
    return Student::fromMap(*student);
}

// The message of an error answer: the first field error when there is one
// (it names what to fix), else the general "message", else `fallback`.

