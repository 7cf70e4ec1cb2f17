#include "core/network/dio_client.h"
#include "core/storage/memory_secure_store.h"
#include "core/storage/preference_store.h"
#include "features/auth/data/datasources/auth_remote_data_source_impl.h"
#include "features/auth/data/repositories/auth_repository_impl.h"
#include "features/auth/presentation/bloc/auth_bloc.h"
#include "support/async_test.h"
#include "support/fake_http_server.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

// Sign-in and sign-out through the real HTTP client against a server on
// 127.0.0.1: what is sent, what is stored, and the message each failure gives.
class TestAuth : public QObject {
    Q_OBJECT

    struct Fixture {
        // The temporary directory holds the preference file and is deleted with the fixture;
        // because it is declared first, it exists before the constructor builds preferences and is
        // destroyed after them.
        QTemporaryDir dir;
        std::shared_ptr<PreferenceStore> preferences;
        // One token store is shared by the client, the remote data source and the repository, so a
        // token written by any of them is what token() reads.
        std::shared_ptr<MemorySecureStore> tokens = std::make_shared<MemorySecureStore>();
        std::shared_ptr<AuthRepositoryImpl> repository;

        // Builds the client from the token store and base URL, hands it with preferences and
        // tokens to the remote data source, and wraps that in the repository the tests call.
        explicit Fixture(const QString& baseUrl)
        {
            preferences = std::make_shared<PreferenceStore>(dir.filePath("prefs.ini"));
            auto client = createDioClient(tokens, baseUrl);
            auto remote = std::make_shared<AuthRemoteDataSourceImpl>(client, preferences, tokens);
            repository = std::make_shared<AuthRepositoryImpl>(remote, tokens);
        }
        // The default password has spaces at both ends so a test can prove the form sends it
        // untrimmed; runTask turns the repository's task into its Result.
        Result<bool> login(const QString& user = "admin", const QString& password = " secret ")
        {
            return runTask(repository->login(user, password));
        }
        // An empty optional means no token is stored under "auth_token".
        std::optional<QString> token() { return runTask(tokens->read("auth_token")); }
    };

