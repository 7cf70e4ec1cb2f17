#pragma once

#include "shared/widgets/app_icons.h"

#include <QAbstractButton>
#include <QColor>

class QLabel;

// One quick link of the dashboard: an icon in a tinted rounded square, a
// title and a muted subtitle on a surface-coloured rounded card. The wide
// form lays them out across with a forward chevron at the end; the compact
// form stacks them. Clicking, Enter or Space emits clicked().
class QuickLinkCard : public QAbstractButton {
    Q_OBJECT
public:
    struct Look {
        QString title;
        AppIcon icon;
        QColor tile;
        QColor iconColor;
    };

    QuickLinkCard(const Look& look, bool wide, QWidget* parent = nullptr);

    QString title() const { return m_look.title; }
    QString subtitle() const;
    void setSubtitle(const QString& subtitle);
    bool isWide() const { return m_wide; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    Look m_look;
    bool m_wide;
    QLabel* m_subtitle = nullptr;
};
