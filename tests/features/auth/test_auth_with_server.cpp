/*
 * Runs the auth stack against a separately started vestra-server process, and skips the whole case
 * when that binary is not part of the build. Preferences and the in-memory keychain are members
 * shared by every start(), so a second Program built over them acts as a restart of the app. Tests
 * drive the bloc with events and wait up to 15 seconds for each state.
 */
#include "core/network/dio_client.h"
#include "core/storage/memory_secure_store.h"
#include "core/storage/preference_store.h"
#include "features/auth/data/datasources/auth_remote_data_source_impl.h"
#include "features/auth/data/repositories/auth_repository_impl.h"
#include "features/auth/presentation/bloc/auth_bloc.h"
#include "support/async_test.h"
#include "support/vestra_server_process.h"

#include <QTemporaryDir>
#include <QTest>

// Signing in and out against a real vestra-server. The stores outlive the
// "program": a second set of objects over the same stores is a restart.
class TestAuthWithServer : public QObject {
    Q_OBJECT

    VestraServerProcess m_server;
    // The directory and both stores live as long as the test object, outliving each Program.
    QTemporaryDir m_dir;
    std::shared_ptr<PreferenceStore> m_preferences;
    std::shared_ptr<MemorySecureStore> m_keychain = std::make_shared<MemorySecureStore>();

    // Keeps the client beside the bloc so tests can send authenticated requests through the same
    // instance the bloc uses.
    struct Program {
        std::shared_ptr<HttpClient> client;
        std::shared_ptr<AuthBloc> bloc;
    };
    // Each call builds a new client, data source, repository and bloc over the same stores.
    Program start()
    {
        auto client = createDioClient(m_keychain, m_server.baseUrl());
        auto remote = std::make_shared<AuthRemoteDataSourceImpl>(client, m_preferences, m_keychain);
        return {client, AuthBloc::create(std::make_shared<AuthRepositoryImpl>(remote, m_keychain))};
    }
    // Waits up to 15000 ms for the bloc's state to equal expected.
    static void settle(const std::shared_ptr<AuthBloc>& bloc, const AuthState& expected)
    {
        QTRY_COMPARE_WITH_TIMEOUT(bloc->state(), expected, 15000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (VestraServerProcess::binary().isEmpty())
            QSKIP("vestra-server is not part of this build");
        // An empty string means the server started; otherwise the text is printed as the failure.
        const QString error = m_server.start(3);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        m_preferences = std::make_shared<PreferenceStore>(m_dir.filePath("preferences.ini"));
    }

    // The bloc must end in AuthError with a non-empty message, and no token may be stored.
    void wrongPasswordShowsTheServersMessage()
    {
        Program program = start();
        program.bloc->add(LoginRequested{VestraServerProcess::userName, "not-the-password"});
        QTRY_VERIFY_WITH_TIMEOUT(std::holds_alternative<AuthError>(program.bloc->state()), 15000);
        QVERIFY(!std::get<AuthError>(program.bloc->state()).message.isEmpty());
        QVERIFY(!runTask(m_keychain->read("auth_token")));
    }

    void signInSurvivesARestartAndSignOutEndsIt()
    {
        Program first = start();
        first.bloc->add(CheckAuthStatus{});
        settle(first.bloc, AuthInitial{});
        first.bloc->add(LoginRequested{VestraServerProcess::userName, VestraServerProcess::password});
        settle(first.bloc, AuthSuccess{});
        // The server's first account is its administrator, and says so.
        QCOMPARE(AuthRemoteDataSourceImpl(first.client, m_preferences, m_keychain).signedInRole(), QString("admin"));
        const auto token = runTask(m_keychain->read("auth_token"));
        QVERIFY(token && !token->isEmpty());
        QVERIFY(m_preferences->getString("device_id").has_value());
        // The first bloc is closed before the second Program is built over the same stores.
        first.bloc->close();

        // Restart: new objects, same stores. Still signed in, and the stored
        // token opens the server's protected paths.
        Program second = start();
        second.bloc->add(CheckAuthStatus{});
        settle(second.bloc, AuthSuccess{});
        // A protected path must answer 200 using only the token found in the stores.
        const HttpResponse page = runTask(second.client->get("/api/students", {{"page", "1"}}));
        QCOMPARE(page.statusCode, 200);

        second.bloc->add(LogoutRequested{});
        settle(second.bloc, AuthInitial{});
        // After logout the stored role reads as empty.
        QCOMPARE(AuthRemoteDataSourceImpl(second.client, m_preferences, m_keychain).signedInRole(), QString());
        QVERIFY(!runTask(m_keychain->read("auth_token")));

        // The server revoked the old token too.
        runTask(m_keychain->write("auth_token", *token));
        try {
            runTask(second.client->get("/api/students"));
            QFAIL("a revoked token was accepted");
        } catch (const HttpFailure& failure) {
            // The client reports the refusal as an HttpFailure holding UnauthenticatedException.
            QVERIFY(failure.errorIs<UnauthenticatedException>());
        }
        QVERIFY(!runTask(m_keychain->read("auth_token"))); // the 401 removed it
    }
};

// QTEST_GUILESS_MAIN is enough because no widgets are created.
QTEST_GUILESS_MAIN(TestAuthWithServer)
#include "test_auth_with_server.moc"
