/*
 * Tests the settings data layer in three stages. The late-payer conditions are parsed by table,
 * falling back to 90 days and 2000000 when a value is missing, null or unreadable. The remote data
 * source and SettingsBloc are checked against a scripted fake server, including the exact JSON
 * posted and the error texts. Finally, the same bloc and the system lists repository are run
 * against the seeded server. QtTest runs slots in declaration order: the server is started lazily
 * by conditionsRoundTripOnTheServer, and listsChangeOnTheServer skips unless that slot started it.
 */
#include "core/di/service_locator.h"
#include "core/error/exceptions.h"
#include "core/network/dio_client.h"
#include "core/storage/memory_secure_store.h"
#include "core/storage/preference_store.h"
#include "features/settings/data/datasources/settings_remote_data_source_impl.h"
#include "features/settings/data/repositories/settings_repository_impl.h"
#include "features/settings/domain/entities/late_payers_settings.h"
#include "features/settings/presentation/bloc/settings_bloc.h"
#include "features/system_lists/data/datasources/system_lists_remote_data_source_impl.h"
#include "features/system_lists/data/repositories/system_lists_repository_impl.h"
#include "support/async_test.h"
#include "support/fake_http_server.h"
#include "support/sign_in.h"
#include "support/vestra_server_process.h"

#include <QTemporaryDir>
#include <QTest>

// The late-payer conditions and the system lists changes: answers read by
// table, requests checked on a scripted server, then the whole round trip
// against a seeded vestra-server.

namespace {

using EditableList = SystemListsRepository::EditableList;

std::shared_ptr<SettingsBloc> settingsBloc(const std::shared_ptr<HttpClient>& client)
{
    // Wires client, remote data source, repository and bloc in that order, so each test drives the
    // real chain down to HTTP.
    auto remote = std::make_shared<SettingsRemoteDataSourceImpl>(client);
    return SettingsBloc::create(std::make_shared<SettingsRepositoryImpl>(remote));
}

// The states a Bloc goes through after `event`, until it settles on one
// that is not SettingsLoading.
QList<SettingsState> run(const std::shared_ptr<SettingsBloc>& bloc, SettingsEvent event)
{
    QList<SettingsState> seen;
    // The connection is tied to this local context, so it is dropped when run returns and the
    // lambda never writes to `seen` after it is gone.
    QObject context;
    QObject::connect(bloc.get(), &BlocBase::stateChanged, &context, [&] { seen << bloc->state(); });
    bloc->add(std::move(event));
    (void)QTest::qWaitFor([&] { return !seen.isEmpty() && !std::holds_alternative<SettingsLoading>(seen.last()); },
                    15000);
    return seen;
}

QStringList names(const QList<SystemListItem>& items)
{
    QStringList all;
    for (const SystemListItem& item : items)
        all << item.name;
    return all;
}

} // namespace

class TestSettingsData : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    VestraServerProcess m_server;
    std::shared_ptr<MemorySecureStore> m_tokens = std::make_shared<MemorySecureStore>();

    // A new client per call, sharing m_tokens, so a session signed in once is used by every later
    // client.
    std::shared_ptr<HttpClient> serverClient() { return createDioClient(m_tokens, m_server.baseUrl()); }

    // A fresh preference file for the kept lists.
    std::shared_ptr<PreferenceStore> newStore()
    {
        // Numbered files (1.ini, 2.ini, …) under the temporary directory give each repository
        // empty kept lists.
        return std::make_shared<PreferenceStore>(m_dir.filePath(QString::number(++m_stores) + ".ini"));
    }
    int m_stores = 0;

