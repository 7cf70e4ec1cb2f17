/*
 * Tests showAppNotification and the two widgets it can create. At widths up to 1023 it adds a
 * snack bar pinned to the bottom of the window; from 1024 it adds a toast. The toast rests at a
 * fixed top-left spot, is at most maxWidth wide, and wraps longer text. It leaves on its own after
 * its display time, or at once through its close mark. A second snack bar replaces the first. Each
 * toast gets a shortened Timing of display and animation, so the QTRY waits end quickly.
 */
#include "core/constants/app_theme.h"
#include "shared/widgets/app_header_button.h"
#include "shared/widgets/app_notification.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_toast.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

class TestAppNotification : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { AppTheme::apply(*qApp); } // the product's font sets the widths
    void toastOnDesktopSnackBarBelow_data();
    void toastOnDesktopSnackBarBelow();
    void toastSitsTopLeft_data();
    void toastSitsTopLeft();
    void toastLeavesAfterItsTime();
    void closeMarkDismissesAtOnceAndOnce();
    void newSnackBarReplacesTheShownOne();
};

void TestAppNotification::toastOnDesktopSnackBarBelow_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("toast");
    QTest::newRow("phone") << 400 << false;
    QTest::newRow("tablet 1023") << 1023 << false;
    // 1023 and 1024 sit on either side of the toast/snack-bar switch, so an off-by-one in the
    // width test fails one of these two rows.
    QTest::newRow("desktop 1024") << 1024 << true;
}

void TestAppNotification::toastOnDesktopSnackBarBelow()
{
    QFETCH(int, width);
    QFETCH(bool, toast);
    QWidget window;
    window.resize(width, 700);
    auto* page = new QWidget(&window);
    // The notification is asked for on a child page but looked for in the whole window, because
    // findChildren searches recursively. The check therefore holds wherever under the window the
    // notification is parented.
    showAppNotification(page, QStringLiteral("تم الحفظ"), AppNotificationType::success);

    const auto toasts = window.findChildren<AppToast*>();
    const auto bars = window.findChildren<AppSnackBar*>();
    QCOMPARE(toasts.size(), toast ? 1 : 0);
    QCOMPARE(bars.size(), toast ? 0 : 1);
    if (toast) {
        QCOMPARE(toasts[0]->message(), QStringLiteral("تم الحفظ"));
        QCOMPARE(toasts[0]->type(), AppNotificationType::success);
    } else {
        QCOMPARE(bars[0]->message(), QStringLiteral("تم الحفظ"));
        // QRect::bottom() is top + height - 1, so a window 700 tall puts the bar's last row at
        // 699, flush with the window's lower edge.
        QCOMPARE(bars[0]->geometry().bottom(), window.height() - 1);
    }
}

void TestAppNotification::toastSitsTopLeft_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("widest"); // at the 380 limit, wrapped
    QTest::newRow("short: narrower") << "رسالة" << false;
    QTest::newRow("a sentence: as wide as it") << "اسم المستخدم أو كلمة المرور غير صحيحة" << false;
    QTest::newRow("long: 380 and wrapped")
        << "تعذر حفظ الدفعة لأن رقم الإيصال الورقي مستخدم من قبل في دفعة أخرى لطالب آخر" << true;
}

void TestAppNotification::toastSitsTopLeft()
{
    QFETCH(QString, message);
    QFETCH(bool, widest);
    QWidget window;
    window.setLayoutDirection(Qt::RightToLeft);
    window.resize(1280, 800);
    window.show();
    // A 3 s display keeps the toast on screen through the checks below, and a 10 ms entrance lets
    // the slide-in finish well inside the QTRY timeout.
    auto* toast = new AppToast(&window, message, AppNotificationType::info, {3s, 10ms});
    // Slides in from the right of its place, then rests 60 / 40 from the
    // top-left corner, whatever the layout direction.
    QTRY_COMPARE(toast->cardGeometry().topLeft(), QPoint(AppToast::left, AppToast::top));
    auto* text = toast->findChild<QLabel*>(QStringLiteral("toastMessage"));
    QVERIFY(text);
    // One line's height is the yardstick for wrapping: a wrapped label is taller than one line,
    // and an unwrapped one is shorter than two.
    const int oneLine = text->fontMetrics().height();
    if (widest) {
        QCOMPARE(toast->cardGeometry().width(), AppToast::maxWidth);
        QVERIFY(text->height() > oneLine);
    } else {
        QVERIFY(toast->cardGeometry().width() < AppToast::maxWidth);
        QVERIFY(text->height() < 2 * oneLine); // the whole message on one line
        // The message has its width and no more: the toast hugs it.
        const int advance = text->fontMetrics().horizontalAdvance(message);
        QVERIFY(text->width() >= advance);
        // The label may carry up to 8 px beyond the text's advance for rounding and frame, but no
        // more; otherwise the toast would not be hugging its message.
        QVERIFY(text->width() <= advance + 8);
    }
}

void TestAppNotification::toastLeavesAfterItsTime()
{
    // Shown for 3 s with a 300 ms entrance; shortened here.
    QCOMPARE(AppToast::Timing{}.display, 3s);
    QCOMPARE(AppToast::Timing{}.animation, 300ms);
    QWidget window;
    window.resize(1280, 800);
    // QPointer turns null once the toast is deleted. The 50 ms display lets the self-removal be
    // seen within the QTRY wait without calling dismiss.
    QPointer<AppToast> toast = new AppToast(&window, QStringLiteral("x"), AppNotificationType::info, {50ms, 10ms});
    QSignalSpy dismissed(toast.data(), &AppToast::dismissed);
    QVERIFY(!toast->isDismissed());
    QTRY_VERIFY(toast.isNull());
    QCOMPARE(dismissed.size(), 1);
}

void TestAppNotification::closeMarkDismissesAtOnceAndOnce()
{
    QWidget window;
    window.resize(1280, 800);
    window.show();
    // A one-hour display means only the click below can end this toast during the test.
    QPointer<AppToast> toast = new AppToast(&window, QStringLiteral("x"), AppNotificationType::error, {1h, 10ms});
    QSignalSpy dismissed(toast.data(), &AppToast::dismissed);
    QTest::mouseClick(toast->closeButton(), Qt::LeftButton);
    // The signal comes synchronously on the click, before the exit animation has run and before
    // the toast is deleted.
    QCOMPARE(dismissed.size(), 1);
    QVERIFY(toast->isDismissed());
    // A second dismiss on an already dismissed toast must not emit again.
    toast->dismiss();
    QCOMPARE(dismissed.size(), 1);
    QTRY_VERIFY(toast.isNull());
    QCOMPARE(dismissed.size(), 1);
}

void TestAppNotification::newSnackBarReplacesTheShownOne()
{
    QWidget window;
    window.resize(400, 800);
    showAppNotification(&window, QStringLiteral("أولى"), AppNotificationType::info);
    showAppNotification(&window, QStringLiteral("ثانية"), AppNotificationType::error);
    // Runs pending deleteLater calls, so a bar removed that way is gone before the children are
    // counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const auto bars = window.findChildren<AppSnackBar*>();
    QCOMPARE(bars.size(), 1);
    QCOMPARE(bars[0]->message(), QStringLiteral("ثانية"));
}

QTEST_MAIN(TestAppNotification)
#include "test_app_notification.moc"
