// The installment record read from every server shape and from its cache row.

#include "features/installments/domain/entities/installment.h"
#include "features/installments/domain/entities/installments_filter.h"
#include "support/payment_status_printing.h"

#include <QTest>

using Json = nlohmann::ordered_json;

// Registers Installment as a metatype so it can serve as a QTest data column and be fetched with
// QFETCH.
Q_DECLARE_METATYPE(Installment)

class TestInstallment : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fromJson_data();
    void fromJson();
    void nonTextStatusThrows_data();
    void nonTextStatusThrows();
    void cacheRowReadsBackEqual();
    void unknownStatusCodeIsKeptAndShownAsUnpaid();
    void cleanRemovesDashes_data();
    void cleanRemovesDashes();
};

// Each row pairs raw server JSON with the record fromJson must build. The Installment fields are,
// in order: account id, student id, full name, grade label, status code, status label and
// remaining amount.
void TestInstallment::fromJson_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<Installment>("expected");

    // The father name "--" cleans to empty and is left out, so the name is first plus last name.
    // The grade comes from the nested grade object's name, and the text "250000" is read as a
    // number.
    QTest::newRow("account with nested student")
        << R"({"id":7,"remaining_amount":"250000","payment_status":"partial",
               "student":{"id":3,"first_name":"سامر","father_name":"--","last_name":"الحلبي",
                          "grade":{"id":2,"name":"الصف الثاني"}}})"
        << Installment{"7", "3", "سامر الحلبي", "الصف الثاني", PaymentStatus::Partial, "مسدّد جزئياً", 250000};
    // The nested account's status overrides the row's. The amount owed is net minus paid,
    // 500000-200000 = 300000. With no grade, the fixed fallback text is used.
    QTest::newRow("student with nested account: the account's status wins")
        << R"({"id":12,"student_id":5,"full_name":"ريم","payment_status":"unpaid",
               "financial_account":{"net_amount":500000,"paid_amount":200000,"status":"partial"}})"
        << Installment{"12", "5", "ريم", "غير محدد", PaymentStatus::Partial, "مسدّد جزئياً", 300000};
    QTest::newRow("student object carries the account")
        << R"({"id":4,"student":{"id":9,"full_name":"علي","financial_account":{"payment_status":"paid","remaining_amount":0}}})"
        << Installment{"4", "9", "علي", "غير محدد", PaymentStatus::Paid, "مسدّد بالكامل", 0};
    // With only a net amount, that amount is what is owed; a decimal string such as "120000.5"
    // keeps its fraction.
    QTest::newRow("net only")
        << R"({"id":1,"student_name":"هبة","net_amount":"120000.5"})"
        << Installment{"1", "", "هبة", "غير محدد", PaymentStatus::Unpaid, "لم يسدّد", 120000.5};
    QTest::newRow("no amounts at all")
        << R"({"id":1,"student_name":"هبة","status":"paid"})"
        << Installment{"1", "", "هبة", "غير محدد", PaymentStatus::Paid, "مسدّد بالكامل", 0};
    // With no remaining or net amount, a plain `amount` is used. With no name, the fixed fallback
    // name is used, and grade_name is taken as it is.
    QTest::newRow("plain amount, unparsable remaining counts 0")
        << R"({"id":2,"amount":"900","grade_name":"KG1"})"
        << Installment{"2", "", "بدون اسم", "KG1", PaymentStatus::Unpaid, "لم يسدّد", 900};
    // A remaining_amount key outranks `amount` even when it cannot be read, which gives 0 rather
    // than 900.
    QTest::newRow("unparsable remaining")
        << R"({"id":2,"remaining_amount":"abc","amount":900})"
        << Installment{"2", "", "بدون اسم", "غير محدد", PaymentStatus::Unpaid, "لم يسدّد", 0};
    // A status_text equal to the waiting text, or to the text "null", is replaced by the label for
    // the status code.
    QTest::newRow("waiting label replaced")
        << R"({"id":3,"status":"paid","status_text":"بانتظار الدفع"})"
        << Installment{"3", "", "بدون اسم", "غير محدد", PaymentStatus::Paid, "مسدّد بالكامل", 0};
    QTest::newRow("null text label replaced")
        << R"({"id":3,"status":"partial","status_text":"null"})"
        << Installment{"3", "", "بدون اسم", "غير محدد", PaymentStatus::Partial, "مسدّد جزئياً", 0};
    // Any other status_text is kept, and a code outside the known set keeps its own text as an
    // unknown status.
    QTest::newRow("own label kept, own status code kept")
        << R"({"id":3,"status":"late","status_text":"متأخر"})"
        << Installment{"3", "", "بدون اسم", "غير محدد", AccountPaymentStatus::unknown("late"), "متأخر", 0};
    // Each name candidate is cleaned in turn; both here are only dashes and blanks, so the
    // fallback name is used.
    QTest::newRow("dashes-only name")
        << R"({"id":8,"full_name":"---","student_name":" - "})"
        << Installment{"8", "", "بدون اسم", "غير محدد", PaymentStatus::Unpaid, "لم يسدّد", 0};
    QTest::newRow("numeric grade without student")
        << R"({"id":8,"grade":5})"
        << Installment{"8", "", "بدون اسم", "غير محدد", PaymentStatus::Unpaid, "لم يسدّد", 0};
    // A numeric grade is no label, so the student's stage name is used. A student without an id
    // leaves studentId empty.
    QTest::newRow("numeric grade falls to the student's stage")
        << R"({"id":8,"grade":5,"student":{"first_name":"لمى","stage":{"name":"ابتدائي"}}})"
        << Installment{"8", "", "لمى", "ابتدائي", PaymentStatus::Unpaid, "لم يسدّد", 0};
    QTest::newRow("grade object without a name")
        << R"({"id":8,"grade":{"id":1}})"
        << Installment{"8", "", "بدون اسم", "غير محدد", PaymentStatus::Unpaid, "لم يسدّد", 0};
    // Text ids are kept as they are. The inner hyphen is removed and the last name trimmed, then
    // the parts are joined with one space.
    QTest::newRow("student grade text, hyphenated name joined")
        << R"({"id":"A-1","student":{"id":"s1","first_name":"نور-الهدى","last_name":" سالم ","grade":"الأول"}})"
        << Installment{"A-1", "s1", "نورالهدى سالم", "الأول", PaymentStatus::Unpaid, "لم يسدّد", 0};
    QTest::newRow("student without name parts uses its full name")
        << R"({"id":6,"student":{"full_name":"مها علي","stage":"ثانوي"}})"
        << Installment{"6", "", "مها علي", "ثانوي", PaymentStatus::Unpaid, "لم يسدّد", 0};
    // Null keys fall through to the next candidate: status to "paid", remaining to net_amount
    // 1000. A null id gives an empty account id.
    QTest::newRow("null values count as absent")
        << R"({"id":null,"student_id":null,"payment_status":null,"status":"paid","remaining_amount":null,"net_amount":1000,"paid_amount":null})"
        << Installment{"", "", "بدون اسم", "غير محدد", PaymentStatus::Paid, "مسدّد بالكامل", 1000};
}

