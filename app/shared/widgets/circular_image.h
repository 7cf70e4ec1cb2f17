#pragma once

#include <QColor>
#include <QPixmap>
#include <QWidget>

// An image cropped into a circle (the school's emblem on the sign-in and
// settings screens, the about box); a school icon in `fallbackColor` when
// the image cannot be loaded.
class CircularImage : public QWidget {
    Q_OBJECT
public:
    CircularImage(const QString& path, int diameter, const QColor& fallbackColor, QWidget* parent = nullptr);

    void setDiameter(int diameter);
    bool hasImage() const { return !m_image.isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_image;
    QColor m_fallbackColor;
};
