#include "core/platform/platform_services.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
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
    void dialogsAreAwaited_data()
    {
        QTest::addColumn<QString>("dialog"); // "pick" or "share"
        QTest::addColumn<QString>("answer"); // "choose", "cancel" or "window closed"
        for (const char* dialog : {"pick", "share"}) {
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
        const QString chosen = dir.filePath(dialog == "pick" ? "receipt.png" : "saved.png");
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
            QVERIFY(QFile::exists(chosen));
        }
        window.reset(); // a dialog still open goes with it
    }
};

QTEST_MAIN(TestPlatformServices)
#include "test_platform_services.moc"
