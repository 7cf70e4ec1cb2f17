/*
 * Defines one logging category per area, all named under the "vestra." prefix so logging rules can
 * switch one area on or off, and sets the line format.
 */
#include "core/utils/logging.h"

Q_LOGGING_CATEGORY(lcApp, "vestra.app")
Q_LOGGING_CATEGORY(lcDb, "vestra.db")
Q_LOGGING_CATEGORY(lcHttp, "vestra.http")
Q_LOGGING_CATEGORY(lcAuth, "vestra.auth")
Q_LOGGING_CATEGORY(lcStore, "vestra.store")
Q_LOGGING_CATEGORY(lcLists, "vestra.lists")
Q_LOGGING_CATEGORY(lcStudents, "vestra.students")
Q_LOGGING_CATEGORY(lcUi, "vestra.ui")
Q_LOGGING_CATEGORY(lcPlatform, "vestra.platform")
Q_LOGGING_CATEGORY(lcHome, "vestra.home")
Q_LOGGING_CATEGORY(lcStats, "vestra.stats")
Q_LOGGING_CATEGORY(lcSettings, "vestra.settings")

void installLogFormat()
{
    // The pattern keeps only the message text, with no category, level or time prefix.
    qSetMessagePattern(QStringLiteral("%{message}"));
}
