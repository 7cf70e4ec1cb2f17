/*
 * Drives ExportProgressDialog with a scripted coroutine job from pagedJob and watches its
 * finishedWith signal through QSignalSpy. Each dialog test parents the dialog to a throwaway
 * widget, opens it and calls start, which runs the job. The job reports progress through the
 * callback and polls the shared cancel flag, and the spy receives the Result<ExportOutcome>.
 * outcomeTexts checks the static text mapping without any dialog, and pictures renders the dialog
 * inside a grey window at three widths.
 */
#include "core/constants/app_theme.h"
#include "features/export/presentation/widgets/export_progress_dialog.h"
#include "support/screenshot.h"

#include <QApplication>
#include <QCoroTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <chrono>

// The export dialog over a screen: progress as pages arrive, the outcome
// reported once, cancel reaching the export, and the notification texts.

namespace {

using namespace std::chrono_literals;

// An export that reports its first page, then waits until it is cancelled
// or `finishAfter` rounds have passed.
ExportProgressDialog::Job pagedJob(int finishAfter, std::shared_ptr<bool> sawCancel)
{
    // The cancel flag arrives as a shared_ptr to an atomic, so it can be set from outside while
    // the coroutine is suspended. The captured sawCancel lets a test confirm that the job itself
    // saw the cancel, not only the dialog.
    return [=](ExportProgress progress, std::shared_ptr<std::atomic_bool> cancelled) -> QCoro::Task<Result<ExportOutcome>> {
        // This progress call runs before the first suspension, so it has already happened when
        // start returns. progressThenOutcome relies on that to read 500 of 1032 right after start.
        progress(500, 1032);
        for (int round = 0; round < finishAfter; ++round) {
            // The flag is checked only after each 5 ms sleep. With finishAfter 20 the job ends
            // after about 100 ms; with 100000 it would need about 500 s, so in practice only a
            // cancel ends it.
            co_await QCoro::sleepFor(5ms);
            if (cancelled->load()) {
                *sawCancel = true;
                co_return ExportOutcome{.cancelled = true};
            }
        }
        // The final progress and rows 1032 are reached only on the uncancelled path, and 1032 is
        // the row count progressThenOutcome compares.
        progress(1032, 1032);
        co_return ExportOutcome{.rows = 1032};
    };
}

} // namespace

class TestExportProgressDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Theme and right-to-left layout are process-wide, so setting them once covers every test
        // and the screenshots.
        AppTheme::apply(*qApp);
        QApplication::setLayoutDirection(Qt::RightToLeft);
    }

    void progressThenOutcome()
    {
        QWidget screen;
        auto sawCancel = std::make_shared<bool>(false);
        // The dialog is parented to screen, so it is deleted when screen leaves scope and needs no
        // explicit delete.
        auto* dialog = new ExportProgressDialog(QStringLiteral("قائمة الطلاب"), pagedJob(20, sawCancel), &screen);
        // The spy is connected before start, so an emission during start cannot be missed.
        QSignalSpy finished(dialog, &ExportProgressDialog::finishedWith);
        dialog->open();
        dialog->start();
        QCOMPARE(dialog->statusText(), QStringLiteral("500 من 1032"));
        QCOMPARE(dialog->progressBar()->value(), 500);
        // QTRY_COMPARE spins the event loop so the job's 20 sleeps can run to the end.
        QTRY_COMPARE(finished.size(), 1);
        // The first emission, then its first argument, converted through the metatype declared at
        // the end of the file.
        const auto outcome = finished.first().first().value<Result<ExportOutcome>>();
        QVERIFY(outcome);
        QCOMPARE(outcome->rows, 1032);
        QVERIFY(!*sawCancel);
    }

    // The cancel button and Escape both stop the export, which reports it.
    void cancelReachesTheExport_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("cancel button") << false;
        QTest::newRow("escape") << true;
    }
    void cancelReachesTheExport()
    {
        QFETCH(bool, escape);
        QWidget screen;
        auto sawCancel = std::make_shared<bool>(false);
        // The 100000 rounds outlast QTRY's timeout, so finishedWith can only arrive through the
        // cancel.
        auto* dialog = new ExportProgressDialog(QStringLiteral("قائمة الطلاب"), pagedJob(100000, sawCancel), &screen);
        QSignalSpy finished(dialog, &ExportProgressDialog::finishedWith);
        dialog->open();
        dialog->start();
        if (escape)
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            dialog->cancelButton()->click();
        // This is checked right after the click or key, before the event loop runs, so the button
        // must be disabled at once rather than when the job ends.
        QVERIFY(!dialog->cancelButton()->isEnabled());
        QTRY_COMPARE(finished.size(), 1);
        // True only if the flag reached the running coroutine and it took the cancelled branch.
        QVERIFY(*sawCancel);
        QVERIFY(finished.first().first().value<Result<ExportOutcome>>()->cancelled);
    }

    void outcomeTexts_data()
    {
        QTest::addColumn<bool>("failed");
        QTest::addColumn<bool>("fromCache");
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<QString>("text");
        QTest::newRow("written") << false << false << false << QStringLiteral("تم تصدير 12 سجل");
        QTest::newRow("offline")
            << false << true << false << QStringLiteral("لا اتصال بالخادم: تم تصدير 12 سجل من البيانات المحفوظة على الجهاز");
        QTest::newRow("cancelled") << false << false << true << QStringLiteral("أُلغي التصدير ولم يُحفظ أي ملف");
        QTest::newRow("failed") << true << false << false << QStringLiteral("خطأ في الاتصال بالخادم");
    }
    void outcomeTexts()
    {
        QFETCH(bool, failed);
        QFETCH(bool, fromCache);
        QFETCH(bool, cancelled);
        QFETCH(QString, text);
        // Builds either a failed Result whose message is the expected text, or a success with 12
        // rows and the row's flags.
        const Result<ExportOutcome> outcome =
            failed ? Result<ExportOutcome>(fail(ServerFailure(QStringLiteral("خطأ في الاتصال بالخادم"))))
                   : Result<ExportOutcome>(ExportOutcome{.rows = 12, .fromCache = fromCache, .cancelled = cancelled});
        QCOMPARE(ExportProgressDialog::outcomeText(outcome), text);
    }

    // Picture 20: the dialog half way through, over a window of each width.
    void pictures()
    {
        // Pictures are taken only when an output directory is given.
        if (qEnvironmentVariableIsEmpty("VESTRA_SHOT_DIR"))
            QSKIP("VESTRA_SHOT_DIR not set");
        for (int width : {400, 800, 1280}) {
            QWidget window;
            window.setAutoFillBackground(true);
            QPalette shade = window.palette();
            shade.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
            window.setPalette(shade);
            auto sawCancel = std::make_shared<bool>(false);
            // Created without a parent and then reparented with Qt::Widget, so it is drawn as a
            // child inside window rather than as a top-level dialog, and saveShot captures it
            // against the grey backdrop.
            auto* dialog = new ExportProgressDialog(QStringLiteral("قائمة الطلاب"), pagedJob(100000, sawCancel));
            dialog->setParent(&window, Qt::Widget);
            dialog->setAutoFillBackground(true);
            dialog->start();
            // At most 420 px wide, with a 16 px margin on each side: width 400 gives 368, while
            // 800 and 1280 both give 420.
            const int dialogWidth = std::min(width - 32, 420);
            dialog->setFixedWidth(dialogWidth);
            dialog->adjustSize();
            window.resize(width, 760);
            // Centred in the 760-high window; for width 800, x = (800 - 420) / 2 = 190.
            dialog->move((width - dialogWidth) / 2, (760 - dialog->height()) / 2);
            dialog->show();
            saveShot(&window, QStringLiteral("20-export-progress"), width, 760);
            // Cancels this round's job, and QTRY_VERIFY waits until the coroutine has seen the
            // cancel before window and dialog leave scope.
            dialog->cancelButton()->click();
            QTRY_VERIFY(*sawCancel);
        }
    }
};

// Lets QVariant::value<Result<ExportOutcome>> extract the spy's arguments.
Q_DECLARE_METATYPE(Result<ExportOutcome>)

QTEST_MAIN(TestExportProgressDialog)
#include "test_export_progress_dialog.moc"
