#pragma once

#include <QAbstractButton>
#include <QVariantAnimation>

// One pill of AppFilterChips: painted in the selected or the plain look,
// blending between them when the selection changes.
class FilterChip : public QAbstractButton {
    Q_OBJECT
public:
    explicit FilterChip(const QString& text, QWidget* parent = nullptr);

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected, bool animate = true);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_selected = false;
    qreal m_progress = 0; // 0 plain .. 1 selected
    QVariantAnimation m_animation;
};
