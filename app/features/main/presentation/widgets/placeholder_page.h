#pragma once

#include <QWidget>

// A page that holds a screen's place until the screen itself exists: the
// screen's header with its title and a short note. With `closable` it has a
// back button (and Escape) that removes it from its navigator.
class PlaceholderPage : public QWidget {
    Q_OBJECT
public:
    explicit PlaceholderPage(const QString& title, bool closable = false, QWidget* parent = nullptr);

    QString title() const { return m_title; }

    // Removes the page from the navigator that shows it.
    void closePage();

private:
    QString m_title;
};
