/*
 * Checks that, after installLogFormat, qFormatLogMessage returns each message exactly as given for
 * info, warning and debug types. The category is set to a non-empty name, so any prefix a format
 * added would break the equality.
 */
#include "core/utils/logging.h"

#include <QTest>

// Log lines begin with the product's own text, whatever the category.
class TestLogging : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void linesBeginWithTheProductsText_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("message");
        QTest::newRow("info") << int(QtInfoMsg) << QStringLiteral("✅ [DB] Schema created successfully");
        QTest::newRow("warning") << int(QtWarningMsg) << QStringLiteral("⚠️ [DB] Rollback failed: x");
        QTest::newRow("debug") << int(QtDebugMsg) << QStringLiteral("➡️ [HTTP] GET /api/students");
    }
    void linesBeginWithTheProductsText()
    {
        QFETCH(int, type);
        QFETCH(QString, message);
        // Installed before formatting, since qFormatLogMessage uses whichever pattern is current.
        installLogFormat();
        const QMessageLogContext context("file.cpp", 1, "function", "vestra.db");
        // The formatted line must equal the message itself, with nothing before it.
        QCOMPARE(qFormatLogMessage(QtMsgType(type), context, message), message);
    }
};

QTEST_GUILESS_MAIN(TestLogging)
#include "test_logging.moc"
