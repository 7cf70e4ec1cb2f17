#pragma once

#include <QWidget>

class QVBoxLayout;

// A titled card of the student form: an emoji badge and a title above the
// card's fields (added to `body()`).
class FormSection : public QWidget {
    Q_OBJECT
public:
    FormSection(const QString& emoji, const QString& title, QWidget* parent = nullptr);

    QString title() const { return m_title; }
    QVBoxLayout* body() const { return m_body; }

private:
    QString m_title;
    QVBoxLayout* m_body = nullptr;
};
