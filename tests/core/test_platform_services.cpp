#include "core/platform/dialog_wait.h"
#include "core/platform/platform_services.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <memory>
#include <optional>

// The file dialogs open without a nested event loop and are awaited: the
// chosen file, a cancel, or a dialog that goes away with its window each
// complete the wait.
class TestPlatformServices : public QObject {
    Q_OBJECT

    static QFileDialog* shownDialog()
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible())
                return dialog;
        return nullptr;
    }

private Q_SLOTS:
    // Any dialog awaited through awaitDialog, deleted when closed: the wait
    // completes with the answer, or "rejected" when the dialog goes with its
    // window. (Awaiting the dialog's own signal never completed: the dialog
    // was gone before the wait could resume.)
    void awaitedDialogsAnswer_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("result");
        QTest::newRow("accepted") << "accept" << int(QDialog::Accepted);
        QTest::newRow("rejected") << "reject" << int(QDialog::Rejected);
        QTest::newRow("closed by its window") << "window closed" << int(QDialog::Rejected);
    }
    void awaitedDialogsAnswer()
    {
        QFETCH(QString, answer);
        QFETCH(int, result);
        auto window = std::make_unique<QWidget>();
        window->show();
        auto* dialog = new QDialog(window.get());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<QDialog> guard(dialog);
        struct Outcome {
            int result = -1;
            bool done = false;
        };
        const auto outcome = std::make_shared<Outcome>();
        auto wait = [](std::shared_ptr<Outcome> into, QDialog* dialog) -> QCoro::Task<> {
            into->result = co_await awaitDialog(dialog);
            into->done = true;
        };
        auto running = wait(outcome, dialog);
        QVERIFY(dialog->isVisible());
        QVERIFY(!outcome->done);
        if (answer == "accept")
            dialog->accept();
        else if (answer == "reject")
            dialog->reject();
        else
            window.reset();
        QTRY_VERIFY(outcome->done);
        QCOMPARE(outcome->result, result);
        QTRY_VERIFY(!guard); // deleted on close as asked
    }

    void dialogsAreAwaited_data()
    {
        QTest::addColumn<QString>("dialog"); // "pick", "share" or "csv" (where an export goes)
        QTest::addColumn<QString>("answer"); // "choose", "cancel" or "window closed"
        for (const char* dialog : {"pick", "share", "csv"}) {
            for (const char* answer : {"choose", "cancel", "window closed"})
                QTest::addRow("%s, %s", dialog, answer) << dialog << answer;
        }
    }
    void dialogsAreAwaited()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, answer);
        QTemporaryDir dir;
        const QString source = dir.filePath("receipt.png");
        {
            QFile file(source);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("png");
        }
        const QString chosen = dir.filePath(dialog == "pick" ? "receipt.png" : dialog == "csv" ? "list.csv" : "saved.png");
        auto window = std::make_unique<QWidget>();
        window->show();

        // Shared with the waiting coroutine, which may outlive a failed check.
        struct Outcome {
            std::optional<QString> result;
            bool done = false;
        };
        const auto outcome = std::make_shared<Outcome>();
        auto wait = [](std::shared_ptr<Outcome> into, QString dialog, QWidget* parent,
                       QString source) -> QCoro::Task<> {
            auto& services = PlatformServices::instance();
            // One co_await per statement (g++ 12 mishandles two in a ?: expression).
            if (dialog == "pick")
                into->result = co_await services.pickImage(parent, "صورة");
            else if (dialog == "csv")
                into->result = co_await services.pickCsvTarget(parent, "تصدير", "الطلاب.csv");
            else
                into->result = co_await services.shareFile(parent, source, "حفظ");
            into->done = true;
        };
        auto running = wait(outcome, dialog, window.get(), source);
        QTRY_VERIFY(shownDialog());
        QVERIFY(!outcome->done);
        if (answer == "choose") {
            QFileDialog* shown = shownDialog();
            shown->setDirectory(dir.path());
            shown->selectFile(QFileInfo(chosen).fileName());
            QMetaObject::invokeMethod(shown, "accept");

        } else if (answer == "cancel") {
            shownDialog()->reject();
        } else {
            window.reset();
        }
        QTRY_VERIFY(outcome->done);
        QCOMPARE(outcome->result.has_value(), answer == "choose");
        if (outcome->result) {
            QCOMPARE(*outcome->result, chosen);
            QCOMPARE(QFile::exists(chosen), dialog != "csv"); // a place to write, not yet a file
        }
        window.reset(); // a dialog still open goes with it
    }
};

QTEST_MAIN(TestPlatformServices)
#include "test_platform_services.moc"