private Q_SLOTS:
    void conditionsAreReadLeniently_data()
    {
        QTest::addColumn<QString>("object");
        QTest::addColumn<qint64>("days");
        QTest::addColumn<double>("amount");
        // Days given as text "60" are accepted and read as the integer 60.
        QTest::newRow("text days, number amount") << R"({"late_days_threshold":"60","late_max_paid_amount":1500000})"
                                                  << qint64(60) << 1500000.0;
        QTest::newRow("numbers") << R"({"late_days_threshold":45,"late_max_paid_amount":"2500000.5"})" << qint64(45)
                                 << 2500000.5;
        // Missing keys fall back to the defaults of 90 days and 2000000.
        QTest::newRow("missing keys") << R"({"school_year_start":"09-01"})" << qint64(90) << 2000000.0;
        QTest::newRow("nulls") << R"({"late_days_threshold":null,"late_max_paid_amount":null})" << qint64(90)
                               << 2000000.0;
        // Text that does not parse as a number, such as "ninety" or "2,000", falls back to the
        // defaults instead of failing.
        QTest::newRow("unreadable") << R"({"late_days_threshold":"ninety","late_max_paid_amount":"2,000"})"
                                    << qint64(90) << 2000000.0;
        // A fractional day count gives the default 90 rather than 60, and "nan" as the amount
        // gives the default as well.
        QTest::newRow("fraction days") << R"({"late_days_threshold":60.5,"late_max_paid_amount":"nan"})" << qint64(90)
                                       << 2000000.0;
    }
    void conditionsAreReadLeniently()
    {
        QFETCH(QString, object);
        QFETCH(qint64, days);
        QFETCH(double, amount);
        const LatePayersSettings read = LatePayersSettings::fromJson(Json::parse(object.toStdString()));
        QCOMPARE(read.lateDaysThreshold, days);
        QCOMPARE(read.lateMaxPaidAmount, amount);
    }

    void answersAreReadOrRefused_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("expected"); // the object read, or "" when refused
        // An object under "data" is returned by itself.
        QTest::newRow("under data") << 200 << R"({"data":{"late_days_threshold":30}})"
                                    << R"({"late_days_threshold":30})";
        // When "data" is null or absent, the whole body is returned as the settings object.
        QTest::newRow("data null: the body") << 200 << R"({"data":null,"late_days_threshold":30})"
                                             << R"({"data":null,"late_days_threshold":30})";
        QTest::newRow("no data: the body") << 200 << R"({"late_days_threshold":30})" << R"({"late_days_threshold":30})";
        // A "data" that is not an object, a non-object body and any non-success status are all
        // refused.
        QTest::newRow("data not an object") << 200 << R"({"data":[1]})" << "";
        QTest::newRow("body an array") << 200 << "[]" << "";
        QTest::newRow("server error") << 500 << R"({"message":"x"})" << "";
        QTest::newRow("refused") << 403 << R"({"message":"ممنوع"})" << "";
    }
    void answersAreReadOrRefused()
    {
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(QString, expected);
        FakeHttpServer server;
        QVERIFY(server.start());
        server.on("GET", "/api/settings/late-payers", FakeResponse::json(status, body.toStdString()));
        SettingsRemoteDataSourceImpl remote(createDioClient(m_tokens, server.baseUrl()));
        try {
            const Json read = runTask(remote.getLatePayersSettings());
            QCOMPARE(QString::fromStdString(read.dump()), expected);
        } catch (const ServerException& error) {
            // Every refusal carries the same fixed message, even the 403 whose body has its own
            // message, so this layer never passes the server's text through.
            QVERIFY2(expected.isEmpty(), qPrintable(error.message));
            QCOMPARE(error.message, QStringLiteral("فشل في جلب إعدادات المتأخرين من الخادم"));
        }
    }

    void blocReportsWhatTheServerSaid()
    {
        FakeHttpServer server;
        QVERIFY(server.start());
        server.on("GET", "/api/settings/late-payers",
                  FakeResponse::json(200, R"({"data":{"late_days_threshold":"60","late_max_paid_amount":1500000}})"));
        auto bloc = settingsBloc(createDioClient(m_tokens, server.baseUrl()));
        // The days arrive as text "60" under "data" and are loaded as the integer 60.
        QCOMPARE(run(bloc, FetchLatePayersSettings{}),
                 (QList<SettingsState>{SettingsLoading{}, LatePayersSettingsLoaded{60, 1500000.0}}));

        // Saving sends the days as an integer and the amount as a real.
        server.on("POST", "/api/settings/late-payers", FakeResponse::json(200, R"({"message":"ok"})"));
        QCOMPARE(run(bloc, SaveLatePayersSettings{90, 2500000.0}),
                 (QList<SettingsState>{SettingsLoading{}, SettingsActionSuccess{}}));
        const RecordedRequest saved = server.requests().back();
        // The days are posted as an integer and the amount keeps its ".0", so a whole amount still
        // goes out as a real.
        QCOMPARE(saved.body, std::string(R"({"late_days_threshold":90,"late_max_paid_amount":2500000.0})"));
        // No authorization header is sent because m_tokens is still empty; signing in happens only
        // in a later slot.
        QVERIFY(saved.header("authorization").empty()); // no session in this test

        server.on("POST", "/api/settings/late-payers", FakeResponse::json(422, R"({"message":"غير صالح"})"));
        // A refusal says the server's reason; an answer without one, the general text.
        QCOMPARE(run(bloc, SaveLatePayersSettings{-1, 5.0}),
                 (QList<SettingsState>{SettingsLoading{}, SettingsError{"غير صالح"}}));
        server.on("POST", "/api/settings/late-payers", FakeResponse::json(500, "{}"));
        // A 500 with an empty object shows the bloc's general save text instead.
        QCOMPARE(run(bloc, SaveLatePayersSettings{-1, 5.0}),
                 (QList<SettingsState>{SettingsLoading{}, SettingsError{"فشل في حفظ الإعدادات الجديدة"}}));
        server.on("GET", "/api/settings/late-payers", FakeResponse::json(500, "{}"));
        // A failed fetch carries the data source's fixed fetch message.
        QCOMPARE(run(bloc, FetchLatePayersSettings{}),
                 (QList<SettingsState>{SettingsLoading{}, SettingsError{"فشل في جلب إعدادات المتأخرين من الخادم"}}));
        bloc->close();
    }

    // Against vestra-server: the conditions saved are read back; sections
    // and sectors are added and removed, and the stored lists follow.
    void conditionsRoundTripOnTheServer()
    {
        if (VestraServerProcess::binary().isEmpty())
            QSKIP("vestra-server is not part of this build");
        // The server is started and signed in only on the first call; an empty base URL marks it
        // as not yet running.
        if (m_server.baseUrl().isEmpty()) {
            const QString error = m_server.start(40);
            QVERIFY2(error.isEmpty(), qPrintable(error));
            auto client = serverClient();
            QVERIFY(!signIn(*client, *m_tokens).isEmpty());
        }
        auto bloc = settingsBloc(serverClient());
        QCOMPARE(run(bloc, SaveLatePayersSettings{45, 1750000.0}),
                 (QList<SettingsState>{SettingsLoading{}, SettingsActionSuccess{}}));
        QCOMPARE(run(bloc, FetchLatePayersSettings{}),
                 (QList<SettingsState>{SettingsLoading{}, LatePayersSettingsLoaded{45, 1750000.0}}));
        // The server refuses what it cannot use; the conditions stay.
        QCOMPARE(run(bloc, SaveLatePayersSettings{-5, 10.0}),
                 (QList<SettingsState>{SettingsLoading{}, SettingsError{"عدد الأيام يجب أن يكون بين 0 و 3650."}}));
        QCOMPARE(run(bloc, FetchLatePayersSettings{}),
                 (QList<SettingsState>{SettingsLoading{}, LatePayersSettingsLoaded{45, 1750000.0}}));
        bloc->close();
    }

    void listsChangeOnTheServer()
    {
        // Depends on the server started by the slot before it, which QtTest runs first.
        if (m_server.baseUrl().isEmpty())
            QSKIP("needs the server of the step before");
        auto client = serverClient();
        SystemListsRepositoryImpl repository(std::make_shared<SystemListsRemoteDataSourceImpl>(client), newStore());
        QVERIFY(runTask(repository.synchronise()));
        const qsizetype sectionsBefore = repository.lists().sections.size();
        QVERIFY(sectionsBefore > 0);

        // A section of grade 4 ("أول"), then a sector: both kept at once.
        QVERIFY(runTask(repository.addEntry(EditableList::Sections, "شعبة التجربة", 4)));
        const QList<SectionItem> sections = repository.lists().sections;
        QCOMPARE(sections.size(), sectionsBefore + 1);
        const auto added = std::find_if(sections.begin(), sections.end(),
                                        [](const SectionItem& s) { return s.name == QString("شعبة التجربة"); });
        QVERIFY(added != sections.end());
        QCOMPARE(added->gradeId, qint64(4));
        // A sector takes no grade, so 0 is passed in that place.
        QVERIFY(runTask(repository.addEntry(EditableList::Sectors, "قطاع التجربة", 0)));
        std::optional<qint64> sector;
        for (const SystemListItem& item : repository.lists().sectors)
            if (item.name == QString("قطاع التجربة"))
                sector = item.id;
        QVERIFY(sector);

        // An unused sector goes; one that students use is refused.
        QVERIFY(runTask(repository.removeEntry(EditableList::Sectors, *sector)));
        QVERIFY(!names(repository.lists().sectors).contains("قطاع التجربة"));
        // Sector id 1 is one the seeded students use: the result is an error holding the server's
        // reason, and the seeded sector stays in the kept lists.
        const Result<Unit> used = runTask(repository.removeEntry(EditableList::Sectors, 1));
        QVERIFY(!used);
        QCOMPARE(used.error().message, QStringLiteral("لا يمكن حذف القطاع لأنه مستخدم من قبل طلاب."));
        QVERIFY(names(repository.lists().sectors).contains("المزة"));
    }
};

QTEST_GUILESS_MAIN(TestSettingsData)
#include "test_settings_data.moc"
