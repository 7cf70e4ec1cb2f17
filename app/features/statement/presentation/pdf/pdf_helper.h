#pragma once

#include "features/students/domain/entities/voided_payment.h"
#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QLocale>
#include <QLoggingCategory>
#include <QPageLayout>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <optional>

class QPrinter;
struct Student;

// "vestra.pdf": statement builds and batches.
Q_DECLARE_LOGGING_CATEGORY(lcPdf)

// The student's figures a statement prints, copied out of the Student.
struct StatementInput {
    QString name;
    QString phase;
    QString grade;
    QString section;
    double baseAmount = 0;
    double transportFees = 0;
    double discount = 0; // percent of the base amount
    double remainingAmount = 0;
    QStringList payments; // payment entry texts, in stored order
    QList<VoidedPayment> voided; // listed apart, in no total

    bool operator==(const StatementInput&) const = default;

    static StatementInput fromStudent(const Student& student);
};

// Everything one statement build needs, all plain copies: the worker that
// lays the document out reads nothing else.
struct StatementRequest {
    QPageLayout format;
    StatementInput student;
    QByteArray regularFont;
    QByteArray boldFont;
    std::optional<QByteArray> logo;
    QDateTime issuedAt; // the moment of building, local time
};

// A built statement, or the Arabic reason it could not be built. (A class
// of its own: QCoro's tasks cannot carry std::expected<QByteArray, QString>
// on this compiler.)
class StatementPdf {
public:
    StatementPdf(QByteArray bytes) : m_bytes(std::move(bytes)) {} // NOLINT: implicit like std::expected
    static StatementPdf failure(QString message)
    {
        StatementPdf pdf{QByteArray()};
        pdf.m_error = std::move(message);
        return pdf;
    }

    explicit operator bool() const { return m_error.isEmpty(); }
    const QByteArray& operator*() const { return m_bytes; }
    const QString& error() const { return m_error; }
    QByteArray value_or(QByteArray fallback) const { return *this ? m_bytes : fallback; }

private:
    QByteArray m_bytes;
    QString m_error;
};

// How far a statement's print run has gone, shared between the worker that
// prints and the screen that shows the progress; the screen may ask the run
// to stop between two pages.
struct StatementPrintProgress {
    std::atomic<int> pageCount{0}; // pages this run prints, once laid out
    std::atomic<int> pagesPrinted{0};
    std::atomic<bool> cancelRequested{false};
};

// The end of a statement's print run: printed, cancelled (nothing or part of
// it went out; a PDF file printed to is removed), or failed with the Arabic
// reason.
struct StatementPrintResult {
    enum Outcome { Printed, Cancelled, Failed };
    Outcome outcome = Printed;
    QString error;
};

// The student's account statement as a PDF document: the school's header
// on every page, the student box, the money summary, the payments table
// (its header row repeated on every page it continues on) and the footer
// with the signatures and "صفحة N من M". Laid out with QPainter on a worker
// thread, onto a QPdfWriter for the document and straight onto the QPrinter
// for printing (the same painting: text stays text, no page pictures); text
// is shaped right to left by Qt's own text engine with the Tajawal faces
// from the program's resources.
class PdfHelper {
public:
    PdfHelper() = delete;

    // Loads the fonts and the logo once per run (each slot once). The root
    // object starts it without waiting; a statement build awaits it again.
    static QCoro::Task<> preloadAssets();

    // Builds the statement of `student` on `format` on a worker thread, issued
    // at `issuedAt` (now when invalid).
    static QCoro::Task<StatementPdf> generateStatementPdf(QPageLayout format, Student student,
                                                          QDateTime issuedAt = {});

    // Prints the statement of `student`, issued at `issuedAt`, on `printer`
    // (set up by the print dialog: its paper and margins, its page range) on
    // a worker thread; the caller keeps its hands off the printer until it
    // completes.
    static QCoro::Task<StatementPrintResult> printStatement(std::shared_ptr<QPrinter> printer, Student student,
                                                            QDateTime issuedAt,
                                                            std::shared_ptr<StatementPrintProgress> progress);

    // Waits until no statement is being built (the program waits before it
    // ends: a build needs the font database of the running application).
    static void waitForBuilds();

    // The layout and serialisation, using nothing but the request. Runs on
    // any thread.
    static StatementPdf _buildPdfInBackground(const StatementRequest& request);
    static StatementPrintResult _printInBackground(const StatementRequest& request, QPrinter* printer,
                                                   StatementPrintProgress* progress);

    // The page format for a region: US Letter with 1 inch margins for the
    // United States, Canada and Mexico, A4 with 20 mm margins elsewhere.
    static QPageLayout pageFormatFor(QLocale::Territory territory);
    // pageFormatFor the computer's region.
    static QPageLayout defaultPageFormat();

    // "كشف_حساب_" + the first name with spaces (and characters a file name
    // cannot hold) turned into "_" + ".pdf".
    static QString statementFileName(const QString& firstName);

    // "للعام الدراسي 2026 - 2027": the school year `date` falls in (a school
    // year starts on 1 September).
    static QString schoolYearText(const QDate& date);

    // The date cell of a payment: a text with a "T" is read by the shared
    // payment date rule, any other text is kept (with AM/PM in Arabic).
    static QString paymentDateText(const QString& text);

    // Where the assets are read from (resource paths by default). Tests
    // point them elsewhere; this also empties the slots.
    static void setAssetPaths(const QString& regularFont, const QString& boldFont, const QString& logo);
    static void resetAssetPaths();
};
