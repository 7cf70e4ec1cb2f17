#pragma once

#include <QDialog>

class QPushButton;
class CircularImage;

// "عن التطبيق": the program's emblem, name, version and a line about it,
// with "إغلاق". It floats above the window as a popup, so a click
// outside it, Escape and "إغلاق" all close it.
class AboutDialog : public QDialog {
    Q_OBJECT
public:
    static inline const QString imagePath = QStringLiteral(":/assets/images/Picsart_26-04-29_21-26-01-686.png");

    // `phone`: the smaller emblem of narrow windows.
    explicit AboutDialog(bool phone, QWidget* parent = nullptr);

    QPushButton* closeButton() const { return m_close; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPushButton* m_close = nullptr;
};
