// The yardstick of the start-up benchmark: a bare Qt Widgets window that
// loads the program's fonts and shows one label, nothing else. With
// VESTRA_FIRST_PAINT_PROBE set it prints "first-paint" once the window has
// been painted and quits, as the program does at its splash.

#include <QApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

namespace {

class FirstPaintProbe : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_seen && event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget*>(watched)->isWindow()) {
            m_seen = true;
            QMetaObject::invokeMethod(qApp, [] {
                std::fputs("first-paint\n", stdout);
                std::fflush(stdout);
                QCoreApplication::exit(0);
            }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    bool m_seen = false;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsSet("VESTRA_FIRST_PAINT_PROBE"))
        app.installEventFilter(new FirstPaintProbe(&app));

    // The same six files the program loads (AppTheme).
    for (const char* name : {"Cairo-Regular", "Cairo-SemiBold", "Cairo-Bold", "Cairo-ExtraBold", "Tajawal-Regular",
                             "Tajawal-Bold"})
        QFontDatabase::addApplicationFont(QStringLiteral(VESTRA_FONTS_DIR "/%1.ttf").arg(QLatin1String(name)));
    QApplication::setFont(QFont(QStringLiteral("Cairo")));
    app.setLayoutDirection(Qt::RightToLeft);

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("نظام إدارة الطلاب v2.0"), &window), 0, Qt::AlignCenter);
    window.resize(1280, 800);
    window.show();
    return app.exec();
}
