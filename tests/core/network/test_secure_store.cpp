/*
 * Runs MemorySecureStore and KeychainSecureStore through the same read, overwrite and remove
 * sequence, and checks how the keychain store behaves when no keychain answers. Unless
 * VESTRA_REAL_KEYCHAIN is set, main clears DBUS_SESSION_BUS_ADDRESS before any case runs, so
 * KeychainSecureStore must fall back to memory. After the fallback it must log exactly one line
 * under the vestra.store category, keep the token out of the log and out of every file under the
 * home folder, and forget it in a new store. The real-keychain case is skipped in a normal run.
 */
#include "core/storage/keychain_secure_store.h"
#include "core/storage/memory_secure_store.h"

#include "support/async_test.h"

#include <QDirIterator>
#include <QFile>
#include <QStandardPaths>
#include <QTest>

namespace {

// Filled by captureLog while it is installed; init clears it before each case, so counts see only
// that case's lines.
QStringList s_log;

void captureLog(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    // The message type is ignored, so lines of every level are kept; the category prefix lets the
    // test filter them.
    s_log << QString::fromLatin1(context.category) + ": " + message;
}

// True when a file under `folder` holds `text`.
bool anyFileHolds(const QString& folder, const QByteArray& text)
{
    // Hidden files are included and subfolders are walked; a file that cannot be opened is skipped
    // and counts as not holding the text.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text))
            return true;
    }
    return false;
}

} // namespace

class TestSecureStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { s_log.clear(); }
    void storesReadBackAndForget_data();
    void storesReadBackAndForget();
    void withoutKeychainFallsBackToMemoryOnly();
    void realKeychainKeepsTheToken();
};

void TestSecureStore::storesReadBackAndForget_data()
{
    QTest::addColumn<bool>("keychain");
    QTest::newRow("memory") << false;
    // Because main removes the session bus address, this row runs KeychainSecureStore's memory
    // fallback, not a keychain.
    QTest::newRow("keychain (memory fallback here)") << true;
}

void TestSecureStore::storesReadBackAndForget()
{
    QFETCH(bool, keychain);
    std::unique_ptr<SecureStore> store;
    if (keychain)
        store = std::make_unique<KeychainSecureStore>();
    else
        store = std::make_unique<MemorySecureStore>();

    QCOMPARE(runTask(store->read("auth_token")), std::nullopt);
    runTask(store->write("auth_token", "first"));
    // The second write must replace the first, so the read below sees only "second".
    runTask(store->write("auth_token", "second"));
    QCOMPARE(runTask(store->read("auth_token")), std::optional<QString>("second"));
    runTask(store->remove("auth_token"));
    QCOMPARE(runTask(store->read("auth_token")), std::nullopt);
    runTask(store->remove("auth_token")); // removing twice is fine
}

void TestSecureStore::withoutKeychainFallsBackToMemoryOnly()
{
    const QByteArray token = "tok-7c1e0d5a-never-on-disk";
    // Installed before the store is built, so any line it logs, including the fallback notice, is
    // captured.
    qInstallMessageHandler(captureLog);
    {
        KeychainSecureStore store;
        runTask(store.write("auth_token", QString::fromLatin1(token)));
        QVERIFY(store.usesMemoryOnly());
        QCOMPARE(runTask(store.read("auth_token")), std::optional<QString>(QString::fromLatin1(token)));
        // A second write after the fallback must not log again: exactly one vestra.store line is
        // expected below.
        runTask(store.write("other", "x"));
    }
    // Restores the default handler before the checks, so failure output prints normally.
    qInstallMessageHandler(nullptr);

    const QStringList fallbackLines = s_log.filter("vestra.store");
    QCOMPARE(fallbackLines.size(), 1);
    QVERIFY(fallbackLines.first().contains("memory"));
    QVERIFY(!s_log.join('\n').contains(QString::fromLatin1(token)));
    // Walks every file under the home folder, so a token saved to any settings or cache file there
    // would be found.
    QVERIFY(!anyFileHolds(QDir::homePath(), token));
    // A new store (a new start of the program) has nothing.
    KeychainSecureStore restarted;
    QCOMPARE(runTask(restarted.read("auth_token")), std::nullopt);
}

// Runs only by hand, inside a session with an unlocked keychain, e.g.
//   VESTRA_REAL_KEYCHAIN=1 dbus-run-session -- sh -c "echo '' | gnome-keyring-daemon
//   --unlock --components=secrets >/dev/null; ./test_secure_store realKeychainKeepsTheToken"
// (all on one line; stop the gnome-keyring-daemon it leaves behind afterwards).
void TestSecureStore::realKeychainKeepsTheToken()
{
    if (!qEnvironmentVariableIsSet("VESTRA_REAL_KEYCHAIN"))
        QSKIP("needs a session with an unlocked keychain (see the comment above)");
    {
        KeychainSecureStore store;
        runTask(store.write("auth_token", "kept-in-keychain"));
        QVERIFY(!store.usesMemoryOnly());
    }
    // A separate object, so a token it reads can only have come from the keychain, not from the
    // first store's memory.
    KeychainSecureStore restarted;
    QCOMPARE(runTask(restarted.read("auth_token")), std::optional<QString>("kept-in-keychain"));
    runTask(restarted.remove("auth_token"));
    QCOMPARE(runTask(restarted.read("auth_token")), std::nullopt);
    QVERIFY(!restarted.usesMemoryOnly());
}

int main(int argc, char** argv)
{
    // No session bus: the keychain cannot answer, as on a bare desktop.
    if (!qEnvironmentVariableIsSet("VESTRA_REAL_KEYCHAIN"))
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    QCoreApplication app(argc, argv);
    TestSecureStore test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_secure_store.moc"
