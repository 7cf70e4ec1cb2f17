#include "features/statement/presentation/pdf/pdf_helper.h"
#include "core/utils/clock.h"
#include "features/students/domain/entities/student.h"
#include "support/async_test.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QPrinter>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QtTest>

#include <time.h>

namespace {

QDateTime issueMoment() { return QDateTime(QDate(2026, 12, 16), QTime(14, 5)); }

StatementRequest requestFor(const StatementInput& input, QPageLayout format = PdfHelper::pageFormatFor(QLocale::Syria))
{
    auto read = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    return {
        .format = std::move(format),
        .student = input,
        .regularFont = read(QStringLiteral(":/assets/fonts/Tajawal-Regular.ttf")),
        .boldFont = read(QStringLiteral(":/assets/fonts/Tajawal-Bold.ttf")),
        .logo = read(QStringLiteral(":/assets/images/Picsart_26-04-29_21-26-01-686.png")),
        .issuedAt = issueMoment(),
    };
}

StatementInput plainInput()
{
    return {.name = QStringLiteral("أحمد محمد علي"), .phase = QStringLiteral("ابتدائي"), .grade = QStringLiteral("الصف الثالث"),
            .section = QStringLiteral("أ"), .baseAmount = 1000000, .transportFees = 200000, .discount = 10,
            .remainingAmount = 300000, .payments = {}};
}

// The produced document read back with Qt PDF.
class ReadBack {
public:
    explicit ReadBack(const QByteArray& pdf) : m_bytes(pdf), m_buffer(&m_bytes)
    {
        m_buffer.open(QIODevice::ReadOnly);
        m_document.load(&m_buffer);
    }
    QPdfDocument& document() { return m_document; }
    int pages() const { return m_document.pageCount(); }
    // The page's text, Arabic presentation forms folded to their letters.
    QString text(int page) { return m_document.getAllText(page).text().normalized(QString::NormalizationForm_KC); }
    QImage image(int page) { return m_document.render(page, QSize(595, 842)); }

private:
    QByteArray m_bytes;
    QBuffer m_buffer;
    QPdfDocument m_document;
};

QByteArray build(const StatementRequest& request)
{
    const StatementPdf pdf = PdfHelper::_buildPdfInBackground(request);
    if (!pdf)
        qWarning() << pdf.error();
    return pdf.value_or(QByteArray());
}

// The line of a page's text that holds `needle` (text extraction keeps
// each printed line together).
QString lineWith(const QString& text, const QString& needle)
{
    for (const QString& line : text.split(QRegularExpression(QStringLiteral("[\\r\\n\\x{FFFE}\\x{2028}]+"))))
        if (line.contains(needle))
            return line;
    return {};
}

QStringList wordsOf(const QString& line)
{
    return line.split(QRegularExpression(QStringLiteral("[\\s\\x{FFFE}]+")), Qt::SkipEmptyParts);
}

int pixelsNear(const QImage& image, QColor colour)
{
    int count = 0;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x) {
            const QColor c = argb.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) < 30 && std::abs(c.green() - colour.green()) < 30
                && std::abs(c.blue() - colour.blue()) < 30)
                ++count;
        }
    return count;
}

const QColor kRed(0xD3, 0x2F, 0x2F);

// An amount as printed. Text extraction puts the comma groups of a number
// that stands in right-to-left text in reverse ("000,250" for "250,000"),
// so both orders read as the same amount.
QString amountOf(const QString& word)
{
    QStringList groups = word.split(u',');
    if (groups.size() > 1 && (groups.constFirst().startsWith(u'0') || groups.constLast().size() < 3)) {
        std::reverse(groups.begin(), groups.end());
        return groups.join(u',');
    }
    return word;
}

QStringList amountsIn(const QString& line)
{
    QStringList amounts;
    for (const QString& word : line.split(QRegularExpression(QStringLiteral("[\\s\\x{FFFE}.]+")), Qt::SkipEmptyParts))
        if (QRegularExpression(QStringLiteral("^[0-9,]+$")).match(word).hasMatch())
            amounts << amountOf(word);
    return amounts;
}

} // namespace