void TestInstallment::fromJson()
{
    QFETCH(QString, row);
    QFETCH(Installment, expected);
    const Installment item = Installment::fromJson(Json::parse(row.toStdString()));
    // Fields are compared one by one so a failure names the field that differs; the final check
    // makes sure operator== agrees.
    QCOMPARE(item.accountId, expected.accountId);
    QCOMPARE(item.studentId, expected.studentId);
    QCOMPARE(item.studentFullName, expected.studentFullName);
    QCOMPARE(item.gradeLabel, expected.gradeLabel);
    QCOMPARE(item.paymentStatus, expected.paymentStatus);
    QCOMPARE(item.statusLabel, expected.statusLabel);
    QCOMPARE(item.remainingAmount, expected.remainingAmount);
    QVERIFY(item == expected);
}

void TestInstallment::nonTextStatusThrows_data()
{
    QTest::addColumn<QString>("row");
    // A status that is not text must make the parse fail instead of falling back to Unpaid, both
    // on the row and in the nested account.
    QTest::newRow("number on the row") << R"({"id":1,"payment_status":2})";
    QTest::newRow("object on the row") << R"({"id":1,"status":{"code":"paid"}})";
    // The account's status is checked even when the row's own status is valid text.
    QTest::newRow("boolean on the account") << R"({"id":1,"status":"paid","financial_account":{"status":true}})";
}

