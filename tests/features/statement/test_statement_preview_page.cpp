/*
 * Drives StatementPreviewPage end to end with QtTest. Each test builds the page for a generated
 * student and waits for the background PDF build to reach the pages, error or loading area. It
 * then checks the buttons, the layout, sharing or printing. RecordingPlatform is installed as the
 * PlatformServices instance before every test, so shared files land in a temporary folder and are
 * listed. Cleanup waits for outstanding builds before it puts a plain instance back and resets the
 * PDF asset paths. Print tests answer the real print dialog through helpers and read the printed
 * file back with QPdfDocument.
 */
#include "core/constants/app_theme.h"
#include "features/statement/presentation/pdf/pdf_helper.h"
#include "core/platform/platform_services.h"
#include "features/statement/presentation/pages/statement_preview_page.h"
#include "shared/widgets/app_header.h"
#include "shared/widgets/app_header_button.h"
#include "support/async_test.h"
#include "support/screenshot.h"
#include "support/system_print_dialog.h"

#include <QApplication>
#include <QBuffer>
#include <QPdfSelection>
#include <QRegularExpression>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLayout>
#include <QPdfDocument>
#include <QPdfView>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Sharing lands in a folder of the test instead of a save dialog.
class RecordingPlatform : public PlatformServices {
public:
    // Holds a pointer to the test's list rather than owning it; the list is a member of the test
    // object, so it outlives every recorder that init installs.
    explicit RecordingPlatform(QString temp, QStringList* shared) : m_temp(std::move(temp)), m_shared(shared) {}
    QString temporaryDirectory() override { return m_temp; }
    // Records the path and hands it back unchanged as a successful share, so the caller sees
    // success and the test can open the exact file that was produced.
    QCoro::Task<std::optional<QString>> shareFile(QWidget*, QString path, QString) override
    {
        m_shared->append(path);
        co_return path;
    }

private:
    QString m_temp;
    QStringList* m_shared;
};

// Fills every fee field and builds one entry per payment in the form "n|amount|timestamp|number".
// Entry i gets amount 100000+i, number 500+i and a day of month (i mod 28)+1 padded to two digits,
// so any payment count stays on valid days; for example, i=30 gives day 03. Larger counts are used
// below to push statements over two or more pages.
Student student(int payments = 3)
{
    Student s{.id = QStringLiteral("17"), .firstName = QStringLiteral("ليلى مريم"), .fatherName = QStringLiteral("مصطفى"),
              .lastName = QStringLiteral("الحلبي"), .stageId = 2, .gradeId = 3, .remainingAmount = 300000};
    s.baseFee = 1000000;
    s.transportFee = 200000;
    s.discount = 10;
    s.sectionName = QStringLiteral("أ");
    QStringList entries;
    for (int i = 0; i < payments; ++i)
        entries << QStringLiteral("%1|%2|2025-09-%3T10:30:00Z|%4").arg(i + 1).arg(100000 + i).arg(i % 28 + 1, 2, 10, QChar(u'0')).arg(500 + i);
    s.payments = entries;
    return s;
}

// The page layout PdfHelper chooses for the Syria locale, shared by every page built here.
QPageLayout a4() { return PdfHelper::pageFormatFor(QLocale::Syria); }

} // namespace

class TestStatementPreviewPage : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QStringList m_shared;

