#pragma once

#include "features/students/domain/entities/student.h"

#include <QByteArray>
#include <QBuffer>
#include <QCoroTask>
#include <QDateTime>
#include <QPageLayout>
#include <QWidget>

#include <optional>

class AppHeader;
class AppHeaderButton;
class QLabel;
class QPdfDocument;
class QPdfView;
class QStackedWidget;

// A student's account statement on screen: the title bar "كشف حساب — "
// with the first name and a back control, a progress ring while the
// document is built, then its pages (Qt PDF), with print (the system print
// dialog, then the same layout painted straight onto the printer on a
// worker thread, with a progress window and cancel when it takes over a
// second) and share (the platform's file sharing) actions. A build failure
// shows its message in place of the pages. On desktop widths the pages take
// the middle 60 % of the width.
//
// Keyboard: Ctrl+P print, Ctrl+S share, Escape back.
class StatementPreviewPage : public QWidget {
    Q_OBJECT
public:
    enum class Area { Loading, Error, Pages };

    // `format` defaults to the page format of the computer's region.
    explicit StatementPreviewPage(Student student, std::optional<QPageLayout> format = std::nullopt,
                                  QWidget* parent = nullptr);
    ~StatementPreviewPage() override;

    const Student& student() const { return m_student; }
    QString title() const;
    // "كشف_حساب_<first name>.pdf"
    QString fileName() const;
    Area shownArea() const;
    QString errorText() const;
    QByteArray pdf() const { return m_pdf; }
    QPdfDocument* document() const { return m_document; }
    QPdfView* pdfView() const { return m_view; }
    QWidget* previewArea() const { return m_previewArea; }
    AppHeaderButton* printButton() const { return m_print; }
    AppHeaderButton* shareButton() const { return m_share; }

    // Hands a copy of the document to the platform's sharing (a temporary
    // file named fileName()). Completes with where it went, if anywhere.
    QCoro::Task<std::optional<QString>> share();
    // Opens the system print dialog and prints the statement as previewed
    // (same issue date) on the paper chosen there. One run at a time; a
    // failure says "تعذّرت الطباعة".
    QCoro::Task<> print();
    bool isPrinting() const { return m_printing; }

Q_SIGNALS:
    // The document was built (or failed): the area shown changed.
    void areaChanged(StatementPreviewPage::Area area);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<> _build();
    void _show(Area area);
    void _finishPrinting();
    void _applyWindowClass();
    void _close();

    Student m_student;
    QPageLayout m_format;
    QDateTime m_issuedAt; // the preview's and the printout's issue date
    bool m_printing = false;
    QByteArray m_pdf;
    QBuffer m_buffer;
    AppHeader* m_header = nullptr;
    AppHeaderButton* m_print = nullptr;
    AppHeaderButton* m_share = nullptr;
    QWidget* m_previewArea = nullptr;
    QStackedWidget* m_stack = nullptr;
    QWidget* m_loading = nullptr;
    QLabel* m_error = nullptr;
    QPdfDocument* m_document = nullptr;
    QPdfView* m_view = nullptr;
};
