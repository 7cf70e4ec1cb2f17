/*
 * Exercises PreferenceStore on files in one QTemporaryDir that lives as long as the test object.
 * Values are written through the asynchronous setString and remove, each awaited with runTask. A
 * second store opened on the same path must read them back, and a key that was never written must
 * read as std::nullopt. The create factory is checked with an explicit path and with the default
 * one, and a write must report failure when a folder stands at the file's path.
 */
#include "core/storage/preference_store.h"

#include "support/async_test.h"

#include <QTemporaryDir>
#include <QTest>

class TestPreferenceStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void valuesSurviveANewStore_data();
    void valuesSurviveANewStore();
    void removeForgetsOnlyThatKey();
    void missingKeyReadsAsNothing();
    void createGivesAStoreOnTheFile();
    void unwritableFileReportsFailure();

private:
    // Made once for the test object, so every case writes into the same folder; the data rows of
    // valuesSurviveANewStore share survive.ini but each uses its own key.
    QTemporaryDir m_dir;
    QString file(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }
};

void TestPreferenceStore::valuesSurviveANewStore_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    // Each row writes one key and expects the exact text back after a new store opens the file.
    QTest::newRow("device id") << "device_id" << "3f2b6c1e-8d4a-4e5b-9c7d-1a2b3c4d5e6f";
    // Commas, quotes, brackets and non-Latin letters must all come back unchanged.
    QTest::newRow("json list with commas")
        << "cached_stages" << R"([{"id":1,"name":"روضة"},{"id":"2","name":"ابتدائي"}])";
    // The empty string must read back as a present value, not as std::nullopt.
    QTest::newRow("empty text") << "cached_health" << "";
    // Quotes, equals signs, semicolons and commas are characters a key=value file could misread.
    QTest::newRow("quotes and equals") << "odd" << R"(a="b"; c=d, e)";
}

void TestPreferenceStore::valuesSurviveANewStore()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    const QString path = file("survive.ini");
    {
        PreferenceStore store(path);
        QVERIFY(runTask(store.setString(key, value)));
    }
    PreferenceStore reopened(path);
    QVERIFY(reopened.contains(key));
    QCOMPARE(reopened.getString(key), std::optional<QString>(value));
}

void TestPreferenceStore::removeForgetsOnlyThatKey()
{
    PreferenceStore store(file("remove.ini"));
    QVERIFY(runTask(store.setString("device_id", "abc")));
    QVERIFY(runTask(store.setString("cached_sectors", "[]")));
    QVERIFY(runTask(store.remove("cached_sectors")));
    QVERIFY(!store.contains("cached_sectors"));
    QCOMPARE(store.getString("cached_sectors"), std::nullopt);
    QCOMPARE(store.getString("device_id"), std::optional<QString>("abc"));
}

void TestPreferenceStore::missingKeyReadsAsNothing()
{
    PreferenceStore store(file("empty.ini"));
    QVERIFY(!store.contains("device_id"));
    QCOMPARE(store.getString("device_id"), std::nullopt);
}

void TestPreferenceStore::createGivesAStoreOnTheFile()
{
    const QString path = file("created.ini");
    auto store = runTask(PreferenceStore::create(path));
    QVERIFY(store);
    QCOMPARE(store->filePath(), path);

    // Without an argument create uses defaultFilePath, which is outside the temporary folder; the
    // suffix check ties it to a preferences.ini in a vestra folder.
    auto byDefault = runTask(PreferenceStore::create());
    QCOMPARE(byDefault->filePath(), PreferenceStore::defaultFilePath());
    QVERIFY(byDefault->filePath().endsWith("vestra/preferences.ini"));
}

void TestPreferenceStore::unwritableFileReportsFailure()
{
    // A folder stands where the file should be.
    const QString path = file("blocked.ini");
    // mkpath makes a directory named blocked.ini, so the store cannot write a file there and
    // setString's task must give a result that tests false.
    QVERIFY(QDir().mkpath(path));
    PreferenceStore store(path);
    QVERIFY(!runTask(store.setString("device_id", "abc")));
}

QTEST_GUILESS_MAIN(TestPreferenceStore)
#include "test_preference_store.moc"
