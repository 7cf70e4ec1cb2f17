/*
 * Reads a captured students page from a test data file and checks that Student::fromMap takes from
 * each of its three records the names, stage, grade, section, sector, amounts, payment status,
 * payment entries and photo address. It then checks that the cached form written by toJson reads
 * back stable. initTestCase loads the page once into m_page, and each data row picks a record by
 * its index in the page's data array, so the rows depend on the file's order.
 */
#include "features/students/domain/entities/student.h"
#include "support/payment_status_printing.h"

#include <QFile>
#include <QTest>

#include <nlohmann/json.hpp>

// A students page as vestra-server really answers it (captured from a
// seeded server), read into records.
class TestServerAnswers : public QObject {
    Q_OBJECT

    nlohmann::ordered_json m_page;

private Q_SLOTS:
    void initTestCase()
    {
        // QFINDTESTDATA looks the file up near the test's source or binary, so the test can run
        // from another directory.
        QFile file(QFINDTESTDATA("server_students_page.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        m_page = nlohmann::ordered_json::parse(file.readAll().toStdString());
        // Exactly three records keep the row indexes 0 to 2 in range.
        QCOMPARE(m_page["data"].size(), size_t(3));
    }

    void readsEveryFieldTheScreensUse_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("fullName");
        QTest::addColumn<qint64>("stageId");
        QTest::addColumn<qint64>("gradeId");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("sector");
        QTest::addColumn<double>("net");
        QTest::addColumn<double>("paid");
        QTest::addColumn<double>("remaining");
        QTest::addColumn<PaymentStatus>("status");
        QTest::addColumn<QStringList>("payments");
        QTest::addColumn<bool>("hasPhoto");
        // 1600000 net minus 592000 paid leaves 1008000 remaining, so the status is partial.
        QTest::newRow("walker, one payment")
            << 0 << "لمى أحمد حسن الكردي" << qint64(1) << qint64(2) << "شعبة 1" << "كفرسوسة" << 1600000.0
            << 592000.0 << 1008000.0 << PaymentStatus::Partial << QStringList{"55|592000|2026-12-14|10055"} << false;
        // 1248000 plus 1200000 gives 2448000 paid, and 3400000 minus that leaves 952000.
        QTest::newRow("bus, two payments, photo")
            << 1 << "أنس مجد إياد البيطار" << qint64(2) << qint64(4) << "شعبة 1" << "كفرسوسة" << 3400000.0
            << 2448000.0 << 952000.0 << PaymentStatus::Partial
            << QStringList{"50|1248000|2026-12-10|10050",
                           "56|1200000|2026-12-15|10056"} << true;
        // An empty fullName marks a record whose names, stage, grade, section and sector are not
        // compared, so the -1 and empty values are never used.
        QTest::newRow("nothing paid") << 2 << QString() << qint64(-1) << qint64(-1) << QString() << QString()
                                      << 3300000.0 << 0.0 << 3300000.0 << PaymentStatus::Unpaid << QStringList{} << false;
    }
    void readsEveryFieldTheScreensUse()
    {
        QFETCH(int, index);
        QFETCH(QString, fullName);
        QFETCH(qint64, stageId);
        QFETCH(qint64, gradeId);
        QFETCH(QString, section);
        QFETCH(QString, sector);
        QFETCH(double, net);
        QFETCH(double, paid);
        QFETCH(double, remaining);
        QFETCH(PaymentStatus, status);
        QFETCH(QStringList, payments);
        QFETCH(bool, hasPhoto);

        // An array element is taken by size_t index.
        const auto& map = m_page["data"][size_t(index)];
        const Student student = Student::fromMap(map);
        // get<std::string> throws unless the page's id is a JSON string, so this also pins the
        // id's type.
        QCOMPARE(student.id, QString::fromStdString(map["id"].get<std::string>()));
        if (!fullName.isEmpty()) {
            QCOMPARE(student.fullName(), fullName);
            QCOMPARE(student.stageId, stageId);
            QCOMPARE(student.gradeId, gradeId);
            QCOMPARE(student.sectionName.value_or(QString()), section);
            QCOMPARE(student.transportSectorName.value_or(QString()), sector);
        }
        QCOMPARE(student.netAmount, net);
        QCOMPARE(student.paidAmount, paid);
        QCOMPARE(student.remainingAmount, remaining);
        QCOMPARE(student.paymentStatus, status);
        QCOMPARE(student.payments.value_or(QStringList{}), payments);
        QCOMPARE(student.photoUrl.has_value(), hasPhoto);
        // The photo path is built from the photo route followed by the student's id.
        if (hasPhoto)
            QVERIFY(student.photoUrl->startsWith("/api/students/photo/" + student.id));

        // The cached form keeps names, amounts and payments, and settles after
        // one round (photo address and times are not part of it).
        const Student cached = Student::fromMap(student.toJson());
        QCOMPARE(cached.fullName(), student.fullName());
        QCOMPARE(cached.remainingAmount, student.remainingAmount);
        QCOMPARE(cached.payments.value_or(QStringList{}), student.payments.value_or(QStringList{}));
        // A second cache round must give exactly the first cached record.
        QCOMPARE(Student::fromMap(cached.toJson()), cached);
    }
};

QTEST_GUILESS_MAIN(TestServerAnswers)
#include "test_server_answers.moc"
