#include "core/system_lists/app_constants_manager.h"

#include "core/di/service_locator.h"
#include "core/network/http_client.h"
#include "core/storage/preference_store.h"
#include "core/utils/logging.h"

#include <array>
#include <exception>
#include <stdexcept>
#include <vector>

QHash<QString, QList<Json>> AppConstantsManager::_memCache;

namespace {

const QString failurePrefix = QStringLiteral("فشل في مزامنة القوائم من السيرفر: ");

// An answer that does not have the expected shape.
class AnswerShapeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// `value[key]`, or null when `value` is no object or lacks the key.
Json member(const Json& value, const char* key)
{
    if (!value.is_object())
        return nullptr;
    const auto it = value.find(key);
    return it == value.end() ? Json(nullptr) : *it;
}

// The "data" array of a list answer; absent or null reads as empty.
Json dataArray(const HttpResponse& response, const QString& path)
{
    if (!response.body.is_object())
        throw AnswerShapeError(QStringLiteral("جواب غير متوقع من %1").arg(path).toStdString());
    const Json data = member(response.body, "data");
    if (data.is_null())
        return Json::array();
    if (!data.is_array())
        throw AnswerShapeError(QStringLiteral("القائمة غير صالحة في %1").arg(path).toStdString());
    return data;
}

// Each element as {"id", "name"} plus, when given, a reference field taken
// from the element or else from the "id" of its nested object.
Json toItems(const Json& elements, const QString& path, const char* refField = nullptr,
             const char* refObject = nullptr)
{
    Json items = Json::array();
    for (const Json& element : elements) {
        if (!element.is_object())
            throw AnswerShapeError(QStringLiteral("عنصر غير صالح في %1").arg(path).toStdString());
        Json item{{"id", member(element, "id")}, {"name", member(element, "name")}};
        if (refField) {
            Json ref = member(element, refField);
            if (ref.is_null())
                ref = member(member(element, refObject), "id");
            item[refField] = ref;
        }
        items.push_back(std::move(item));
    }
    return items;
}

// One of the three arrays of the constants answer; absent or null reads as empty.
Json constantsArray(const Json& data, const char* name)
{
    const Json array = member(data, name);
    if (array.is_null())
        return Json::array();
    if (!array.is_array())
        throw AnswerShapeError(QStringLiteral("القائمة %1 غير صالحة").arg(name).toStdString());
    return toItems(array, QStringLiteral("/api/system-constants"));
}

// Why a request or step failed, in words fit for the failure message.
QString causeOf(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const HttpFailure& failure) {
        if (const auto* server = failure.errorAs<ServerException>())
            return server->message;
        return QString::fromUtf8(failure.what()); // method, path and kind only
    } catch (const ServerException& e) {
        return e.message;
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("خطأ غير معروف");
    }
}

} // namespace

QCoro::Task<Result<Unit>> AppConstantsManager::syncSystemConstants(bool quiet)
{
    std::exception_ptr failure;
    try {
        const auto client = sl<HttpClient>();
        const auto store = sl<PreferenceStore>();

        // 1. All five requests go out before any answer is awaited.
        const std::array<QString, 5> paths = {
            QStringLiteral("/api/educational-stages"), QStringLiteral("/api/grades"),
            QStringLiteral("/api/sections"), QStringLiteral("/api/transportation-sectors"),
            QStringLiteral("/api/system-constants"),
        };
        RequestOptions options;
        options.quiet = quiet;
        std::vector<QCoro::Task<HttpResponse>> requests;
        for (const QString& path : paths)
            requests.push_back(client->get(path, {}, options));
        // Every request is awaited, also after a failure, so none outlives
        // the client reference held here; the first failure wins.
        std::array<HttpResponse, 5> answers;
        for (std::size_t i = 0; i < requests.size(); ++i) {
            try {
                answers[i] = co_await std::move(requests[i]);
            } catch (...) {
                if (!failure)
                    failure = std::current_exception();
            }
        }
        if (failure)
            std::rethrow_exception(failure);

        // 2-3. The answers as the seven lists.
        const Json constants = member(answers[4].body, "data");
        if (!answers[4].body.is_object() || !(constants.is_null() || constants.is_object()))
            throw AnswerShapeError("جواب غير متوقع من /api/system-constants");
        const std::array<std::pair<QString, Json>, 7> lists = {{
            {stagesKey, toItems(dataArray(answers[0], paths[0]), paths[0])},
            {gradesKey, toItems(dataArray(answers[1], paths[1]), paths[1], "stage_id", "educational_stage")},
            {sectionsKey, toItems(dataArray(answers[2], paths[2]), paths[2], "grade_id", "grade")},
            {sectorsKey, toItems(dataArray(answers[3], paths[3]), paths[3])},
            {academicKey, constantsArray(constants, "academic_statuses")},
            {healthKey, constantsArray(constants, "health_statuses")},
            {installmentsKey, constantsArray(constants, "installments_options")},
        }};

        // 4. The seven writes start together; all must succeed.
        std::vector<QCoro::Task<bool>> writes;
        for (const auto& [key, items] : lists)
            writes.push_back(store->setString(key, QString::fromStdString(items.dump())));
        bool written = true;
        for (auto& write : writes)
            written = co_await std::move(write) && written;
        if (!written)
            throw std::runtime_error("تعذر حفظ القوائم على هذا الجهاز");

        // 5. The next read of every list comes from the new text.
        clearMemoryCache();
        qCInfo(lcLists).noquote() << "✅ [Lists] System lists synchronised";
        co_return Unit{};
    } catch (...) {
        failure = std::current_exception();
    }
    // Not logged here: the caller decides (start-up drops it silently, the
    // lists screen shows it).
    co_return fail(ServerFailure(failurePrefix + causeOf(failure)));
}