void TestInstallment::nonTextStatusThrows()
{
    QFETCH(QString, row);
    QVERIFY_THROWS_EXCEPTION(InstallmentFormatException, Installment::fromJson(Json::parse(row.toStdString())));
}

void TestInstallment::cacheRowReadsBackEqual()
{
    const Installment original = Installment::fromJson(Json::parse(
        R"({"id":7,"remaining_amount":"1250.75","payment_status":"partial","status_text":"دفعة أولى",
            "student":{"id":3,"first_name":"سامر","last_name":"الحلبي","grade":"الصف الثاني شعبة شعبة أ"}})"));
    // The cache row is flat: ids become strings, the joined name and grade are written as shown,
    // and the amount keeps its fraction.
    const Json row = original.toJson();
    // The exact dump pins key names and order, since ordered_json keeps insertion order.
    QCOMPARE(QString::fromStdString(row.dump()),
             QStringLiteral(R"({"id":"7","student_id":"3","student_name":"سامر الحلبي","grade":"الصف الثاني شعبة شعبة أ",)"
                            R"("status":"partial","status_text":"دفعة أولى","amount":1250.75})"));
    QVERIFY(Installment::fromJson(Json::parse(row.dump())) == original);

    // A record with the fixed texts comes back the same too.
    const Installment bare = Installment::fromJson(Json::parse(R"({"grade":3})"));
    // The fallback name and grade are written into the cache row and must read back as an equal
    // record.
    QVERIFY(Installment::fromJson(Json::parse(bare.toJson().dump())) == bare);
}

void TestInstallment::unknownStatusCodeIsKeptAndShownAsUnpaid()
{
    const Installment item = Installment::fromJson(Json::parse(R"({"id":5,"status":"overdue","amount":10})"));
    QCOMPARE(item.paymentStatus, AccountPaymentStatus::unknown(QStringLiteral("overdue")));
    // The unknown code is not equal to Unpaid, even though shownAs maps it to Unpaid for display
    // and label.
    QVERIFY(item.paymentStatus != PaymentStatus::Unpaid);
    QCOMPARE(item.paymentStatus.shownAs(), PaymentStatus::Unpaid);
    QCOMPARE(item.statusLabel, QStringLiteral("لم يسدّد"));
    // The cache row keeps the code as it came.
    const Json row = item.toJson();
    QCOMPARE(QString::fromStdString(row.at("status").get<std::string>()), QStringLiteral("overdue"));
    QVERIFY(Installment::fromJson(row) == item);
    // Only the whole list shows it.
    QVERIFY(filterSelects(InstallmentsFilter::All, item.paymentStatus));
    for (const InstallmentsFilter filter : {InstallmentsFilter::Unpaid, InstallmentsFilter::Partial,
                                            InstallmentsFilter::Paid})
        QVERIFY(!filterSelects(filter, item.paymentStatus));
    // Paying it off works it out as any other.
    QCOMPARE(item.afterPayment(10).paymentStatus, PaymentStatus::Paid);
    QCOMPARE(item.afterPayment(4).paymentStatus, PaymentStatus::Partial);
}

void TestInstallment::cleanRemovesDashes_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    // clean takes a JSON value: null, and text made only of dashes and blanks, give empty text.
    // Inner hyphens are removed and the ends trimmed, and a number gives its digits.
    QTest::newRow("missing") << "null" << "";
    QTest::newRow("dashes only") << R"("----")" << "";
    QTest::newRow("dashes and blanks") << R"("  --  ")" << "";
    QTest::newRow("inner hyphen removed") << R"(" عبد-الله ")" << "عبدالله";
    QTest::newRow("number") << "12" << "12";
}

void TestInstallment::cleanRemovesDashes()
{
    QFETCH(QString, value);
    QFETCH(QString, expected);
    QCOMPARE(Installment::clean(Json::parse(value.toStdString())), expected);
}

// No widgets are used here, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestInstallment)
#include "test_installment.moc"
