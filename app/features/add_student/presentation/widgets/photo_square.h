#pragma once

#include <QAbstractButton>
#include <QImage>
#include <QPixmap>

// The photo square of the student form: the chosen photo filling it, or a
// camera-plus icon with the caption "إضافة صورة". Clicking it (or Space /
// Enter while focused) asks for a photo; dropping an image file (JPEG or
// PNG) on it offers that file.
class PhotoSquare : public QAbstractButton {
    Q_OBJECT
public:
    explicit PhotoSquare(QWidget* parent = nullptr);

    // Shows the photo at `path` (an empty path, or an unreadable file,
    // shows the empty square).
    void setPhoto(const QString& path);
    // Shows a photo that is not a file here (the student's photo on the
    // server): photoPath() stays "".
    void setStoredPhoto(const QImage& image);
    QString photoPath() const { return m_path; }
    bool hasPhoto() const { return !m_photo.isNull(); }

    // The square's side: 100 on narrow windows, 120 on wide ones.
    void setSide(int side);
    QSize sizeHint() const override;

    // A local image file among dropped addresses, or "".
    static QString droppedImage(const QList<QUrl>& urls);

Q_SIGNALS:
    void imageDropped(const QString& path);

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QString m_path;
    QPixmap m_photo;
    int m_side = 100;
};
