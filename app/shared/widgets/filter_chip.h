#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QVariantAnimation>

// One pill of AppFilterChips: painted in the selected look (semi-bold
// text) or the plain one (regular text), blending the colours when the
// selection changes. Its width fits the semi-bold text either way, so a
// change of selection moves nothing.
class FilterChip : public QAbstractButton {
    Q_OBJECT
public:
    explicit FilterChip(const QString& text, QWidget* parent = nullptr);

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected, bool animate = true);

    // The selected fill and border (the primary colour unless set).
    void setAccentColor(const QColor& color);
    QColor accentColor() const { return m_accent; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_selected = false;
    qreal m_progress = 0; // 0 plain .. 1 selected
    QColor m_accent;
    QVariantAnimation m_animation;
};
