#pragma once

#include "shared/widgets/form_choice.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;

// A labelled drop-down over a list of choices, as the student form uses it.
// It shows the stored value when a choice has that key, otherwise the first
// choice, and nothing without choices; what it shows does not change the
// stored value, only the user's pick does (`picked`). validate() checks what
// is shown: an empty drop-down under a label with "*" reports "مطلوب".
class FormDropdown : public QWidget {
    Q_OBJECT
public:
    explicit FormDropdown(const QString& label, QWidget* parent = nullptr);

    // Replaces the choices and the stored value (nothing: none).
    void setItems(const QList<FormChoice>& items, const std::optional<QString>& value);
    QList<FormChoice> items() const { return m_items; }

    // The key shown (nothing when there are no choices).
    std::optional<QString> displayedKey() const;
    QComboBox* comboBox() const { return m_combo; }

    // Shows or clears "مطلوب" under the drop-down; true when valid.
    bool validate();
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
