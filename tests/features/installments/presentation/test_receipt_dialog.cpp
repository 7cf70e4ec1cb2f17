/*
 * Exercises ReceiptDialog through a Fixture that first installs a RecordingPlatform as the
 * PlatformServices instance, then shows a host window (800 wide unless given, 900 high) and opens
 * the dialog on it. Every link or shared file the dialog produces therefore lands in the
 * recorder's fields. Tests that print replace the dialog's print step with a coroutine, and those
 * that need a job to stay in flight await a GatedCalls gate and release it later, so busy-state
 * and single-job checks run while printing is still going on. Moments on the card come from Clock,
 * fixed per test with setSource and put back in cleanup. The Fixture's destructor installs a plain
 * PlatformServices again, so no test sees another test's recorder.
 */
#include "core/constants/app_theme.h"
#include "core/platform/platform_services.h"
#include "core/utils/clock.h"
#include "features/installments/presentation/widgets/receipt_dialog.h"
#include "features/students/domain/entities/payment_entry.h"
#include "features/students/domain/entities/student.h"
#include "features/installments/presentation/widgets/receipt_texts.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_toast.h"
#include "shared/widgets/options_sheet.h"
#include "support/gated_calls.h"
#include "support/screenshot.h"
#include "support/system_print_dialog.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QLabel>
#include <QPdfDocument>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <stdexcept>

// The payment receipt on the offscreen platform: the card's texts, printing
// through an injected print step (one job at a time, a one-page PDF of the
// card), the share choices and their guards, WhatsApp and general sharing
// through a recording platform layer.

namespace {

// Links and shared files are recorded; nothing leaves the test.
class RecordingPlatform : public PlatformServices {
public:
    // Every URL passed to openExternalLink, in call order; tests read its size to check that
    // exactly one link was opened, or none.
    QList<QUrl> opened;
    // What openExternalLink reports; setting it false makes the dialog meet a link that cannot be
    // opened, which drives the WhatsApp failure path.
    bool canOpen = true;
    // Path and text of the last shareFile call; sharedPath stays empty until sharing happens,
    // which is what sharesTheCardAsPicture polls for.
    QString sharedPath;
    QString sharedText;
    // Folder returned by temporaryDirectory; the Fixture points it at its QTemporaryDir so shared
    // files end up where the test can inspect them.
    QString tempDir;
    bool openExternalLink(const QUrl& url) override
    {
        opened.append(url);
        return canOpen;
    }
    QCoro::Task<std::optional<QString>> shareFile(QWidget*, QString path, QString text) override
    {
        sharedPath = path;
        sharedText = text;
        // Returns the path as the result, so the dialog sees a share that completed rather than an
        // empty optional.
        co_return path;
    }
    QString temporaryDirectory() override { return tempDir; }
};

// Builds the receipt used across the tests: amount text 250,000 and receipt number 45012, which
// reappear in the expected card labels, PDF name and WhatsApp text; the parents' phones are absent
// unless passed.
PaymentReceiptInfo receipt(std::optional<QString> father = {}, std::optional<QString> mother = {})
{
    return PaymentReceiptInfo{Installment{QStringLiteral("7"), QStringLiteral("3"), QStringLiteral("سارة أحمد"),
                                          QStringLiteral("الصف الثالث"), PaymentStatus::Partial,
                                          QStringLiteral("مسدد جزئي"), 900000},
                              QStringLiteral("250,000"), QStringLiteral("45012"), std::move(father),
                              std::move(mother)};
}

// Owns the host window and a temporary folder for one test, and opens the dialog in its
// constructor.
struct Fixture {
    QWidget window;
    RecordingPlatform* platform = nullptr;
    QTemporaryDir temp;
    // A QPointer, so tests can observe the dialog's destruction after it closes.
    QPointer<ReceiptDialog> dialog;