private Q_SLOTS:
    void initTestCase()
    {
        AppTheme::apply(*qApp);
        // Right-to-left, so margins and the preview layout are measured under the direction the
        // Arabic statement is built for.
        qApp->setLayoutDirection(Qt::RightToLeft);
    }

    void init()
    {
        m_shared.clear();
        // A fresh recorder per test, with the list cleared first, so counts of shared files start
        // at zero in each test.
        PlatformServices::setInstance(std::make_unique<RecordingPlatform>(m_dir.path(), &m_shared));
    }

    void cleanup()
    {
        // Waits for background builds before the platform and asset paths are swapped back, so a
        // build started in this test does not run under the next test's settings.
        PdfHelper::waitForBuilds();
        PlatformServices::setInstance(std::make_unique<PlatformServices>());
        PdfHelper::resetAssetPaths();
    }

    void showsTheBuiltPages()
    {
        StatementPreviewPage page(student(), a4());
        page.resize(1280, 800);
        page.show();
        // Right after show the build has not finished: the page starts in the loading area with
        // sharing disabled.
        QCOMPARE(page.shownArea(), StatementPreviewPage::Area::Loading);
        QVERIFY(!page.shareButton()->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(page.shownArea(), StatementPreviewPage::Area::Pages, 20000);
        QCOMPARE(page.document()->status(), QPdfDocument::Status::Ready);
        QCOMPARE(page.document()->pageCount(), 1);
        QVERIFY(page.printButton()->isEnabled());
        QCOMPARE(page.findChild<AppHeader*>()->title(), QStringLiteral("كشف حساب — ليلى مريم"));
        // The file name is the title's words joined with underscores, without the dash, plus the
        // .pdf suffix.
        QCOMPARE(page.fileName(), QStringLiteral("كشف_حساب_ليلى_مريم.pdf"));
    }

    // Desktop widths: the pages in the middle 60 %; narrower: the whole body.
    void previewWidthFollowsTheWindowClass_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("side");
        QTest::newRow("phone") << 400 << 0;
        QTest::newRow("tablet") << 800 << 0;
        // At 1280 wide each side gets 256 pixels, 20 % of the width, which leaves 1280 - 2*256 =
        // 768 pixels, the middle 60 %, for the view.
        QTest::newRow("desktop") << 1280 << 256;
    }
    void previewWidthFollowsTheWindowClass()
    {
        QFETCH(int, width);
        QFETCH(int, side);
        StatementPreviewPage page(student(), a4());
        page.resize(width, 800);
        page.show();
        QTRY_COMPARE_WITH_TIMEOUT(page.shownArea(), StatementPreviewPage::Area::Pages, 20000);
        const QMargins margins = page.previewArea()->layout()->contentsMargins();
        QCOMPARE(margins.left(), side);
        QCOMPARE(margins.right(), side);
        // The view fills what the margins leave, so the phone and tablet rows expect the full
        // width.
        QCOMPARE(page.pdfView()->width(), width - 2 * side);
    }

    void shareHandsOverAWholeFileNamedForTheStudent()
    {
        StatementPreviewPage page(student(), a4());
        page.show();
        QTRY_COMPARE_WITH_TIMEOUT(page.shownArea(), StatementPreviewPage::Area::Pages, 20000);
        // runTask drives the share coroutine to completion in place, so the recorder has already
        // run by the next line.
        const auto shared = runTask(page.share());
        QVERIFY(shared.has_value());
        QCOMPARE(m_shared.size(), 1);
        QCOMPARE(QFileInfo(m_shared.constFirst()).fileName(), QStringLiteral("كشف_حساب_ليلى_مريم.pdf"));
        QFile file(m_shared.constFirst());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The shared file holds exactly the bytes the page built, and those begin with the PDF
        // header.
        QCOMPARE(file.readAll(), page.pdf());
        QVERIFY(page.pdf().startsWith("%PDF"));
    }

    // The real last step: Qt's print dialog, answered with its PDF printer
    // and a file, then the printed file read back: every page, the
    // student's name as text (not page pictures), the button usable again,
    // little memory used. Cancelling the dialog prints nothing and frees
    // the button too.
    void printsThroughTheSystemDialog_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("printed to a PDF file") << true;
        QTest::newRow("cancelled") << false;
    }
    void printsThroughTheSystemDialog()
    {
        QFETCH(bool, accept);
        // 84 payments make the statement run past one page, which the footer check below needs.
        StatementPreviewPage page(student(84), a4());
        page.show();
        QTRY_COMPARE_WITH_TIMEOUT(page.shownArea(), StatementPreviewPage::Area::Pages, 20000);
        const int pages = page.document()->pageCount();
        QVERIFY(pages >= 2);
        const QString target = m_dir.filePath(QStringLiteral("printed-%1.pdf").arg(accept));
        // Removes a file left by an earlier run, so the cancelled row's check that nothing was
        // written actually means something.
        QFile::remove(target);
        const long before = residentKilobytes();

        // The print task is kept in a variable while the dialog is answered; the dialog shows up
        // asynchronously, hence the retrying wait.
        auto printing = page.print();
        QTRY_VERIFY(shownPrintDialog());
        QVERIFY(page.isPrinting());
        QVERIFY(!page.printButton()->isEnabled());
        if (accept)
            QVERIFY(printToPdfFile(shownPrintDialog(), target));
        else
            shownPrintDialog()->reject();
        QTRY_VERIFY_WITH_TIMEOUT(!page.isPrinting(), 20000);
        QVERIFY(page.printButton()->isEnabled());
        if (!accept) {
            QVERIFY(!QFile::exists(target));
            return;
        }
        const long grown = residentKilobytes() - before;
        // 100 * 1024 kB is 100 MB of resident growth allowed across the whole print.
        QVERIFY2(grown < 100 * 1024, qPrintable(QStringLiteral("grew by %1 kB").arg(grown)));

        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray printed = file.readAll();
        // Text, not a picture per page: about the size of the saved document.
        QVERIFY2(printed.size() < 4 * page.pdf().size(),
                 qPrintable(QStringLiteral("%1 bytes printed, %2 saved").arg(printed.size()).arg(page.pdf().size())));
        // QBuffer needs a non-const array, so the read bytes are copied first. The buffer and the
        // document are locals of the same scope, so the device stays alive while pages are read.
        QByteArray bytes = printed;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QPdfDocument document;
        document.load(&buffer);
        QCOMPARE(document.status(), QPdfDocument::Status::Ready);
        QCOMPARE(document.pageCount(), pages);
        const auto text = [&document](int index) {
            // NFKC folds the Arabic presentation forms that text extraction can return into base
            // letters, so they compare equal to the plain strings below.
            return document.getAllText(index).text().normalized(QString::NormalizationForm_KC);
        };
        QVERIFY2(text(0).contains(QStringLiteral("ليلى مريم مصطفى الحلبي")), qPrintable(text(0)));
        // The last page's footer must carry the page count twice; with 3 pages, for example, page
        // 3 must read "page 3 of 3".
        QVERIFY(text(pages - 1).contains(QStringLiteral("صفحة %1 من %1").arg(pages)));
        // Same issue date and time as the preview shown.
        const QString issued = page.document()->getAllText(0).text().normalized(QString::NormalizationForm_KC);
        const QRegularExpression dateTime(QStringLiteral("\\d{4}/\\d{2}/\\d{2}"));
        // Takes the first yyyy/mm/dd date found in the printed first page and in the preview's
        // first page; the two must agree.
        QCOMPARE(dateTime.match(text(0)).captured(), dateTime.match(issued).captured());
    }

    // Two quick presses open one dialog.
    void oneDialogAtATime()
    {
        StatementPreviewPage page(student(), a4());
        page.show();
        QTRY_COMPARE_WITH_TIMEOUT(page.shownArea(), StatementPreviewPage::Area::Pages, 20000);
        auto first = page.print();
        // The second press comes before the first dialog exists; counting QPrintDialog widgets
        // shows that it opened no second dialog.
        auto second = page.print();
        QTRY_VERIFY(shownPrintDialog());
        int dialogs = 0;
        for (QWidget* widget : QApplication::allWidgets())
            dialogs += qobject_cast<QPrintDialog*>(widget) != nullptr;
        QCOMPARE(dialogs, 1);
        shownPrintDialog()->reject();
        // Waiting for printing to end keeps the rejected dialog from lingering into the next test.
        QTRY_VERIFY(!page.isPrinting());
    }

    void missingFontShowsTheFailureInPlaceOfThePages()
    {
        // The regular font points at a file that does not exist in the temporary folder, while the
        // bold font and the image keep their resource paths; cleanup resets all three.
        PdfHelper::setAssetPaths(m_dir.filePath("missing-regular.ttf"), QStringLiteral(":/assets/fonts/Tajawal-Bold.ttf"),
                                 QStringLiteral(":/assets/images/Picsart_26-04-29_21-26-01-686.png"));
        StatementPreviewPage page(student(), a4());
        page.show();
        QTRY_COMPARE_WITH_TIMEOUT(page.shownArea(), StatementPreviewPage::Area::Error, 20000);
        QVERIFY(page.errorText().contains(QStringLiteral("خطوط كشف الحساب")));
        QVERIFY(!page.printButton()->isEnabled());
        QVERIFY(!page.shareButton()->isEnabled());
        // With no built PDF, share returns no value and the recorder sees no call.
        QVERIFY(!runTask(page.share()).has_value());
        QVERIFY(m_shared.isEmpty());
    }

    void closingWhileBuildingIsSafe()
    {
        // 300 payments make a long build, so the page is destroyed while the worker is still
        // running.
        auto page = std::make_unique<StatementPreviewPage>(student(300), a4());
        page->show();
        page.reset();
        // The build finishes on its worker and finds the page gone.
        PdfHelper::waitForBuilds();
        // A short wait lets any queued completion from the worker be delivered after the page is
        // gone.
        QTest::qWait(50);
    }

    // Pictures of the screen (VESTRA_SHOT_DIR) and of a long statement's
    // first two pages and a one-page statement.
    void renders()
    {
        const QString dir = qEnvironmentVariable("VESTRA_SHOT_DIR");
        // Skips unless the screenshot folder variable is set, so ordinary runs write no files.
        if (dir.isEmpty())
            QSKIP("VESTRA_SHOT_DIR not set");
        for (int width : {400, 800, 1280}) {
            StatementPreviewPage page(student(), a4());
            page.resize(width, 800);
            page.show();
            QTRY_COMPARE_WITH_TIMEOUT(page.shownArea(), StatementPreviewPage::Area::Pages, 20000);
            QTest::qWait(300); // the view renders its pages in the background
            saveShot(&page, QStringLiteral("16-statement-preview"), width);
        }
        // The pages as the PDF holds them, A4 at 150 dots per inch.
        const auto savePage = [&dir](StatementPreviewPage& preview, int index, const QString& name) {
            // 1240 x 1754 pixels is A4, 8.27 x 11.69 inches, at 150 dots per inch.
            const QImage image = preview.document()->render(index, QSize(1240, 1754));
            QVERIFY(!image.isNull());
            QVERIFY(image.save(QDir(dir).filePath(QStringLiteral("16-statement-page-%1.png").arg(name))));
        };
        // These pages are never shown; the build still reaches the pages area, and only the
        // document is rendered.
        StatementPreviewPage longOne(student(60), a4());
        QTRY_COMPARE_WITH_TIMEOUT(longOne.shownArea(), StatementPreviewPage::Area::Pages, 20000);
        QVERIFY(longOne.document()->pageCount() >= 2);
        savePage(longOne, 0, QStringLiteral("1"));
        savePage(longOne, 1, QStringLiteral("2"));
        StatementPreviewPage shortOne(student(2), a4());
        QTRY_COMPARE_WITH_TIMEOUT(shortOne.shownArea(), StatementPreviewPage::Area::Pages, 20000);
        QCOMPARE(shortOne.document()->pageCount(), 1);
        savePage(shortOne, 0, QStringLiteral("single"));
    }
};

QTEST_MAIN(TestStatementPreviewPage)
#include "test_statement_preview_page.moc"
