#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QPushButton;

// A labelled pair (or row) of choice tiles: one value is selected at a time,
// its tile drawn with a border and bold text in the primary colour. A tap
// (or Space on a focused tile) selects a tile and reports its value.
class ChoiceTiles : public QWidget {
    Q_OBJECT
public:
    struct Choice {
        QString value;
        QString text;
    };

    ChoiceTiles(const QString& label, const QList<Choice>& choices, const QString& selected,
                QWidget* parent = nullptr);

    QString selected() const { return m_selected; }
    void setSelected(const QString& value);
    QPushButton* tile(const QString& value) const;

Q_SIGNALS:
    void selectedChanged(const QString& value);

private:
    QList<Choice> m_choices;
    QList<QPushButton*> m_tiles;
    QString m_selected;
};
