#pragma once

#include <QLoggingCategory>

// One logging category per area. Lines the product defines (for example
// "✅ [DB] Schema created successfully") are written exactly; nothing secret
// (password, token, Authorization header) is ever logged.
Q_DECLARE_LOGGING_CATEGORY(lcApp)
Q_DECLARE_LOGGING_CATEGORY(lcDb)
Q_DECLARE_LOGGING_CATEGORY(lcHttp)
Q_DECLARE_LOGGING_CATEGORY(lcAuth)
Q_DECLARE_LOGGING_CATEGORY(lcStore)
Q_DECLARE_LOGGING_CATEGORY(lcLists)
Q_DECLARE_LOGGING_CATEGORY(lcStudents)
Q_DECLARE_LOGGING_CATEGORY(lcUi)
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)
Q_DECLARE_LOGGING_CATEGORY(lcHome)
Q_DECLARE_LOGGING_CATEGORY(lcStats)
Q_DECLARE_LOGGING_CATEGORY(lcSettings)

// Makes every log line begin with the product's own text (emoji and tag,
// "✅ [DB] Schema created successfully"), not with the category name. Called
// once at start.
void installLogFormat();
