/*
 * Checks the hint styling of both shared text inputs, reaching each one's QLineEdit through
 * lineEdit(). The placeholder stays AppColors::textMuted, and the font is 13 px while empty and 14
 * px once text is in. The field's height does not change with typing. Each row types its string
 * key by key, where '\b' stands for Backspace, and may put the text field into an error state
 * first.
 */
#include "core/constants/app_colors.h"
#include "core/constants/app_theme.h"
#include "shared/widgets/app_search_bar.h"
#include "shared/widgets/custom_text_field.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <memory>

// The hints of the shared text inputs under the application's own style
// sheet: muted colour at 13 px while empty; typed text back at 14 px; the
// colour survives the field being polished again for an error.
class TestHintStyle : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // The style sheet and font come from the application theme, and right to left matches the
        // product, so the checks see what the product shows.
        AppTheme::apply(*qApp);
        qApp->setLayoutDirection(Qt::RightToLeft);
    }

    void hintIsMutedAndSmaller_data()
    {
        QTest::addColumn<QString>("control"); // "search" or "field"
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("error");
        QTest::addColumn<int>("pixelSize");
        QTest::newRow("search bar, empty") << "search" << "" << false << 13;
        QTest::newRow("search bar, typed") << "search" << "سامر" << false << 14;
        QTest::newRow("text field, empty") << "field" << "" << false << 13;
        QTest::newRow("text field, typed") << "field" << "admin" << false << 14;
        QTest::newRow("text field showing an error, empty") << "field" << "" << true << 13;
        // Typing "a" and then Backspace leaves the field empty again, so it must drop back to the
        // 13 px hint size.
        QTest::newRow("text field typed, then cleared") << "field" << "a\b" << false << 13;
    }
    void hintIsMutedAndSmaller()
    {
        QFETCH(QString, control);
        QFETCH(QString, typed);
        QFETCH(bool, error);
        QFETCH(int, pixelSize);
        // The unique_ptr owns whichever control the row creates, while edit is only borrowed from
        // it.
        std::unique_ptr<QWidget> widget;
        QLineEdit* edit = nullptr;
        if (control == "search") {
            auto* bar = new AppSearchBar([](const QString&) {});
            edit = bar->lineEdit();
            widget.reset(bar);
        } else {
            auto* field = new CustomTextField(QStringLiteral("اسم المستخدم"), QStringLiteral("أدخل اسم المستخدم"));
            edit = field->lineEdit();
            widget.reset(field);
            if (error)
                field->setErrorText(QStringLiteral("يرجى إدخال اسم المستخدم"));
        }
        widget->resize(400, 100);
        widget->show();
        // The height is taken right after showing and before any key, as the reference for the
        // final check.
        const int emptyHeight = edit->height();
        for (const QChar ch : typed) {
            if (ch == u'\b')
                QTest::keyClick(edit, Qt::Key_Backspace);
            else
                QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        }
        QCOMPARE(edit->palette().color(QPalette::PlaceholderText), AppColors::textMuted);
        QCOMPARE(edit->font().pixelSize(), pixelSize);
        // Flushes pending layout requests, so any resize caused by the font change is applied
        // before the height is compared.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCOMPARE(edit->height(), emptyHeight); // typing does not resize the field
    }
};

QTEST_MAIN(TestHintStyle)
#include "test_hint_style.moc"
