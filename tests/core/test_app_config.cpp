/*
 * Tests AppConfigLoader's two entry points. validateServerUrl returns either a normalized address
 * or a non-empty message. load takes the argument list and a QProcessEnvironment that each case
 * builds, so the machine's own variables play no part. The cases fix the order in which the server
 * address is chosen: command line first, then VESTRA_SERVER, then the file named by VESTRA_CONFIG.
 * They also require a message for every rejected input.
 */
#include "core/config/app_config.h"

#include <QTemporaryDir>
#include <QTest>

class TestAppConfig : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void validatesServerAddress_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected"); // empty: rejected
        QTest::newRow("https") << "https://school.example:8443" << "https://school.example:8443";
        // A lone trailing slash is stripped, while any other path is rejected.
        QTest::newRow("trailing slash") << "https://school.example/" << "https://school.example";
        QTest::newRow("http loopback") << "http://127.0.0.1:8080" << "http://127.0.0.1:8080";
        QTest::newRow("http localhost") << "http://localhost:9000" << "http://localhost:9000";
        QTest::newRow("http remote") << "http://school.example" << "";
        QTest::newRow("path") << "https://school.example/api" << "";
        QTest::newRow("ftp") << "ftp://school.example" << "";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("garbage") << "not a url" << "";
        // An address holding a user name and password is rejected.
        QTest::newRow("credentials") << "https://u:p@school.example" << "";
    }
    void validatesServerAddress()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        const auto result = AppConfigLoader::validateServerUrl(input);
        if (expected.isEmpty()) {
            QVERIFY(!result);
            QVERIFY(!result.error().isEmpty());
        } else {
            QVERIFY2(result, qPrintable(result.error()));
            QCOMPARE(*result, expected);
        }
    }

    void commandLineBeatsEnvironmentBeatsFile()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("vestra.conf");
        {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write("[server]\nbase_url=https://from-file.example\n"
                      "[support]\nemail=office@school.example\nwhatsapp=+963 911111111\n");
        }
        // Starts empty, so load sees only the variables inserted here.
        QProcessEnvironment env;
        env.insert("VESTRA_CONFIG", file);

        auto fromFile = AppConfigLoader::load({"vestra"}, env);
        QVERIFY2(fromFile, qPrintable(fromFile.error()));
        QCOMPARE(fromFile->serverBaseUrl, QString("https://from-file.example"));
        QCOMPARE(fromFile->supportEmail, QString("office@school.example"));
        // The WhatsApp number loses its plus sign and its space, leaving only digits.
        QCOMPARE(fromFile->supportWhatsApp, QString("963911111111"));

        env.insert("VESTRA_SERVER", "https://from-env.example");
        // With VESTRA_SERVER set, its address wins over the file's, while the file is still read.
        QCOMPARE(AppConfigLoader::load({"vestra"}, env)->serverBaseUrl,
                 QString("https://from-env.example"));

        // The --server=value form beats both the variable and the file.
        auto fromArgs = AppConfigLoader::load({"vestra", "--server=http://127.0.0.1:9"}, env);
        QCOMPARE(fromArgs->serverBaseUrl, QString("http://127.0.0.1:9"));
    }

    void badValuesGiveAMessage_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("no server") << QStringList{"vestra"};
        // The CA certificate path must name an existing file.
        QTest::newRow("missing ca file") << QStringList{"vestra", "--server", "https://a.example",
                                                         "--ca-cert", "/nonexistent/ca.pem"};
        QTest::newRow("missing config") << QStringList{"vestra", "--config", "/nonexistent/v.conf"};
        // --server with no value after it must give an error.
        QTest::newRow("server without value") << QStringList{"vestra", "--server"};
    }
    void badValuesGiveAMessage()
    {
        QFETCH(QStringList, arguments);
        QProcessEnvironment env;
        // Points the default config at a missing file, so no config on the machine can supply a
        // server.
        env.insert("VESTRA_CONFIG", "/nonexistent/default.conf");
        const auto result = AppConfigLoader::load(arguments, env);
        QVERIFY(!result);
        QVERIFY(!result.error().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestAppConfig)
#include "test_app_config.moc"
