/*
 * Turns JSON scalars into text and reads the sign-in answer. Fields come from "data" when it is
 * present and not null, otherwise from the body itself. The token is required; the device id, user
 * name and role are optional. Malformed answers throw `runtime_error`, while a missing token
 * throws a ServerException that carries a message for the user.
 */
#include "features/auth/data/datasources/sign_in_answer.h"

#include "core/error/exceptions.h"

#include <stdexcept>

QString jsonScalarText(const Json& value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_number_integer())
        return QString::number(value.get<long long>());
    if (value.is_number_unsigned())
        return QString::number(value.get<unsigned long long>());
    // Seventeen significant digits let a double round-trip exactly; 2.5 gives "2.5".
    if (value.is_number_float())
        return QString::number(value.get<double>(), 'g', 17);
    // Booleans, arrays and objects come out as compact JSON, with invalid UTF-8 replaced; true
    // gives "true".
    return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

SignInAnswer SignInAnswer::read(const Json& body)
{
    if (!body.is_object())
        throw std::runtime_error("answer is not an object");
    const auto dataIt = body.find("data");
    // For example {"data": null, "token": "x"} reads the token from the body itself.
    const Json& data = dataIt != body.end() && !dataIt->is_null() ? *dataIt : body;
    if (!data.is_object())
        throw std::runtime_error("\"data\" is not an object");
    const auto token = data.find("token");
    if (token == data.end() || token->is_null())
        throw ServerException(QStringLiteral("لم يتم إرسال توكن من السيرفر"));
    if (!token->is_string())
        throw std::runtime_error("token is not a text");

    SignInAnswer answer;
    answer.token = QString::fromStdString(token->get<std::string>());
    if (const auto device = data.find("device"); device != data.end() && device->is_object()) {
        // The id may be a number or a string: 42 is stored as "42".
        if (const auto id = device->find("id"); id != device->end() && !id->is_null())
            answer.deviceId = jsonScalarText(*id);
    }
    if (const auto user = data.find("user"); user != data.end() && user->is_object()) {
        // "name" wins; "username" is used only when "name" is absent, null or blank after
        // trimming.
        for (const char* key : {"name", "username"}) {
            const auto it = user->find(key);
            if (it == user->end() || it->is_null())
                continue;
            const QString text = jsonScalarText(*it).trimmed();
            if (!text.isEmpty()) {
                answer.userName = text;
                break;
            }
        }
        if (const auto role = user->find("role"); role != user->end() && role->is_string()) {
            const QString text = QString::fromStdString(role->get<std::string>()).trimmed();
            // Any other role text leaves the role empty.
            if (text == QStringLiteral("admin") || text == QStringLiteral("clerk"))
                answer.role = text;
        }
    }
    return answer;
}