QList<Json> AppConstantsManager::stages() { return _getList(stagesKey); }
QList<Json> AppConstantsManager::allGrades() { return _getList(gradesKey); }
QList<Json> AppConstantsManager::allSections() { return _getList(sectionsKey); }
QList<Json> AppConstantsManager::sectors() { return _getList(sectorsKey); }
QList<Json> AppConstantsManager::academicStatuses() { return _getList(academicKey); }
QList<Json> AppConstantsManager::healthStatuses() { return _getList(healthKey); }
QList<Json> AppConstantsManager::installmentsOptions() { return _getList(installmentsKey); }

QList<SystemListItem> AppConstantsManager::stageItems()
{
    QList<SystemListItem> items;
    for (const Json& stage : stages()) {
        bool isNumber = false;
        const qint64 id = idText(member(stage, "id")).toLongLong(&isNumber);
        const QString name = idText(member(stage, "name")).trimmed();
        if (isNumber && !name.isEmpty())
            items.append({id, name});
    }
    return items;
}

QList<Json> AppConstantsManager::getGradesByStage(const Json& stageId)
{
    return _filterBy(gradesKey, "stage_id", stageId);
}

QList<Json> AppConstantsManager::getSectionsByGrade(const Json& gradeId)
{
    return _filterBy(sectionsKey, "grade_id", gradeId);
}

QString AppConstantsManager::idText(const Json& id)
{
    if (id.is_null())
        return {};
    if (id.is_string())
        return QString::fromStdString(id.get_ref<const std::string&>());
    return QString::fromStdString(id.dump(-1, ' ', false, Json::error_handler_t::replace));
}

void AppConstantsManager::clearMemoryCache()
{
    _memCache.clear();
}

QList<Json> AppConstantsManager::_filterBy(const QString& key, const char* field, const Json& id)
{
    const QString wanted = idText(id);
    QList<Json> matching;
    for (const Json& item : _getList(key)) {
        const Json value = member(item, field);
        if (!value.is_null() && idText(value) == wanted)
            matching.append(item);
    }
    return matching;
}

QList<Json> AppConstantsManager::_getList(const QString& key)
{
    if (const auto cached = _memCache.constFind(key); cached != _memCache.constEnd())
        return *cached;
    if (!ServiceLocator::instance().isRegistered<PreferenceStore>())
        return {};

    const std::optional<QString> text = sl<PreferenceStore>()->getString(key);
    if (!text || text->isEmpty())
        return {};
    const Json decoded = Json::parse(text->toStdString(), nullptr, /*allow_exceptions=*/false);
    if (decoded.is_discarded() || !decoded.is_array())
        return {};
    QList<Json> items;
    for (const Json& item : decoded) {
        if (!item.is_object())
            return {};
        items.append(item);
    }
    _memCache.insert(key, items);
    return items;
}
