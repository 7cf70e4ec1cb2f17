#pragma once

#include "shared/widgets/form_choice.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;

// A labelled drop-down over a list of choices (the student form, the lists
// administration). It shows the stored value when a choice has that key;
// otherwise, as `unmatched` says, the first choice or no choice at all
// (current index -1, the placeholder text if one is set); nothing without
// choices. What it shows does not change the stored value, only the user's
// pick does (`picked`). validate() checks what is shown: an empty drop-down
// under a label with "*" reports "مطلوب".
class FormDropdown : public QWidget {
    Q_OBJECT
public:
    // What shows when the stored value is none of the choices (or nothing).
    enum class Unmatched { FirstChoice, NoChoice };

    explicit FormDropdown(const QString& label, QWidget* parent = nullptr);

    // Replaces the choices and the stored value (nothing: none).
    void setItems(const QList<FormChoice>& items, const std::optional<QString>& value,
                  Unmatched unmatched = Unmatched::FirstChoice);
    QList<FormChoice> items() const { return m_items; }

    // The text shown while no choice is made ("" by default).
    void setPlaceholderText(const QString& text);

    // The key shown (nothing when no choice shows).
    std::optional<QString> displayedKey() const;
    QComboBox* comboBox() const { return m_combo; }

    // Shows or clears "مطلوب" under the drop-down; true when valid.
    bool validate();
    // Shows `error` under the drop-down ("" clears it).
    void setErrorText(const QString& error);
    QString errorText() const;

Q_SIGNALS:
    // The user chose the choice with this key.
    void picked(const QString& key);

private:
    QString m_label;
    QLabel* m_error = nullptr;
    QComboBox* m_combo = nullptr;
    QList<FormChoice> m_items;
};
