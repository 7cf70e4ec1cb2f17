#pragma once

#include "core/network/json.h"

#include <QList>
#include <QWidget>

class QComboBox;
class QLabel;

// A labelled drop-down over a system list (items {"id", "name"}), as the
// student form uses it. It shows the stored value when an item has that id
// (ids compared as JSON values: 2 and "2" differ), otherwise the first item,
// and nothing without items; what it shows does not change the stored value,
// only the user's pick does (`picked`). validate() checks what is shown: an
// empty drop-down under a label with "*" reports "مطلوب".
class FormDropdown : public QWidget {
    Q_OBJECT
public:
    explicit FormDropdown(const QString& label, QWidget* parent = nullptr);

    // Replaces the items and the stored value (null: none).
    void setItems(const QList<Json>& items, const Json& value);
    QList<Json> items() const { return m_items; }

    // The id shown (null when there are no items).
    Json displayedId() const;
    QComboBox* comboBox() const { return m_combo; }

    // An item's "id" (null when it has none).
    static Json idOf(const Json& item);

    // Shows or clears "مطلوب" under the drop-down; true when valid.
    bool validate();
    QString errorText() const;

Q_SIGNALS:
    // The user chose the item with this id.
    void picked(const Json& id);

private:
    QString m_label;
    QLabel* m_error = nullptr;
    QComboBox* m_combo = nullptr;
    QList<Json> m_items;
};
