#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QString>
#include <QWidget>

// Renders `widget` at `width` × `height` into $VESTRA_SHOT_DIR/<name>-<width>.png
// when that variable is set (for looking at screens); does nothing otherwise.
inline void saveShot(QWidget* widget, const QString& name, int width, int height = 800)
{
    const QString dir = qEnvironmentVariable("VESTRA_SHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    widget->resize(width, height);
    // Layouts changed by the new width settle before the picture is taken
    // (a relayout can ask for another one: a few rounds).
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
    widget->grab().save(QDir(dir).filePath(QStringLiteral("%1-%2.png").arg(name).arg(width)));
}
