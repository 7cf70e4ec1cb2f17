#pragma once

#include <QColor>
#include <QStackedWidget>

class QLabel;

// The list area of a list screen: one of nothing (before the first request),
// the centred loading ring, the error text (centred, red) or the list view.
//
//   m_area = new ListAreaStack(m_listView, QStringLiteral("installmentsError"));
//   m_area->showError(message);   m_area->showArea(ListAreaStack::Area::List);
class ListAreaStack : public QStackedWidget {
    Q_OBJECT
public:
    enum class Area { Blank, Loading, Error, List };

    // `list` is the list view (taken over); `errorObjectName` names the error
    // label; the ring is drawn in `ringColor`.
    ListAreaStack(QWidget* list, const QString& errorObjectName, const QColor& ringColor, QWidget* parent = nullptr);

    void showArea(Area area);
    // The error text, shown.
    void showError(const QString& message);
    Area shownArea() const;
    QString errorText() const;

private:
    QWidget* m_blank;
    QWidget* m_loading;
    QLabel* m_error;
    QWidget* m_list;
};