class TestPdfHelper : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup()
    {
        PdfHelper::resetAssetPaths();
        Clock::setSource({});
    }

    // The three money cards: total due, paid (never below 0), remaining
    // (0 and green when nothing is left; red otherwise).
    void moneyCards_data()
    {
        QTest::addColumn<double>("base");
        QTest::addColumn<double>("discount");
        QTest::addColumn<double>("transport");
        QTest::addColumn<double>("remaining");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("paid");
        QTest::addColumn<QString>("leftLabel");
        QTest::addColumn<QString>("left");
        QTest::addColumn<bool>("red");
        const QString remaining = QStringLiteral("المتبقي");
        QTest::newRow("partly paid") << 1000000.0 << 10.0 << 200000.0 << 300000.0 << "1,100,000" << "800,000" << remaining << "300,000" << true;
        QTest::newRow("paid up") << 500000.0 << 0.0 << 0.0 << 0.0 << "500,000" << "500,000" << remaining << "0" << false;
        // A credit is printed as such, with its figure.
        QTest::newRow("overpaid") << 100000.0 << 0.0 << 0.0 << -50000.0 << "100,000" << "150,000" << QStringLiteral("لصالحه") << "50,000" << false;
        QTest::newRow("paid below zero") << 100000.0 << 0.0 << 0.0 << 300000.0 << "100,000" << "0" << remaining << "300,000" << true;
    }
    void moneyCards()
    {
        QFETCH(double, base);
        QFETCH(double, discount);
        QFETCH(double, transport);
        QFETCH(double, remaining);
        StatementInput input = plainInput();
        input.baseAmount = base;
        input.discount = discount;
        input.transportFees = transport;
        input.remainingAmount = remaining;
        ReadBack pdf(build(requestFor(input)));
        QCOMPARE(pdf.pages(), 1);
        const QString text = pdf.text(0);
        QTEST(amountsIn(lineWith(text, QStringLiteral("المطلوب"))).value(0), "total");
        QTEST(amountsIn(lineWith(text, QStringLiteral("المدفوع"))).value(0), "paid");
        QFETCH(QString, leftLabel);
        QTEST(amountsIn(lineWith(text, leftLabel)).value(0), "left");
        if (leftLabel != QStringLiteral("المتبقي"))
            QVERIFY(!text.contains(QStringLiteral("المتبقي")));
        QTEST(pixelsNear(pdf.image(0), kRed) > 0, "red");
    }

    // One row per entry by the payment reading rule.
    void paymentRows_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QStringList>("words"); // expected among the row's words
        // The test runs three hours east of UTC (see main).
        QTest::newRow("four fields at midnight UTC")
            << "1|250000|2025-09-01T00:00:00.000000Z|12" << QStringList{"250,000", "2025/09/01"};
        QTest::newRow("four fields at 10:30Z")
            << "1|250000|2025-09-01T10:30:00Z|12" << QStringList{"250,000", "2025/09/01", "01:30", "م"};
        QTest::newRow("late evening UTC is the next local morning")
            << "1|250000|2025-09-01T22:30:00Z|12" << QStringList{"250,000", "2025/09/02", "01:30", "ص"};
        QTest::newRow("two fields") << "250000|2025-09-01" << QStringList{"250,000", "2025-09-01"};
        QTest::newRow("amount alone") << "250000" << QStringList{"250,000", "غير", "محدد"};
        QTest::newRow("amount not a number") << "4|12.5x|2025-09-01|9" << QStringList{"0", "2025-09-01"};
        QTest::newRow("unreadable date with T") << "4|100|Tomorrow|9" << QStringList{"100", "Tomorrow"};
    }
    void paymentRows()
    {
        QFETCH(QString, entry);
        QFETCH(QStringList, words);
        StatementInput input = plainInput();
        input.payments = {entry};
        ReadBack pdf(build(requestFor(input)));
        // The one row's cells may wrap (the description names the receipt),
        // so its words are looked for on the whole page: the rest of the
        // page holds none of them.
        const QString text = pdf.text(0);
        QVERIFY(text.contains(QStringLiteral("نقدية")));
        const QStringList row = wordsOf(text) + amountsIn(text);
        for (const QString& word : words)
            QVERIFY2(row.contains(word), qPrintable(word + " not in " + row.join(' ')));
    }

    // The paper receipt's number is in the description cell when the entry
    // has one.
    void descriptionNamesTheReceipt_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("named");
        QTest::newRow("four fields") << "1|250000|2025-09-01|4501" << true;
        QTest::newRow("no receipt number") << "1|250000|2025-09-01|" << false;
        QTest::newRow("two fields") << "250000|2025-09-01" << false;
    }
    void descriptionNamesTheReceipt()
    {
        QFETCH(QString, entry);
        QFETCH(bool, named);
        StatementInput input = plainInput();
        input.payments = {entry};
        ReadBack pdf(build(requestFor(input)));
        const QString text = pdf.text(0);
        QVERIFY(text.contains(QStringLiteral("نقدية")));
        QCOMPARE(text.contains(QStringLiteral("إيصال")), named);
        QCOMPARE(text.contains(QStringLiteral("4501")), named);
    }

    // However many rows, the last page holds the end of the table (a
    // statement whose table ended at the foot of a page got a blank last
    // page).
    void noBlankLastPage()
    {
        for (int count = 60; count <= 110; ++count) {
            StatementInput input = plainInput();
            for (int i = 1; i <= count; ++i)
                input.payments << QStringLiteral("%1|%2|2025-09-01T10:30:00Z|%1").arg(i).arg(1000 + i);
            ReadBack pdf(build(requestFor(input)));
            const int last = pdf.pages() - 1;
            QVERIFY2(pdf.text(last).contains(QStringLiteral("مجموع الدفعات")),
                     qPrintable(QStringLiteral("%1 rows: page %2 of %2 has no row").arg(count).arg(last + 1)));
        }
    }

    // The paper adds up: a total row sums the printed payments; when it is
    // not the summary's paid figure (a correction not carried over), both
    // are printed with a note. A credit whose payments add up needs none.
    void paymentsAddUp_data()
    {
        QTest::addColumn<double>("remaining");
        QTest::addColumn<QStringList>("payments");
        QTest::addColumn<QString>("paid");
        QTest::addColumn<QString>("total");
        QTest::addColumn<bool>("note");
        // Due 1,100,000 (base 1,000,000 less 10 %, transport 200,000).
        QTest::newRow("adds up") << 300000.0 << QStringList{"1|500000|2025-09-01|1", "2|300000|2025-10-01|2"}
                                 << "800,000" << "800,000" << false;
        QTest::newRow("a credit that adds up")
            << -50000.0 << QStringList{"1|1000000|2025-09-01|1", "2|150000|2025-10-01|2"} << "1,150,000"
            << "1,150,000" << false;
        QTest::newRow("a correction not carried over")
            << 300000.0 << QStringList{"1|500000|2025-09-01|1", "2|200000|2025-10-01|2"} << "800,000" << "700,000"
            << true;
    }
    void paymentsAddUp()
    {
        QFETCH(double, remaining);
        QFETCH(QStringList, payments);
        QFETCH(QString, paid);
        QFETCH(QString, total);
        QFETCH(bool, note);
        StatementInput input = plainInput();
        input.remainingAmount = remaining;
        input.payments = payments;
        if (note)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("add up to 700000, the account says 800000 paid")));
        ReadBack pdf(build(requestFor(input)));
        QCOMPARE(pdf.pages(), 1);
        const QString text = pdf.text(0);
        // (Text extraction may give the row's words in either order.)
        const QString totalLine = lineWith(text, QStringLiteral("مجموع"));
        QVERIFY2(totalLine.contains(QStringLiteral("الدفعات")), qPrintable(text));
        QCOMPARE(amountsIn(totalLine).value(0), total);
        QCOMPARE(amountsIn(lineWith(text, QStringLiteral("المدفوع"))).value(0), paid);
        const QString noteLine = lineWith(text, QStringLiteral("ملاحظة"));
        QCOMPARE(!noteLine.isEmpty(), note);
        if (note) {
            QStringList inNote;
            static const QRegularExpression number(QStringLiteral("[0-9][0-9,]*"));
            for (auto match = number.globalMatch(noteLine); match.hasNext();)
                inNote << amountOf(match.next().captured());
            QVERIFY2(inNote.contains(total) && inNote.contains(paid), qPrintable(noteLine));
        }
    }

    // Printing paints the same layout straight onto the printer (Qt's PDF
    // printer here, at its own 1200 dots per inch): text, the page range the
    // dialog set, and a cancel between pages that leaves no file behind.
    void printsOntoThePrinter_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<bool>("cancel");
        QTest::newRow("all pages") << 0 << 0 << false;
        QTest::newRow("pages 2 to 3") << 2 << 3 << false;
        QTest::newRow("cancelled") << 0 << 0 << true;
    }
    void printsOntoThePrinter()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(bool, cancel);
        QTemporaryDir dir;
        StatementInput input = plainInput();
        for (int i = 1; i <= 120; ++i)
            input.payments << QStringLiteral("%1|%2|2025-09-01T10:30:00Z|%1").arg(i).arg(1000 + i);
        const StatementRequest request = requestFor(input);
        ReadBack saved(build(request));
        QVERIFY(saved.pages() >= 4);

        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath("printed.pdf"));
        printer.setPageLayout(request.format);
        if (from > 0) {
            printer.setPrintRange(QPrinter::PageRange);
            printer.setFromTo(from, to);
        }
        StatementPrintProgress progress;
        progress.cancelRequested = cancel;
        const StatementPrintResult result = PdfHelper::_printInBackground(request, &printer, &progress);
        QCOMPARE(result.outcome, cancel ? StatementPrintResult::Cancelled : StatementPrintResult::Printed);
        QCOMPARE(QFile::exists(dir.filePath("printed.pdf")), !cancel);
        if (cancel)
            return;
        QFile file(dir.filePath("printed.pdf"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        ReadBack printed(file.readAll());
        const int first = from > 0 ? from : 1;
        const int last = to > 0 ? to : saved.pages();
        QCOMPARE(printed.pages(), last - first + 1);
        QCOMPARE(progress.pagesPrinted.load(), last - first + 1);
        for (int page = first; page <= last; ++page) {
            // The same words where the saved document has them.
            QCOMPARE(wordsOf(printed.text(page - first)), wordsOf(saved.text(page - 1)));
            QCOMPARE(printed.document().pagePointSize(page - first), saved.document().pagePointSize(page - 1));
        }
    }

    void noPaymentsGiveTheSingleEmptyRow()
    {
        ReadBack pdf(build(requestFor(plainInput())));
        const QString text = pdf.text(0);
        // The text may wrap inside its cell.
        const QStringList row = wordsOf(lineWith(text, QStringLiteral("مسجلة")) + u' ' + lineWith(text, QStringLiteral("الآن")));
        for (const QString& word : QStringLiteral("- لا توجد دفعات مسجلة حتى الآن").split(u' '))
            QVERIFY2(row.contains(word), qPrintable(row.join(u' ')));
        QVERIFY(!text.contains(QStringLiteral("نقدية")));
        QVERIFY(text.contains(QStringLiteral("تاريخ ووقت الدفع")));
    }

    // Voided payments are listed apart with their reason, in no total: the
    // payments' sum still equals the paid figure (no note).
    void voidedPaymentsAreListedApart()
    {
        StatementInput input = plainInput();
        input.baseAmount = 1000000;
        input.transportFees = 0;
        input.discount = 0;
        input.remainingAmount = 750000;
        input.payments = {QStringLiteral("1|250000|2025-09-01T10:30:00Z|4501")};
        input.voided = {VoidedPayment{.id = "2", .amount = 300000, .date = "2025-09-05T09:00:00Z",
                                      .receiptNumber = "4502", .voidedAt = "2025-09-06 08:00:00",
                                      .voidedBy = "المدير", .reason = "إيصال مكرر"}};
        ReadBack pdf(build(requestFor(input)));
        const QString text = pdf.text(0);
        QVERIFY2(text.contains(QStringLiteral("دفعات ملغاة")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("مكرر")));
        QVERIFY(text.contains(QStringLiteral("4502")));
        QVERIFY(text.contains(QStringLiteral("300,000")));
        // The note appears when the listed payments do not add up to the paid
        // figure: 250,000 paid, 250,000 listed (550,000 had the void counted).
        QVERIFY(!text.contains(QStringLiteral("ملاحظة")));
        // A picture to look at (VESTRA_SHOT_DIR).
        if (const QString dir = qEnvironmentVariable("VESTRA_SHOT_DIR"); !dir.isEmpty())
            QVERIFY(pdf.image(0).save(dir + "/statement-voided.png"));
    }

    // The student box prints names as written (alef maksura kept), trimmed.
    void studentBoxPrintsNamesAsWritten()
    {
        StatementInput input = plainInput();
        input.name = QStringLiteral("  ليلى مصطفى عيسى  ");
        input.section = QStringLiteral("هدى");
        ReadBack pdf(build(requestFor(input)));
        const QString text = pdf.text(0);
        QVERIFY2(text.contains(QStringLiteral("ليلى مصطفى عيسى")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("هدى")));
        QVERIFY(!text.contains(QStringLiteral("ليلي")));
    }

    // A long statement: the header and the table's header row on every page,
    // "صفحة i من N", and every row exactly once across the page breaks.
    void longStatementRepeatsHeadersAndNumbersPages()
    {
        StatementInput input = plainInput();
        for (int i = 1; i <= 300; ++i)
            input.payments << QStringLiteral("%1|%2|2025-09-01T10:30:00Z|%1").arg(i).arg(1000 + i);
        ReadBack pdf(build(requestFor(input)));
        const int pages = pdf.pages();
        QVERIFY2(pages >= 10, qPrintable(QString::number(pages)));
        int rows = 0;
        QSet<QString> amounts;
        for (int page = 0; page < pages; ++page) {
            const QString text = pdf.text(page);
            QVERIFY(text.contains(QStringLiteral("كشف حساب مالي تفصيلي")));
            QVERIFY(text.contains(QStringLiteral("تاريخ الإصدار")));
            QVERIFY(text.contains(QStringLiteral("تاريخ ووقت الدفع")));
            QVERIFY2(text.contains(QStringLiteral("صفحة %1 من %2").arg(page + 1).arg(pages)), qPrintable(QString::number(page)));
            QVERIFY(text.contains(QStringLiteral("توقيع ولي الأمر")));
            // A row's cells may wrap onto lines of their own: the rows are
            // counted by their description, the amounts (1,001 … 1,300) on
            // every line of the page.
            rows += int(text.count(QStringLiteral("نقدية")));
            static const QRegularExpression rowAmount(QStringLiteral("^1,[0-9]{3}$"));
            for (const QString& amount : amountsIn(text))
                if (rowAmount.match(amount).hasMatch())
                    amounts.insert(amount);
        }
        QCOMPARE(rows, 300);
        QCOMPARE(amounts.size(), 300);
    }

    void paperSizeFollowsTheRegion_data()
    {
        QTest::addColumn<QLocale::Territory>("territory");
        QTest::addColumn<QSizeF>("points");
        QTest::newRow("Syria") << QLocale::Syria << QSizeF(595.3, 841.9);
        QTest::newRow("Germany") << QLocale::Germany << QSizeF(595.3, 841.9);
        QTest::newRow("United States") << QLocale::UnitedStates << QSizeF(612, 792);
        QTest::newRow("Canada") << QLocale::Canada << QSizeF(612, 792);
        QTest::newRow("Mexico") << QLocale::Mexico << QSizeF(612, 792);
    }
    void paperSizeFollowsTheRegion()
    {
        QFETCH(QLocale::Territory, territory);
        QFETCH(QSizeF, points);
        ReadBack pdf(build(requestFor(plainInput(), PdfHelper::pageFormatFor(territory))));
        const QSizeF size = pdf.document().pagePointSize(0);
        QVERIFY2(std::abs(size.width() - points.width()) < 1 && std::abs(size.height() - points.height()) < 1,
                 qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
        const QPageLayout format = PdfHelper::pageFormatFor(territory);
        const double margin = format.margins(QPageLayout::Millimeter).left();
        QVERIFY(std::abs(margin - (points.width() == 612 ? 25.4 : 20.0)) < 0.1);
    }

    void fileNames_data()
    {
        QTest::addColumn<QString>("firstName");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("one word") << "ليلى" << "كشف_حساب_ليلى.pdf";
        QTest::newRow("spaces") << "محمد علي  حسن" << "كشف_حساب_محمد_علي__حسن.pdf";
        QTest::newRow("a folder separator") << "../x" << "كشف_حساب_.._x.pdf";
    }
    void fileNames()
    {
        QFETCH(QString, firstName);
        QTEST(PdfHelper::statementFileName(firstName), "fileName");
    }

    void schoolYear_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("text");
        QTest::newRow("December") << QDate(2026, 12, 16) << "للعام الدراسي 2026 - 2027";
        QTest::newRow("last of August") << QDate(2027, 8, 31) << "للعام الدراسي 2026 - 2027";
        QTest::newRow("first of September") << QDate(2027, 9, 1) << "للعام الدراسي 2027 - 2028";
    }
    void schoolYear()
    {
        QFETCH(QDate, date);
        QTEST(PdfHelper::schoolYearText(date), "text");
    }

    void aMissingOrBrokenLogoStillBuilds_data()
    {
        QTest::addColumn<bool>("present");
        QTest::newRow("missing") << false;
        QTest::newRow("not an image") << true;
    }
    void aMissingOrBrokenLogoStillBuilds()
    {
        QFETCH(bool, present);
        StatementRequest request = requestFor(plainInput());
        request.logo = present ? std::optional<QByteArray>("not a png") : std::nullopt;
        ReadBack pdf(build(request));
        QCOMPARE(pdf.pages(), 1);
        QVERIFY(pdf.text(0).contains(QStringLiteral("كشف حساب مالي تفصيلي")));
    }

    void aMissingFontFails_data()
    {
        QTest::addColumn<bool>("regular");
        QTest::newRow("regular") << true;
        QTest::newRow("bold") << false;
    }
    void aMissingFontFails()
    {
        QFETCH(bool, regular);
        QTemporaryDir dir;
        const QString missing = dir.filePath("missing.ttf");
        PdfHelper::setAssetPaths(regular ? missing : QStringLiteral(":/assets/fonts/Tajawal-Regular.ttf"),
                                 regular ? QStringLiteral(":/assets/fonts/Tajawal-Bold.ttf") : missing,
                                 QStringLiteral(":/assets/images/Picsart_26-04-29_21-26-01-686.png"));
        const StatementPdf pdf = runTask(PdfHelper::generateStatementPdf(PdfHelper::pageFormatFor(QLocale::Syria), Student{}));
        QVERIFY(!pdf);
        QVERIFY(pdf.error().contains(QStringLiteral("خطوط كشف الحساب")));
        // Font bytes that are no font fail too.
        StatementRequest broken = requestFor(plainInput());
        broken.boldFont = "not a font";
        QVERIFY(!PdfHelper::_buildPdfInBackground(broken));
    }

    // The whole path from a Student, with the issue moment from the clock.
    void generatesFromAStudent()
    {
        Clock::setSource([] { return QDateTime(QDate(2027, 10, 1), QTime(9, 15)); });
        Student student{.id = "3", .firstName = QStringLiteral("سلمى"), .lastName = QStringLiteral("حداد"),
                        .stageId = 4, .remainingAmount = 0};
        student.baseFee = 750000;
        student.payments = QStringList{QStringLiteral("9|750000|2027-09-15T00:00:00Z|77")};
        const StatementPdf pdf = runTask(PdfHelper::generateStatementPdf(PdfHelper::pageFormatFor(QLocale::Syria), student));
        QVERIFY2(bool(pdf), qPrintable(pdf.error()));
        ReadBack back(*pdf);
        const QString text = back.text(0);
        QVERIFY(text.contains(QStringLiteral("سلمى حداد")));
        QVERIFY(text.contains(QStringLiteral("ثانوي")));
        QVERIFY(text.contains(QStringLiteral("غير محدد"))); // no section
        QVERIFY(text.contains(QStringLiteral("2027/10/01")));
        QVERIFY(text.contains(QStringLiteral("2027 - 2028")));
        QVERIFY(lineWith(text, QStringLiteral("09:15")).contains(QStringLiteral("ص")));
    }
};

int main(int argc, char** argv)
{
    // Payment times print in local time: a zone three hours east of UTC
    // all year (no daylight saving) makes the conversion visible whatever
    // the machine's own zone.
    qputenv("TZ", "Asia/Damascus");
    tzset();
    QApplication app(argc, argv);
    TestPdfHelper test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "test_pdf_helper.moc"
