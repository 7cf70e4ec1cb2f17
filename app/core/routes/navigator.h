#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QStackedWidget>
#include <QVariant>

// A stack of pages shown one at a time (the top one). Pages are owned by the
// navigator: a page that leaves the stack is deleted later, so a page that
// awaits something checks a QPointer to itself before touching anything.
class Navigator : public QStackedWidget {
    Q_OBJECT
public:
    explicit Navigator(QWidget* parent = nullptr);

    // Shows `page` above the current one.
    void push(QWidget* page);
    // Shows `page` and resumes the caller when that page leaves the stack,
    // with the result it was popped with (an invalid QVariant when it was
    // removed by replace/setRoot or closed without a result).
    QCoro::Task<QVariant> pushForResult(QWidget* page);
    // Removes the top page (never the last one).
    void pop(const QVariant& result = {});
    // Removes `page` wherever it is in the stack (e.g. a page closing itself).
    void remove(QWidget* page, const QVariant& result = {});
    // Replaces the top page with `page`.
    void replace(QWidget* page);
    // Replaces the whole stack with `page`.
    void setRoot(QWidget* page);

    QWidget* top() const;
    int depth() const { return m_pages.size(); }
    bool canPop() const { return m_pages.size() > 1; }
    bool hasMountedScreen() const { return !m_pages.isEmpty(); }

Q_SIGNALS:
    // The page on top changed (after a push, pop, replace or setRoot).
    void topChanged(QWidget* top);
    // `page` left the stack with `result`.
    void pageRemoved(QWidget* page, const QVariant& result);

private:
    void detach(QWidget* page, const QVariant& result);
    QList<QPointer<QWidget>> m_pages;
};
