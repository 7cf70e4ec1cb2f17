/*
 * Checks the student avatar widget: its initials and photo-address rules, its fallbacks, its
 * painting, and its loading path. That path runs from the hidden state through the shared image
 * cache, the photo data source and the application's HTTP client to a local fake server. The token
 * store used by that client holds every read until the test opens it, so a test can see the avatar
 * waiting for the token before any request leaves. init builds a new gated store, wires a fresh
 * photo source into the process-wide cache, and empties both the cache and the server's log.
 * Photos are one-colour 8 by 8 PNGs, so the centre pixel tells which source was drawn.
 */
#include "core/config/app_config.h"
#include "core/network/dio_client.h"
#include "core/storage/secure_store.h"
#include "features/students/data/datasources/student_photo_remote_data_source_impl.h"
#include "features/students/presentation/widgets/avatar_image_cache.h"
#include "features/students/presentation/widgets/student_avatar.h"
#include "support/fake_http_server.h"

#include <QBuffer>
#include <QPainter>
#include <QCoroSignal>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A token store whose read completes only when the test opens it.
class GatedSecureStore : public QObject, public SecureStore {
    Q_OBJECT
public:
    // Handed back by every read once the gate is open; the first loading test expects it as a
    // Bearer header.
    QString token = QStringLiteral("tok-7");
    // Counted even while a read is blocked, so a test can see the client asked before the gate
    // opened.
    int reads = 0;

    QCoro::Task<std::optional<QString>> read(QString) override
    {
        ++reads;
        // While closed, the coroutine suspends until opened() fires; once open, reads return at
        // once.
        if (!m_open)
            co_await qCoro(this, &GatedSecureStore::opened);
        co_return token;
    }
    // Writes and removes do nothing; only reads matter to these tests.
    QCoro::Task<> write(QString, QString) override { co_return; }
    QCoro::Task<> remove(QString) override { co_return; }
    // The flag is set before the signal, so readers resumed by it and any later reads both see the
    // store open.
    void open()
    {
        m_open = true;
        Q_EMIT opened();
    }

Q_SIGNALS:
    void opened();

private:
    // Starts closed; init makes a new closed store for each test.
    bool m_open = false;
};

// Encodes an 8 by 8 image filled with one colour as PNG bytes for the fake server's body.
std::string pngOf(const QColor& color)
{
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

// Sets the body and image/png; every other field keeps FakeResponse's default.
FakeResponse pngResponse(const QColor& color)
{
    FakeResponse response;
    response.body = pngOf(color);
    response.contentType = "image/png";
    return response;
}

// A null image gives an invalid QColor, which equals none of the colours compared against;
// otherwise the middle pixel, (4, 4) for an 8 by 8 photo.
QColor centreOf(const AvatarVisual& visual)
{
    if (visual.image.isNull())
        return {};
    return visual.image.pixelColor(visual.image.width() / 2, visual.image.height() / 2);
}

} // namespace

// The student photo: its rules, the request it sends through the HTTP
// client (photo data source) to a real HTTP server on 127.0.0.1, the
// fallbacks and the shared image cache.
class TestStudentAvatar : public QObject {
    Q_OBJECT

    FakeHttpServer m_server;
    // Replaced in each init, so every test starts with the gate closed and a read count of 0.
    std::shared_ptr<GatedSecureStore> m_store;
    QTemporaryDir m_dir;

    // For example, "1" gives /api/students/photo/1.
    QString photoPath(const QString& name) const { return QStringLiteral("/api/students/photo/") + name; }

    // Built at size 54 and shown at once, so loading starts straight away.
    std::unique_ptr<StudentAvatar> shownAvatar(const AvatarSource& source)
    {
        auto avatar = std::make_unique<StudentAvatar>(source, 54);
        avatar->show();
        return avatar;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The fake server's address becomes the app-wide server address before any avatar is
        // built.
        QVERIFY(m_server.start());
        AppConfig config;
        config.serverBaseUrl = m_server.baseUrl();
        AppConfig::setCurrent(config);
        QVERIFY(m_dir.isValid());
        // The local fallback is red and fetched photos are blue or green, so the centre pixel
        // tells them apart.
        QImage local(8, 8, QImage::Format_ARGB32);
        local.fill(Qt::red);
        QVERIFY(local.save(m_dir.filePath("local.png")));
    }