    // Parses a recorded request body as JSON so tests can read the form fields that login sent.
    static Json body(const RecordedRequest& request) { return Json::parse(request.body); }

private Q_SLOTS:
    // The three rows put the token inside data, at the top level, and at the top level beside a
    // null data. An empty expectedDevice means the id sent in the form must be kept; "17" means
    // the device id in the answer replaces it.
    void sendsTheFormAndStoresTokenAndDevice_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("expectedDevice"); // "" → the sent device id
        QTest::newRow("data with device 17")
            << R"({"data":{"token":"tok-1","device":{"id":17},"user":{"name":"a"}}})" << "17";
        QTest::newRow("top-level token") << R"({"token":"tok-1"})" << "";
        QTest::newRow("data null falls back to the body") << R"({"data":null,"token":"tok-1"})" << "";
    }
    void sendsTheFormAndStoresTokenAndDevice()
    {
        QFETCH(QString, answer);
        QFETCH(QString, expectedDevice);
        FakeHttpServer server;
        QVERIFY(server.start());
        server.on("POST", "/api/login", FakeResponse::json(200, answer.toStdString()));
        Fixture f(server.baseUrl());

        const auto result = f.login();
        // On failure the error's message is printed, so a broken row shows why it failed.
        QVERIFY2(result.has_value(), qPrintable(result ? QString() : result.error().message));

        const Json sent = body(server.requests().at(0));
        QCOMPARE(QString::fromStdString(sent["username"].get<std::string>()), QString("admin"));
        QCOMPARE(QString::fromStdString(sent["password"].get<std::string>()), QString(" secret ")); // not trimmed
        QCOMPARE(QString::fromStdString(sent["device_name"].get<std::string>()), QString("iOS Device"));
        QCOMPARE(QString::fromStdString(sent["platform"].get<std::string>()), QString("android"));
        const QString sentDevice = QString::fromStdString(sent["device_id"].get<std::string>());
        // The form's device_id must parse as a UUID, whatever the answer later stores.
        QVERIFY(!QUuid::fromString(sentDevice).isNull());
        // No token is stored before sign-in, so the login request carries no authorization header.
        QVERIFY(!server.requests().at(0).hasHeader("authorization"));

        QCOMPARE(f.token(), std::optional<QString>("tok-1"));
        // Row one stores "17" from device.id; the other rows keep the UUID that was sent.
        QCOMPARE(f.preferences->getString("device_id"),
                 std::optional<QString>(expectedDevice.isEmpty() ? sentDevice : expectedDevice));
        // checkSession holds true because sign-in stored a token.
        QVERIFY(runTask(f.repository->checkSession()));
    }

    // The account's role comes with the sign-in answer and is kept with the
    // session; an older server's answer (or an unknown word) gives none.
    void theRoleIsKept_data()
    {
        // The role column is what repository->role() must report: " admin " comes back trimmed as
        // "admin", while a missing role, "root" and a number all give an empty string.
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("role");
        QTest::newRow("clerk") << R"({"data":{"token":"t","user":{"name":"a","role":"clerk"}}})" << "clerk";
        QTest::newRow("admin") << R"({"data":{"token":"t","user":{"name":"a","role":" admin "}}})" << "admin";
        QTest::newRow("no role") << R"({"data":{"token":"t","user":{"name":"a"}}})" << "";
        QTest::newRow("an unknown word") << R"({"data":{"token":"t","user":{"role":"root"}}})" << "";
        QTest::newRow("not a text") << R"({"data":{"token":"t","user":{"role":1}}})" << "";
    }
    void theRoleIsKept()
    {
        QFETCH(QString, answer);
        QFETCH(QString, role);
        FakeHttpServer server;
        QVERIFY(server.start());
        server.on("POST", "/api/login", FakeResponse::json(200, answer.toStdString()));
        server.on("POST", "/api/logout", FakeResponse::json(200, "{}"));
        Fixture f(server.baseUrl());
        // A role kept from an earlier session never outlives a new sign-in.
        QVERIFY(runTask(f.preferences->setString("user_role", "admin")));
        QVERIFY(f.login().has_value());
        QCOMPARE(f.repository->role(), role);
        // Logout is answered with 200 here, and the role must be empty afterwards.
        runTask(f.repository->logout());
        QCOMPARE(f.repository->role(), QString());
    }

    // Two sign-ins rejected with 401 must send the same device_id, keep it in preferences, and
    // leave no token behind.
    void failedAttemptKeepsTheNewDeviceIdentity()
    {
        FakeHttpServer server;
        QVERIFY(server.start());
        server.on("POST", "/api/login", FakeResponse::json(401, R"({"message":"خطأ"})"));
        Fixture f(server.baseUrl());
        QVERIFY(!f.login());
        QVERIFY(!f.login());
        // requests() keeps the two login posts in the order they arrived.
        const auto first = QString::fromStdString(body(server.requests().at(0))["device_id"].get<std::string>());
        const auto second = QString::fromStdString(body(server.requests().at(1))["device_id"].get<std::string>());
        QCOMPARE(first, second);
        QCOMPARE(f.preferences->getString("device_id"), std::optional<QString>(first));
        QVERIFY(!f.token());
    }

    // Each row gives a status, a body and the message the error must carry. Rejections (401, 422,
    // 429) use the server's message or a fixed fallback; a 202 counts as a failure; 404 gets the
    // connection prefix.
    void failuresGiveTheirMessages_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("message");
        // Prefix shared by rows where the failure is reported as a connection error.
        const QString connection = "خطأ في الاتصال: ";
        QTest::newRow("401 with message") << 401 << R"({"message":"الحساب موقوف"})" << "الحساب موقوف";
        QTest::newRow("401 without message") << 401 << "" << "اسم المستخدم أو كلمة المرور غير صحيحة";
        QTest::newRow("422 with message") << 422 << R"({"message":"حقل ناقص"})" << "حقل ناقص";
        QTest::newRow("422 without message") << 422 << "[]" << "اسم المستخدم أو كلمة المرور غير صحيحة";
        QTest::newRow("202 success other than 200/201") << 202 << R"({"token":"t"})" << "بيانات الدخول غير صحيحة";
        QTest::newRow("no token") << 200 << R"({"data":{"user":{}}})" << "لم يتم إرسال توكن من السيرفر";
        QTest::newRow("429 with message") << 429 << R"({"message":"محاولات دخول كثيرة، يرجى المحاولة بعد قليل."})"
                                          << "محاولات دخول كثيرة، يرجى المحاولة بعد قليل.";
        QTest::newRow("429 without message") << 429 << "" << "محاولات دخول كثيرة، حاول مرة أخرى بعد قليل";
        QTest::newRow("404 with message") << 404 << R"({"message":"غير موجود"})" << connection + "غير موجود";
        QTest::newRow("404 without message") << 404 << "" << connection + "خطأ في الخادم (404).";
        // These two rows fall into the unexpected-error message, whose tail depends on the parse
        // failure, so only its prefix is compared.
        QTest::newRow("token not a text") << 200 << R"({"token":5})" << "حدث خطأ غير متوقع: ";
        QTest::newRow("body not an object") << 200 << R"([1,2])" << "حدث خطأ غير متوقع: ";
    }
    void failuresGiveTheirMessages()
    {
        QFETCH(int, status);
        QFETCH(QString, answer);
        QFETCH(QString, message);
        FakeHttpServer server;
        QVERIFY(server.start());
        server.on("POST", "/api/login", FakeResponse::json(status, answer.toStdString()));
        Fixture f(server.baseUrl());
        const auto result = f.login();
        QVERIFY(!result);
        // Every row, including the connection-prefixed ones, must report isServer().
        QVERIFY(result.error().isServer());
        // A message starting with that word and ending in ": " marks the two unexpected-error
        // rows.
        if (message.endsWith(": ") && message.startsWith("حدث"))
            QVERIFY2(result.error().message.startsWith(message), qPrintable(result.error().message));
        else
            QCOMPARE(result.error().message, message);
        QVERIFY(!f.token());
    }

    void serverErrorUsesTheClientsDescription()
    {
        FakeHttpServer server;
        QVERIFY(server.start());
        server.on("POST", "/api/login", FakeResponse::json(503, R"({"message":"down"})"));
        Fixture f(server.baseUrl());
        const auto result = f.login();
        QVERIFY(!result);
        QVERIFY2(result.error().message.startsWith("خطأ في الاتصال: "), qPrintable(result.error().message));
        // A 503 gives the connection prefix followed by more text, whose exact wording is left to
        // the client.
        QVERIFY(result.error().message.size() > QString("خطأ في الاتصال: ").size());
    }

    void noConnectionIsAConnectionError()
    {
        // closedPort gives a port with nothing listening, so the connection itself fails.
        Fixture f(QStringLiteral("http://127.0.0.1:%1").arg(FakeHttpServer::closedPort()));
        const auto result = f.login();
        QVERIFY(!result);
        QCOMPARE(result.error().message, QString("خطأ في الاتصال: تأكد من صحة الرابط أو جودة الإنترنت"));
    }

    void emptyStoredTokenIsNoSession()
    {
        Fixture f(QStringLiteral("http://127.0.0.1:1"));
        // No token and an empty token both count as no session; only a non-empty token counts as
        // one.
        QVERIFY(!runTask(f.repository->checkSession()));
        runTask(f.tokens->write("auth_token", ""));
        QVERIFY(!runTask(f.repository->checkSession()));
        runTask(f.tokens->write("auth_token", "t"));
        QVERIFY(runTask(f.repository->checkSession()));
    }

    void signOutRemovesTheTokenEvenWhenTheServerIsUnreachable()
    {
        Fixture f(QStringLiteral("http://127.0.0.1:%1").arg(FakeHttpServer::closedPort()));
        runTask(f.tokens->write("auth_token", "t"));
        runTask(f.preferences->setString("device_id", "dev"));
        // Sign-out against an unreachable server must still delete the token, while the device id
        // in preferences survives.
        runTask(f.repository->logout());
        QVERIFY(!f.token());
        QCOMPARE(f.preferences->getString("device_id"), std::optional<QString>("dev"));
    }

    void signOutTellsTheServerWithTheToken()
    {
        FakeHttpServer server;
        QVERIFY(server.start());
        server.on("POST", "/api/logout", FakeResponse::json(200, "{}"));
        Fixture f(server.baseUrl());
        runTask(f.tokens->write("auth_token", "tok"));
        runTask(f.repository->logout());
        // Exactly one logout request, carrying the stored token as a bearer header; the token is
        // removed afterwards.
        QCOMPARE(server.requests().size(), size_t(1));
        QCOMPARE(server.requests().at(0).header("authorization"), std::string("Bearer tok"));
        QVERIFY(!f.token());
    }

    void blocMovesThroughItsStates()
    {
        FakeHttpServer server;
        QVERIFY(server.start());
        // Answers 200 only when the password field equals "right"; any other password gets a 401
        // with a message.
        server.on("POST", "/api/login", [](const RecordedRequest& request) {
            const bool right = Json::parse(request.body)["password"] == "right";
            return right ? FakeResponse::json(200, R"({"token":"t"})")
                         : FakeResponse::json(401, R"({"message":"خطأ في البيانات"})");
        });
        server.on("POST", "/api/logout", FakeResponse::json(200, "{}"));
        Fixture f(server.baseUrl());
        int signedIn = 0; // the system lists sync the root object hangs here
        auto bloc = AuthBloc::create(f.repository, [&] { ++signedIn; });
        QList<AuthState> seen;
        // Every state change is appended to seen, and QTRY_COMPARE waits until the asynchronous
        // sequence is complete.
        connect(bloc.get(), &BlocBase::stateChanged, this, [&] { seen << bloc->state(); });

        bloc->add(CheckAuthStatus{});
        // With no stored token the check goes Loading then Initial.
        QTRY_COMPARE(seen, (QList<AuthState>{AuthLoading{}, AuthInitial{}}));

        seen.clear();
        bloc->add(LoginRequested{"admin", "wrong"});
        // The 401 message becomes AuthError's message and the sign-in callback is not called.
        QTRY_COMPARE(seen, (QList<AuthState>{AuthLoading{}, AuthError{"خطأ في البيانات"}}));
        QCOMPARE(signedIn, 0);

        seen.clear();
        bloc->add(LoginRequested{"admin", "right"});
        QTRY_COMPARE(seen, (QList<AuthState>{AuthLoading{}, AuthSuccess{}}));
        QCOMPARE(signedIn, 1);

        // A stored session found at start is not a sign-in.
        seen.clear();
        bloc->add(CheckAuthStatus{});
        QTRY_COMPARE(seen, (QList<AuthState>{AuthLoading{}, AuthSuccess{}}));
        QCOMPARE(signedIn, 1);

        seen.clear();
        bloc->add(LogoutRequested{});
        // Logout goes straight to Initial with no Loading state, and the token is gone.
        QTRY_COMPARE(seen, (QList<AuthState>{AuthInitial{}}));
        QVERIFY(!f.token());
    }
};

// QTEST_MAIN creates the application object the bloc's signals and the test's event loop need.
QTEST_MAIN(TestAuth)
#include "test_auth.moc"
