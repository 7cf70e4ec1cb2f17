#pragma once

#include "features/installments/domain/entities/installment.h"

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QImage>
#include <QPushButton>
#include "shared/widgets/host_overlay.h"

#include <functional>
#include <optional>

class CircularProgressIndicator;
class OptionsSheet;
class QLabel;

// What the receipt shows after a recorded payment: the amount as typed (with
// its separators), the trimmed receipt number, the parents' phones from the
// student's record (absent when unknown), the payment's date and the moment
// the server recorded it (the moment the receipt opens when unknown), and
// whether it is a copy of a payment recorded before ("نسخة"): one the server
// answered as recorded before, or a receipt printed again from the
// student's payments.
struct PaymentReceiptInfo {
    Installment installment;
    QString amountText;
    QString receiptNo;
    std::optional<QString> fatherPhone;
    std::optional<QString> motherPhone;
    QDate paymentDate;
    std::optional<QDateTime> recordedAt;
    bool copy = false;    // marked "نسخة"
    bool reprint = false; // opened again from the student's payments
};

struct PaymentEntry;
struct Student;

// The receipt of one of a student's stored payments, printed again: the
// payment's own amount, receipt number and date, and the time it was
// recorded when the stored date carries one; marked as a copy.
PaymentReceiptInfo reprintedReceipt(const Student& student, const PaymentEntry& payment);

// One of the receipt's three actions: an icon over a caption; while its work
// runs it is disabled and shows a small spinner instead of both.
class ReceiptActionButton : public QPushButton {
    Q_OBJECT
public:
    ReceiptActionButton(const QIcon& icon, const QString& caption, const QColor& fill, const QColor& content,
                        QWidget* parent = nullptr);

    bool isLoading() const { return m_loading; }
    void setLoading(bool loading);
    QString caption() const;

private:
    QLabel* m_icon = nullptr;
    QLabel* m_caption = nullptr;
    CircularProgressIndicator* m_spinner = nullptr;
    bool m_loading = false;
};

// The receipt of a recorded payment, over the dimmed main window (a child
// overlay of `host`, at most 500 wide, scrolling when the window is small).
// A click beside it does nothing; "إغلاق" or Escape closes it.
//
// The card (logo, the receipt number, student, grade, the payment's date and
// recorded time with ص/م in Western digits, the paid amount; a copy says
// "هذه الدفعة مسجلة مسبقاً" and "نسخة") is what gets printed and shared:
// captured at twice the screen's density.
//   طباعة  → a one-page PDF of the captured card (page size in points =
//            pixels × 0.2645 ÷ 2.5) handed to the print step under the name
//            "receipt_<number>.pdf"; one job at a time.
//   مشاركة → the choices: WhatsApp to the father / mother (usable phones
//            only; the three-line text through the click-to-chat link, one
//            send at a time), then the card as a PNG in the temporary folder
//            handed to the platform's file sharing. No usable phone → only a
//            warning.
// It deletes itself when closed.
class ReceiptDialog : public HostOverlay {
    Q_OBJECT
public:
    // Prints `pdf` (one page) under `documentName`; throws std::exception when
    // printing fails (the receipt then says "تعذّرت الطباعة" and the button is
    // usable again). By default: the system print dialog, then the page
    // scaled to fit whatever paper was chosen; cancelling prints nothing.
    using PrintStep = std::function<QCoro::Task<>(QWidget* parent, QByteArray pdf, QString documentName)>;
    // This receipt's print step (tests give one that writes the document
    // where they read it back); empty: the default again.
    void setPrintStep(PrintStep step);
    static QCoro::Task<> printWithSystemDialog(QWidget* parent, QByteArray pdf, QString documentName);

    ReceiptDialog(PaymentReceiptInfo info, QWidget* host);

    static ReceiptDialog* open(QWidget* host, const PaymentReceiptInfo& info);

    const PaymentReceiptInfo info;

    QWidget* card() const { return m_card; }
    ReceiptActionButton* closeButton() const { return m_close; }
    ReceiptActionButton* shareButton() const { return m_share; }
    ReceiptActionButton* printButton() const { return m_print; }
    // The share choices while they are shown.
    OptionsSheet* shareSheet() const;
    bool isPrinting() const { return _isPrinting; }
    bool isSharingToWhatsApp() const { return _isSharingToWhatsApp; }

    // The card as drawn now, at twice the screen's density; null when it is
    // not laid out.
    QImage captureCard() const;
    // The PDF page of an image of `pixels`, in points.
    static QSizeF pageSizeFor(const QSize& pixels);
    // One page of pageSizeFor(image) without margins, the image centred and
    // scaled to fit.
    static QByteArray receiptPdf(const QImage& image);
    static QString documentNameFor(const QString& receiptNo);

    QCoro::Task<> _printReceipt();
    void _showShareOptions();
    QCoro::Task<> _shareGeneral();
    void _shareToWhatsApp(const QString& phone);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* _buildCard();
    QWidget* _detailRow(const QString& caption, QLabel* value, bool lineBelow);
    void _showMoment();
    void _applyButtons();
    QCoro::Task<QImage> _capture();
    void _close() { closeOverlay(); }

    QWidget* m_panel = nullptr;
    QWidget* m_content = nullptr;
    QWidget* m_card = nullptr;
    QLabel* m_logo = nullptr;
    QLabel* m_date = nullptr;
    QLabel* m_time = nullptr;
    ReceiptActionButton* m_close = nullptr;
    ReceiptActionButton* m_share = nullptr;
    ReceiptActionButton* m_print = nullptr;
    PrintStep m_printStep;
    bool _isSharingToWhatsApp = false;
    bool _isPrinting = false;
};
