#pragma once

#include <QColor>
#include <QVariantAnimation>
#include <QWidget>

// An indeterminate spinning arc (the "loading" ring), in any colour and size.
//
//   auto* ring = new CircularProgressIndicator(Qt::white, 36);
class CircularProgressIndicator : public QWidget {
    Q_OBJECT
public:
    explicit CircularProgressIndicator(QColor color, int diameter = 36, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {m_diameter, m_diameter}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QColor m_color;
    int m_diameter;
    qreal m_angle = 0;
    QVariantAnimation m_spin;
};