    // The platform must be installed before ReceiptDialog::open. The raw pointer is kept so the
    // test can read the recorder after ownership moves into PlatformServices, and it stays valid
    // until the destructor replaces the instance.
    explicit Fixture(const PaymentReceiptInfo& info = receipt(), int width = 800)
    {
        auto services = std::make_unique<RecordingPlatform>();
        platform = services.get();
        platform->tempDir = temp.path();
        PlatformServices::setInstance(std::move(services));
        window.resize(width, 900);
        window.show();
        dialog = ReceiptDialog::open(&window, info);
        // Flushes pending layout requests so the card has its final size before tests read
        // card()->size() or capture it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    ~Fixture()
    {
        // Runs before the members are destroyed, so the recording platform is swapped out while
        // the window and dialog still exist.
        PlatformServices::setInstance(std::make_unique<PlatformServices>());
    }
    // Reads a card label found by its object name.
    QString text(const char* name) const { return dialog->findChild<QLabel*>(QLatin1String(name))->text(); }
    // Gathers what the dialog said to the user: toast messages first, then snack bar messages,
    // from every such child of the host window. An empty list means nothing was shown.
    QStringList notifications() const
    {
        QStringList messages;
        for (AppToast* toast : window.findChildren<AppToast*>())
            messages.append(toast->message());
        for (AppSnackBar* bar : window.findChildren<AppSnackBar*>())
            messages.append(bar->message());
        return messages;
    }
};

// One call to the print step: the PDF bytes and the file name it was given.
struct Printed {
    QByteArray pdf;
    QString name;
};

} // namespace

class TestReceiptDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        AppTheme::apply(*qApp);
        // Set once for all tests, so every Fixture's window lays out right to left.
        QApplication::setLayoutDirection(Qt::RightToLeft);
    }
    // Restores the default time source after every test, failed ones included, so a fixed moment
    // never leaks into the next test.
    void cleanup() { Clock::setSource({}); }

    // The card lists the payment; without a recorded moment the date and
    // time are those of the opening, ص/م, Western digits, and they stay when
    // the receipt is printed later (past midnight).
    void cardShowsThePayment()
    {
        QDateTime now(QDate(2026, 3, 5), QTime(15, 45));
        // The lambda captures now by reference, so reassigning now later changes what the clock
        // returns without setting a new source.
        Clock::setSource([&now] { return now; });
        Fixture f;
        QCOMPARE(f.text("receiptTitle"), QStringLiteral("تم تسديد الدفعة بنجاح"));
        QCOMPARE(f.text("receiptNumber"), QStringLiteral("وصل قبض رقم: #45012"));
        QCOMPARE(f.text("receiptStudent"), QStringLiteral("سارة أحمد"));
        QCOMPARE(f.text("receiptGrade"), QStringLiteral("الصف الثالث"));
        QCOMPARE(f.text("receiptDate"), QStringLiteral("2026/03/05"));
        // 15:45 is shown as 03:45 with the afternoon mark.
        QCOMPARE(f.text("receiptTime"), QStringLiteral("03:45 م"));
        QCOMPARE(f.text("receiptStatement"), QStringLiteral("سداد رسوم دراسية"));
        QCOMPARE(f.text("receiptAmount"), QStringLiteral("250,000 ل.س"));
        QVERIFY(!f.dialog->findChild<QLabel*>(QStringLiteral("receiptLogo"))->pixmap().isNull());
        QCOMPARE(f.dialog->closeButton()->caption(), QStringLiteral("إغلاق"));
        QCOMPARE(f.dialog->shareButton()->caption(), QStringLiteral("مشاركة"));
        QCOMPARE(f.dialog->printButton()->caption(), QStringLiteral("طباعة"));

        // Moves the clock past midnight to 00:01 on the next day; a card that re-read the clock
        // when printing would now show 2026/03/06 and 12:01 ص.
        now = QDateTime(QDate(2026, 3, 6), QTime(0, 1));
        GatedCalls<int> gate;
        // The step awaits the gate, so the print job stays in flight while the labels are checked
        // below.
        f.dialog->setPrintStep([&](QWidget*, QByteArray, QString) -> QCoro::Task<> { co_await gate.wait(); });
        f.dialog->printButton()->click();
        QCOMPARE(f.text("receiptDate"), QStringLiteral("2026/03/05"));
        QCOMPARE(f.text("receiptTime"), QStringLiteral("03:45 م"));
        // Waits until the print step has actually been entered once, then releases it and waits
        // for the dialog to leave its printing state.
        QTRY_COMPARE(gate.count(), std::size_t(1));
        gate.answer(0, 0);
        QTRY_VERIFY(!f.dialog->isPrinting());
    }

    // A recorded payment shows its own date and the moment the server
    // recorded it, whatever the clock says when the receipt opens; a copy
    // says it was recorded before, never that it was paid now.
    void recordedMomentAndCopy_data()
    {
        QTest::addColumn<bool>("copy");
        QTest::addColumn<QString>("title");
        QTest::newRow("recorded now") << false << "تم تسديد الدفعة بنجاح";
        QTest::newRow("recorded before") << true << "هذه الدفعة مسجلة مسبقاً";
    }
    void recordedMomentAndCopy()
    {
        QFETCH(bool, copy);
        QFETCH(QString, title);
        // The clock says 00:10 on December 18, twelve minutes after the recorded 23:58 of December
        // 17, so any label taken from the clock instead of the recorded moment would show the
        // wrong day.
        Clock::setSource([] { return QDateTime(QDate(2026, 12, 18), QTime(0, 10)); });
        PaymentReceiptInfo info = receipt();
        info.paymentDate = QDate(2026, 12, 17);
        info.recordedAt = QDateTime(QDate(2026, 12, 17), QTime(23, 58));
        info.copy = copy;
        Fixture f(info);
        QCOMPARE(f.text("receiptTitle"), title);
        QCOMPARE(f.text("receiptDate"), QStringLiteral("2026/12/17"));
        QCOMPARE(f.text("receiptTime"), QStringLiteral("11:58 م"));
        auto* mark = f.dialog->findChild<QLabel*>(QStringLiteral("receiptCopyMark"));
        // The copy mark exists only on copies; on a receipt recorded now the label is not created
        // at all.
        QCOMPARE(mark != nullptr, copy);
        if (mark)
            QCOMPARE(mark->text(), QStringLiteral("نسخة"));
    }

    // A stored payment's receipt again: its own amount, number and date;
    // the recorded time when the stored date carries one.
    void reprintedReceiptOfAStoredPayment_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("receiptNo");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<bool>("timed");
        // The expected date is derived from the UTC moment converted to local time, so the row
        // holds in any time zone; at UTC+4, for example, 20:58 UTC falls on December 18.
        QTest::newRow("date and time") << "17|250000|2026-12-17T20:58:00Z|4501" << "250,000" << "4501"
                                       << QDateTime(QDate(2026, 12, 17), QTime(20, 58), Qt::UTC).toLocalTime().date()
                                       << true;
        // Without a time part recordedAt stays empty, and the third row has no fourth field and
        // expects an empty receipt number. Amounts gain thousands separators, so 1500 becomes
        // 1,500.
        QTest::newRow("date only") << "18|1500|2026-12-16|77" << "1,500" << "77" << QDate(2026, 12, 16) << false;
        QTest::newRow("no receipt number") << "19|900|2026-12-15" << "900" << "" << QDate(2026, 12, 15) << false;
    }
    void reprintedReceiptOfAStoredPayment()
    {
        QFETCH(QString, entry);
        QFETCH(QString, amount);
        QFETCH(QString, receiptNo);
        QFETCH(QDate, date);
        QFETCH(bool, timed);
        Student student;
        student.id = QStringLiteral("3");
        student.firstName = QStringLiteral("سارة");
        student.lastName = QStringLiteral("أحمد");
        student.fatherPhone = QStringLiteral("0944123456");
        // The phone and student id come from the Student, while amount, number and date come from
        // the parsed entry; the result is expected to be marked both as copy and as reprint.
        const PaymentReceiptInfo info = reprintedReceipt(student, PaymentEntry::parse(entry));
        QVERIFY(info.copy && info.reprint);
        QCOMPARE(info.amountText, amount);
        QCOMPARE(info.receiptNo, receiptNo);
        QCOMPARE(info.paymentDate, date);
        QCOMPARE(info.recordedAt.has_value(), timed);
        QCOMPARE(info.fatherPhone, student.fatherPhone);
        QCOMPARE(info.installment.studentId, QStringLiteral("3"));
    }

    // One print job from two quick presses; the job gets a one-page PDF of
    // the card captured at twice the density, page size by the rule, named
    // receipt_<number>.pdf; the button is usable again afterwards.
    void printsOnePagePdfOnce()
    {
        Fixture f;
        GatedCalls<int> gate;
        std::vector<Printed> jobs;
        // Records every job and then waits on the gate, so a second job would show up in jobs
        // while the first is still held.
        f.dialog->setPrintStep([&](QWidget*, QByteArray pdf, QString name) -> QCoro::Task<> {
            jobs.push_back({pdf, name});
            co_await gate.wait();
        });
        // Read before printing; the expected page size is derived from this size doubled.
        const QSize card = f.dialog->card()->size();
        f.dialog->printButton()->click();
        f.dialog->printButton()->click();
        // A third request that bypasses the button must also be refused while the first job runs.
        f.dialog->_printReceipt();
        QVERIFY(f.dialog->printButton()->isLoading());
        QVERIFY(!f.dialog->printButton()->isEnabled());
        QTRY_COMPARE(jobs.size(), std::size_t(1));
        // Gives any late second job time to arrive before the count is checked again.
        QTest::qWait(60);
        QCOMPARE(jobs.size(), std::size_t(1));
        // Releases the held job so printing can finish.
        gate.answer(0, 0);
        QTRY_VERIFY(!f.dialog->isPrinting());
        QVERIFY(!f.dialog->printButton()->isLoading());
        QVERIFY(f.dialog->printButton()->isEnabled());

        // The name is receipt_ followed by the fixture's receipt number, 45012.
        QCOMPARE(jobs[0].name, QStringLiteral("receipt_45012.pdf"));
        QBuffer buffer(&jobs[0].pdf);
        buffer.open(QIODevice::ReadOnly);
        QPdfDocument document;
        document.load(&buffer);
        QCOMPARE(document.status(), QPdfDocument::Status::Ready);
        QCOMPARE(document.pageCount(), 1);
        // The card doubled, through the page rule. For example, an 800×600 card would be captured
        // at 1600×1200 pixels, giving 169.28×126.96 points.
        const QSizeF expected = ReceiptDialog::pageSizeFor(card * 2);
        const QSizeF page = document.pagePointSize(0);
        // One point of slack on each side allows for rounding of the page size inside the PDF.
        QVERIFY2(std::abs(page.width() - expected.width()) <= 1 && std::abs(page.height() - expected.height()) <= 1,
                 qPrintable(QStringLiteral("%1×%2 points, expected %3×%4")
                                .arg(page.width())
                                .arg(page.height())
                                .arg(expected.width())
                                .arg(expected.height())));
        // The card fills the page: its middle is the card's colour, not paper.
        const QImage rendered = document.render(0, (page * 2).toSize());
        QVERIFY(!rendered.isNull());
        QVERIFY(rendered.pixelColor(rendered.width() / 2, rendered.height() - 4) != QColor(Qt::white));
        // Printing again is possible.
        f.dialog->printButton()->click();
        QTRY_COMPARE(jobs.size(), std::size_t(2));
        gate.answer(1, 0);
        QTRY_VERIFY(!f.dialog->isPrinting());
    }

    // The page size rule: pixels × 0.2645 ÷ 2.5 points; 800 × 1200 when the
    // image has no size.
    void pageSizeRule_data()
    {
        QTest::addColumn<QSize>("pixels");
        QTest::addColumn<QSizeF>("points");
        // 1000 × 0.2645 ÷ 2.5 = 105.8 and 1500 × 0.2645 ÷ 2.5 = 158.7.
        QTest::newRow("a captured card") << QSize(1000, 1500) << QSizeF(105.8, 158.7);
        // An empty size falls back to 800 × 1200 pixels: 800 × 0.2645 ÷ 2.5 = 84.64 and 1200 ×
        // 0.2645 ÷ 2.5 = 126.96.
        QTest::newRow("no size") << QSize() << QSizeF(84.64, 126.96);
    }
    void pageSizeRule()
    {
        QFETCH(QSize, pixels);
        QFETCH(QSizeF, points);
        const QSizeF size = ReceiptDialog::pageSizeFor(pixels);
        // Compared fuzzily because 0.2645 ÷ 2.5 is not exact in binary floating point.
        QVERIFY(qFuzzyCompare(size.width(), points.width()));
        QVERIFY(qFuzzyCompare(size.height(), points.height()));
    }

    // A failing print step: logged, "تعذّرت الطباعة", the button usable again.
    void printFailureIsSaid()
    {
        Fixture f;
        f.dialog->setPrintStep([](QWidget*, QByteArray, QString) -> QCoro::Task<> {
            // Throws before reaching co_return; the co_return only makes the lambda a coroutine.
            throw std::runtime_error("no printer");
            co_return;
        });
        // Registered before the click so the expected warning is absorbed instead of printed; the
        // pattern fixes the prefix and the exception's text.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^خطأ في الطباعة: no printer")));
        f.dialog->printButton()->click();
        QTRY_VERIFY(!f.dialog->isPrinting());
        QVERIFY(f.dialog->printButton()->isEnabled());
        // Exactly one notice, so the failure is reported once and by nothing else.
        QCOMPARE(f.notifications(), QStringList{QStringLiteral("تعذّرت الطباعة")});
    }

    // The real last step: "طباعة" opens Qt's print dialog, answered with its
    // PDF printer and a file; the file holds one page with the card's
    // picture on it. Cancelling prints nothing. Either way the button is
    // usable again and nothing is said.
    void printsThroughTheSystemDialog_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("printed to a PDF file") << true;
        QTest::newRow("cancelled") << false;
    }
    // No print step is set, so the dialog's own step runs and opens Qt's print dialog;
    // shownPrintDialog finds it once it is shown.
    void printsThroughTheSystemDialog()
    {
        QFETCH(bool, accept);
        Fixture f;
        const QString target = f.temp.filePath(QStringLiteral("printed-receipt.pdf"));
        // Resident memory before printing, in kilobytes, to bound how much the print path grows
        // it.
        const long before = residentKilobytes();
        f.dialog->printButton()->click();
        QTRY_VERIFY(shownPrintDialog());
        QVERIFY(f.dialog->isPrinting());
        if (accept)
            QVERIFY(printToPdfFile(shownPrintDialog(), target));
        else
            shownPrintDialog()->reject();
        QTRY_VERIFY(!f.dialog->isPrinting());
        QVERIFY(f.dialog->printButton()->isEnabled());
        QVERIFY(f.notifications().isEmpty());
        // A cancelled dialog leaves no file at the target path; an accepted one writes it.
        QCOMPARE(QFile::exists(target), accept);
        if (!accept)
            return;
        const long grown = residentKilobytes() - before;
        // The limit is 100 × 1024 kB, so the resident size may grow by less than 100 MB while
        // printing.
        QVERIFY2(grown < 100 * 1024, qPrintable(QStringLiteral("grew by %1 kB").arg(grown)));
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray bytes = file.readAll();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QPdfDocument document;
        document.load(&buffer);
        QCOMPARE(document.status(), QPdfDocument::Status::Ready);
        QCOMPARE(document.pageCount(), 1);
        // The card's primary-coloured amount bar is on the paper.
        const QImage page = document.render(0, document.pagePointSize(0).toSize());
        int coloured = 0;
        for (int y = 0; y < page.height(); y += 2)
            for (int x = 0; x < page.width(); x += 2)
                coloured += page.pixelColor(x, y).saturation() > 80;
        QVERIFY2(coloured > 100, qPrintable(QString::number(coloured)));
    }

    // Which choices "مشاركة" offers for the stored phones.
    void shareChoices_data()
    {
        QTest::addColumn<std::optional<QString>>("father");
        QTest::addColumn<std::optional<QString>>("mother");
        QTest::addColumn<QStringList>("entries"); // empty: only the warning
        const QString toFather = QStringLiteral("إرسال الوصل للأب (واتساب)");
        const QString toMother = QStringLiteral("إرسال الوصل للأم (واتساب)");
        const QString general = QStringLiteral("مشاركة عامة (تطبيقات أخرى)");
        const std::optional<QString> none;
        // Placeholder words such as غير متوفر and null, empty strings and absent phones all count
        // as no phone, so these two rows get no sheet.
        QTest::newRow("not available, absent") << std::optional<QString>(QStringLiteral("غير متوفر")) << none
                                               << QStringList();
        QTest::newRow("null, empty") << std::optional<QString>(QStringLiteral("null"))
                                     << std::optional<QString>(QString()) << QStringList();
        QTest::newRow("mother only") << none << std::optional<QString>(QStringLiteral("0933111222"))
                                     << QStringList{toMother, general};
        // Phones written with spaces or with a +963 prefix are still offered.
        QTest::newRow("both") << std::optional<QString>(QStringLiteral("0944 123 456"))
                              << std::optional<QString>(QStringLiteral("+963 933 111 222"))
                              << QStringList{toFather, toMother, general};
    }
    void shareChoices()
    {
        QFETCH(std::optional<QString>, father);
        QFETCH(std::optional<QString>, mother);
        QFETCH(QStringList, entries);
        Fixture f(receipt(father, mother));
        f.dialog->shareButton()->click();
        if (entries.isEmpty()) {
            // With no usable phone the sheet is never opened; only the warning is shown.
            QVERIFY(!f.dialog->shareSheet());
            QCOMPARE(f.notifications(),
                     QStringList{QStringLiteral("⚠️ لا توجد أرقام مسجلة لهذا الطالب لفتح الواتساب مباشرة.")});
            return;
        }
        OptionsSheet* sheet = f.dialog->shareSheet();
        QVERIFY(sheet);
        QCOMPARE(sheet->entryCount(), int(entries.size()));
        for (int index = 0; index < sheet->entryCount(); ++index)
            QCOMPARE(sheet->entry(index)->text().section(u'\n', 0, 0), entries[index]);
        // Each WhatsApp entry shows its phone as stored; one line before the general entry.
        if (entries.size() == 3)
            QVERIFY(sheet->entry(0)->text().contains(*father));
        // The mother's entry is second to last, just before the general entry: index 1 with both
        // phones, index 0 with the mother only.
        QVERIFY(sheet->entry(int(entries.size()) - 2)->text().contains(*mother));
        QVERIFY(sheet->findChild<QWidget*>(QStringLiteral("optionsSheetSeparator")));
        QVERIFY(f.notifications().isEmpty());
    }

    // A WhatsApp entry opens the click-to-chat link of that parent with the
    // three-line text; a link that cannot be opened gives "تعذر فتح واتساب".
    void whatsAppLink_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<bool>("canOpen");
        QTest::addColumn<QString>("number");
        QTest::newRow("father") << 0 << true << "963944123456";
        QTest::newRow("mother") << 1 << true << "963933111222";
        QTest::newRow("cannot open") << 1 << false << "963933111222";
    }
    void whatsAppLink()
    {
        QFETCH(int, entry);
        QFETCH(bool, canOpen);
        QFETCH(QString, number);
        // Both phones are present, so entry 0 is the father's and entry 1 the mother's.
        Fixture f(receipt(QStringLiteral("0944123456"), QStringLiteral("+963 933 111 222")));
        f.platform->canOpen = canOpen;
        f.dialog->shareButton()->click();
        QVERIFY(f.dialog->shareSheet());
        if (!canOpen)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^خطأ في واتساب: ")));
        f.dialog->shareSheet()->entry(entry)->click();
        // The sheet closes after the choice, whether or not the link could be opened.
        QTRY_VERIFY(!f.dialog->shareSheet());
        QCOMPARE(f.platform->opened.size(), 1);
        const QUrl url = f.platform->opened[0];
        // The number ends the path: the father's 0944123456 becomes 963944123456, and the mother's
        // +963 933 111 222 becomes 963933111222.
        QVERIFY2(url.path().endsWith(number), qPrintable(url.toString()));
        QCOMPARE(QUrlQuery(url).queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded),
                 QStringLiteral("وصل سداد طالب: سارة أحمد\nالمبلغ: 250,000 ل.س\nرقم الوصل: #45012"));
        // Once the link attempt is over, the sharing state is cleared and the share button is
        // enabled again, also when opening failed.
        QVERIFY(!f.dialog->isSharingToWhatsApp());
        QVERIFY(f.dialog->shareButton()->isEnabled());
        QCOMPARE(f.notifications(), canOpen ? QStringList() : QStringList{QStringLiteral("تعذر فتح واتساب")});
    }

    // General sharing: the card as a PNG (twice the density) in the
    // temporary folder, handed to the platform with the student's text.
    void sharesTheCardAsPicture()
    {
        Fixture f(receipt(QStringLiteral("0944123456")));
        const QSize card = f.dialog->card()->size();
        f.dialog->shareButton()->click();
        OptionsSheet* sheet = f.dialog->shareSheet();
        QVERIFY(sheet);
        // The general entry is the last one.
        sheet->entry(sheet->entryCount() - 1)->click();
        QTRY_VERIFY(!f.platform->sharedPath.isEmpty());
        QCOMPARE(f.platform->sharedText, QStringLiteral("وصل سداد طالب: سارة أحمد"));
        const QFileInfo file(f.platform->sharedPath);
        // The picture lands directly in the folder the platform reported as temporary, which is
        // the fixture's QTemporaryDir.
        QCOMPARE(file.absolutePath(), QFileInfo(f.temp.path()).absoluteFilePath());
        // receipt_ followed by exactly thirteen digits and .png.
        QVERIFY2(QRegularExpression(QStringLiteral("^receipt_\\d{13}\\.png$")).match(file.fileName()).hasMatch(),
                 qPrintable(file.fileName()));
        const QImage picture(file.absoluteFilePath(), "PNG");
        // Captured at twice the density, so a W×H card gives a 2W×2H picture.
        QCOMPARE(picture.size(), card * 2);
        // General sharing opens no link.
        QVERIFY(f.platform->opened.isEmpty());
    }

    // "إغلاق" and Escape close it (once); a click beside it does not.
    void closes_data()
    {
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("إغلاق") << false;
        QTest::newRow("Escape") << true;
    }
    void closes()
    {
        QFETCH(bool, byEscape);
        Fixture f;
        // Counts closed emissions; closing must emit exactly once.
        QSignalSpy closed(f.dialog.data(), &ReceiptDialog::closed);
        // A click at (3, 3) of the dialog, away from the card, must leave it open.
        QTest::mouseClick(f.dialog.data(), Qt::LeftButton, {}, QPoint(3, 3));
        QVERIFY(f.dialog->isVisible());
        if (byEscape)
            QTest::keyClick(f.dialog.data(), Qt::Key_Escape);
        else
            f.dialog->closeButton()->click();
        QCOMPARE(closed.size(), 1);
        // Waits for the dialog object itself to be destroyed, which clears the QPointer.
        QTRY_VERIFY(!f.dialog);
    }

    // Picture 18: the receipt at three widths, and its share choices.
    void pictures()
    {
        // Pictures are written only when a folder for them is given.
        if (qEnvironmentVariableIsEmpty("VESTRA_SHOT_DIR"))
            QSKIP("VESTRA_SHOT_DIR not set");
        Clock::setSource([] { return QDateTime(QDate(2026, 3, 5), QTime(15, 45)); });
        for (int width : {400, 800, 1280}) {
            {
                PaymentReceiptInfo copy = receipt(QStringLiteral("0944123456"));
                copy.copy = true;
                Fixture shown(copy, width);
                saveShot(&shown.window, QStringLiteral("18-receipt-copy"), width, 900);
            }
            Fixture f(receipt(QStringLiteral("0944123456")), width);
            saveShot(&f.window, QStringLiteral("18-receipt"), width, 900);
            // The share choices over it.
            f.dialog->shareButton()->click();
            QVERIFY(f.dialog->shareSheet());
            saveShot(&f.window, QStringLiteral("18-receipt-share"), width, 900);
            // Dismissed and awaited so the print below runs without the sheet open.
            f.dialog->shareSheet()->dismiss();
            QTRY_VERIFY(!f.dialog->shareSheet());
            // The printed document too, for a look (VESTRA_RECEIPT_PDF: where).
            const QString pdfPath = qEnvironmentVariable("VESTRA_RECEIPT_PDF");
            // The PDF is written once, at width 800, and only when a path for it is given.
            if (width != 800 || pdfPath.isEmpty())
                continue;
            bool printed = false;
            f.dialog->setPrintStep([&](QWidget*, QByteArray pdf, QString) -> QCoro::Task<> {
                QFile file(pdfPath);
                // printed becomes true only when the file opened and the whole PDF was written.
                printed = file.open(QIODevice::WriteOnly) && file.write(pdf) == pdf.size();
                co_return;
            });
            f.dialog->printButton()->click();
            QTRY_VERIFY(printed);
            QPdfDocument document;
            document.load(pdfPath);
            // pagePointSize × 300 ÷ 72 renders the page at 300 dots per inch, a point being 1/72
            // inch; the picture is saved beside the PDF.
            QVERIFY(document.render(0, (document.pagePointSize(0) * 300 / 72).toSize()).save(pdfPath + ".png"));
        }
    }
};

QTEST_MAIN(TestReceiptDialog)
#include "test_receipt_dialog.moc"