    void init()
    {
        m_store = std::make_shared<GatedSecureStore>();
        // As start-up wires it: the cache asks the photo data source, which
        // goes through the application's HTTP client.
        auto photos = std::make_shared<StudentPhotoRemoteDataSourceImpl>(createDioClient(m_store, m_server.baseUrl()));
        // The cache is process-wide, so it gets a new source each test, bound to this test's store
        // and client.
        AvatarImageCache::instance().setPhotoSource(
            [photos](QString address) { return photos->fetchPhoto(std::move(address)); });
        // Emptied so an image fetched by an earlier test is not served from memory, which would
        // upset the request counts.
        AvatarImageCache::instance().clear();
        m_server.clearRequests();
    }

    // Drops the source at the end, so the cache keeps no function holding this test's client.
    void cleanupTestCase() { AvatarImageCache::instance().setPhotoSource({}); }

    // Rows: letters from the first two pieces of the name; a double space leaves an empty second
    // piece and so one letter; an empty or blank name gives a fixed letter.
    void initials_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initials");
        QTest::newRow("two words") << "سامر خالد" << "سخ";
        QTest::newRow("three words") << "سامر خالد أحمد" << "سخ";
        QTest::newRow("double space: empty second piece") << "سامر  خالد" << "س";
        QTest::newRow("one word, padded") << "  ليلى " << "ل";
        QTest::newRow("empty") << "" << "ط";
        QTest::newRow("spaces only") << "   " << "ط";
    }
    void initials()
    {
        QFETCH(QString, name);
        QFETCH(QString, initials);
        QCOMPARE(StudentAvatar::_initials(name), initials);
    }

    // Rows: a server path is joined to the base with exactly one slash between them; a full
    // address is kept as it is; an empty or absent value gives no address.
    void networkUrl_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("photoUrl"); // "<none>" for absent
        QTest::addColumn<QString>("expected"); // "" for absent
        const QString base = "https://school.example:8443";
        QTest::newRow("server path") << base << "/api/students/photo/5?v=12"
                                     << base + "/api/students/photo/5?v=12";
        QTest::newRow("relative path") << base << "api/students/photo/5" << base + "/api/students/photo/5";
        QTest::newRow("base with slash") << base + "/" << "/p.jpg" << base + "/p.jpg";
        QTest::newRow("full address unchanged") << base << "http://other.example/p.jpg"
                                                << "http://other.example/p.jpg";
        QTest::newRow("empty") << base << "" << "";
        QTest::newRow("absent") << base << "<none>" << "";
    }
    void networkUrl()
    {
        QFETCH(QString, base);
        QFETCH(QString, photoUrl);
        QFETCH(QString, expected);
        const std::optional<QString> given =
            photoUrl == "<none>" ? std::nullopt : std::optional<QString>(photoUrl);
        // value_or maps no address to an empty string, matching the empty expected column.
        QCOMPARE(avatarNetworkUrl(given, base).value_or(QString()), expected);
    }

    void emptyUntilShownThenSendsTheToken()
    {
        m_server.on("GET", photoPath("1").toStdString(), pngResponse(Qt::blue));
        auto avatar = std::make_unique<StudentAvatar>(AvatarSource{std::nullopt, photoPath("1"), "سامر خالد"}, 54);
        // Before show the avatar is Empty and not ready: nothing is loaded for a hidden widget.
        QCOMPARE(avatar->visual().kind, AvatarVisual::Kind::Empty);
        QVERIFY(!avatar->ready());
        avatar->show();

        // The request waits for the token (read by the HTTP client's hook).
        QTRY_COMPARE(m_store->reads, 1);
        // Lets the avatar handle what was queued after the read began, so its ready flag and
        // Loading state are current.
        QCoreApplication::processEvents();
        QVERIFY(avatar->ready());
        QCOMPARE(avatar->visual().kind, AvatarVisual::Kind::Loading);
        // The token read is still blocked, so no request has reached the server yet.
        QVERIFY(m_server.requests().empty());

        m_store->open();
        QTRY_COMPARE(avatar->visual().kind, AvatarVisual::Kind::Image);
        QCOMPARE(centreOf(avatar->visual()), QColor(Qt::blue));
        const auto requests = m_server.requests();
        QCOMPARE(requests.size(), size_t(1));
        QCOMPARE(requests.at(0).path, photoPath("1").toStdString());
        QCOMPARE(requests.at(0).header("authorization"), std::string("Bearer tok-7"));
        QCOMPARE(requests.at(0).header("accept"), std::string("application/json"));
        // Still one read: the client asked for the token once for this request.
        QCOMPARE(m_store->reads, 1);
    }

    void tokenGoesOnlyToTheServer()
    {
        // The same server under another host name counts as elsewhere.
        const QString elsewhere = QStringLiteral("http://localhost:%1").arg(m_server.port()) + photoPath("x");
        m_server.on("GET", photoPath("x").toStdString(), pngResponse(Qt::blue));
        m_store->open();
        auto avatar = shownAvatar({std::nullopt, elsewhere, "ليلى"});
        QTRY_COMPARE(avatar->visual().kind, AvatarVisual::Kind::Image);
        QCOMPARE(m_server.requests().size(), size_t(1));
        // The photo still loads, but the request carries no authorization header.
        QVERIFY(!m_server.requests().at(0).hasHeader("authorization"));
    }

    void fallbacks_data()
    {
        QTest::addColumn<QString>("photo");   // "ok", "404", "broken" or "none"
        QTest::addColumn<bool>("localFile");   // a local file path that exists
        QTest::addColumn<QString>("expected"); // "photo", "local" or "initials"
        QTest::newRow("photo wins") << "ok" << true << "photo";
        QTest::newRow("404, local file") << "404" << true << "local";
        QTest::newRow("404, no file") << "404" << false << "initials";
        QTest::newRow("broken image, local file") << "broken" << true << "local";
        QTest::newRow("broken image, no file") << "broken" << false << "initials";
        QTest::newRow("no photo, local file") << "none" << true << "local";
        QTest::newRow("no photo, missing file") << "none" << false << "initials";
    }
    // Fallback order: the fetched photo, then the local file, then initials. The 404 rows register
    // no route for their path.
    void fallbacks()
    {
        QFETCH(QString, photo);
        QFETCH(bool, localFile);
        QFETCH(QString, expected);
        // Each row gets its own path from its data tag with spaces turned into underscores, e.g.
        // "photo wins" gives /api/students/photo/photo_wins, so rows cannot reuse one another's
        // cached images.
        const QString path = photoPath(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_'));
        if (photo == "ok")
            m_server.on("GET", path.toStdString(), pngResponse(Qt::blue));
        else if (photo == "broken")
            m_server.on("GET", path.toStdString(), FakeResponse::json(200, R"({"data":"not a picture"})"));
        const std::optional<QString> url = photo == "none" ? std::nullopt : std::optional<QString>(path);
        const QString file = m_dir.filePath(localFile ? "local.png" : "missing.png");
        m_store->open();
        auto avatar = shownAvatar({file, url, "سامر خالد"});

        // The two kinds at which loading has finished; Empty and Loading are still in progress.
        const auto settled = [&] {
            const auto kind = avatar->visual().kind;
            return kind == AvatarVisual::Kind::Image || kind == AvatarVisual::Kind::Initials;
        };
        QTRY_VERIFY(avatar->ready() && settled());
        const AvatarVisual shown = avatar->visual();
        if (expected == "initials") {
            QCOMPARE(shown.kind, AvatarVisual::Kind::Initials);
            QCOMPARE(shown.initials, QString("سخ"));
        } else {
            QCOMPARE(shown.kind, AvatarVisual::Kind::Image);
            QCOMPARE(centreOf(shown), QColor(expected == "photo" ? Qt::blue : Qt::red));
        }
        // localFileExists follows only whether the file is there, whichever source ends up drawn.
        QCOMPARE(avatar->localFileExists(), localFile);
    }

    void showsTheRingWhileLoading()
    {
        FakeResponse slow = pngResponse(Qt::blue);
        // The 300 ms delay holds the answer long enough for Loading to be seen first.
        slow.delay = std::chrono::milliseconds(300);
        m_server.on("GET", photoPath("slow").toStdString(), slow);
        m_store->open();
        auto avatar = shownAvatar({std::nullopt, photoPath("slow"), "ليلى"});
        QTRY_COMPARE(avatar->visual().kind, AvatarVisual::Kind::Loading);
        QTRY_COMPARE(avatar->visual().kind, AvatarVisual::Kind::Image);
    }

    // The first two avatars start while the request is still pending and share it; the third comes
    // after and is served from the cache, so the server sees one request.
    void avatarsShareOneRequestPerAddress()
    {
        FakeResponse slow = pngResponse(Qt::blue);
        slow.delay = std::chrono::milliseconds(200);
        m_server.on("GET", photoPath("shared").toStdString(), slow);
        m_store->open();
        auto first = shownAvatar({std::nullopt, photoPath("shared"), "أ ب"});
        auto second = shownAvatar({std::nullopt, photoPath("shared"), "ج د"});
        QTRY_COMPARE(first->visual().kind, AvatarVisual::Kind::Image);
        QTRY_COMPARE(second->visual().kind, AvatarVisual::Kind::Image);
        auto third = shownAvatar({std::nullopt, photoPath("shared"), "ه و"});
        QTRY_COMPARE(third->visual().kind, AvatarVisual::Kind::Image);
        QCOMPARE(m_server.requests().size(), size_t(1));
    }

    // A new source is handled by what changed: a new local path is tested again, and a new photo
    // address is fetched. Two addresses, two requests.
    void newInputs()
    {
        m_server.on("GET", photoPath("a").toStdString(), pngResponse(Qt::blue));
        m_server.on("GET", photoPath("b").toStdString(), pngResponse(Qt::green));
        m_store->open();
        auto avatar = shownAvatar({m_dir.filePath("missing.png"), std::nullopt, "سامر"});
        QTRY_VERIFY(avatar->ready());
        QVERIFY(!avatar->localFileExists());

        // A new local path is tested again.
        avatar->setSource({m_dir.filePath("local.png"), std::nullopt, "سامر"});
        QTRY_VERIFY(avatar->localFileExists());

        // A new photo address is fetched, without a new file test.
        avatar->setSource({m_dir.filePath("local.png"), photoPath("a"), "سامر"});
        QTRY_COMPARE(avatar->visual().kind, AvatarVisual::Kind::Image);
        QTRY_COMPARE(centreOf(avatar->visual()), QColor(Qt::blue));
        avatar->setSource({m_dir.filePath("local.png"), photoPath("b"), "سامر"});
        QTRY_COMPARE(centreOf(avatar->visual()), QColor(Qt::green));
        QCOMPARE(m_server.requests().size(), size_t(2));
    }

    void paintsEveryKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("empty") << int(AvatarVisual::Kind::Empty);
        QTest::newRow("loading") << int(AvatarVisual::Kind::Loading);
        QTest::newRow("initials") << int(AvatarVisual::Kind::Initials);
        QTest::newRow("image") << int(AvatarVisual::Kind::Image);
    }
    // Paints each kind into a 60 by 60 transparent canvas: the corner stays clear, (30, 1) near
    // the top edge is the border colour, and the image kind shows red at the centre even though
    // the image is 20 by 10.
    void paintsEveryKind()
    {
        QFETCH(int, kind);
        AvatarVisual visual;
        visual.kind = AvatarVisual::Kind(kind);
        visual.initials = "سخ";
        visual.borderWidth = 2;
        visual.borderColor = Qt::darkGreen;
        visual.image = QImage(20, 10, QImage::Format_ARGB32_Premultiplied);
        visual.image.fill(Qt::red);
        QImage canvas(60, 60, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        paintAvatar(painter, QRectF(0, 0, 60, 60), visual);
        painter.end();
        // Corners stay clear (rounded), the border is drawn at the edge.
        QCOMPARE(canvas.pixelColor(0, 0).alpha(), 0);
        QCOMPARE(canvas.pixelColor(30, 1), QColor(Qt::darkGreen));
        if (visual.kind == AvatarVisual::Kind::Image)
            QCOMPARE(canvas.pixelColor(30, 30), QColor(Qt::red));
    }
};

QTEST_MAIN(TestStudentAvatar)
#include "test_student_avatar.moc"
