#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

// A plain panel filled with `background`, its corners rounded by `radius`
// pixels. The style is bound to `objectName`, so it reaches the panel alone
// and not the labels and buttons inside it.
inline QWidget* roundedPanel(const QString& objectName, const QColor& background, int radius, QWidget* parent)
{
    auto* panel = new QWidget(parent);
    panel->setObjectName(objectName);
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: %3px; }")
                             .arg(objectName, background.name())
                             .arg(radius));
    return panel;
}
