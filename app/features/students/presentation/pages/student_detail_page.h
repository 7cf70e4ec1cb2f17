#pragma once

#include "core/error/error_code.h"
#include "features/students/presentation/pages/student_screens.h"
#include "features/students/domain/entities/student.h"
#include "features/students/presentation/widgets/student_profile_content.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>

class AppHeaderButton;
class ContactOptionsSheet;
class QGridLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class StudentAvatar;
class StudentsBloc;

// The student profile: identity, class and stage, payment standing, the
// personal, contact and financial cards and the recorded payments of the
// record it was opened with (it does not fetch the student again). From it
// a parent is called or written to on WhatsApp, a payment is corrected, the
// student edited, deleted (desktop widths) or the account statement opened.
//
// Every change made here goes to the StudentsBloc it was given (the
// application-wide one from the students screen, the late payers screen's
// own one from there) and closes the profile, so the list underneath shows
// the reloaded data; an edit instead comes back to the profile, which then
// shows the student as the server saved it.
//
// Keyboard: Escape closes (the contact sheet first, when it is open).
class StudentDetailPage : public QWidget {
    Q_OBJECT
public:
    // `screens`: the edit form and the statement it opens.
    StudentDetailPage(Student student, std::shared_ptr<StudentsBloc> bloc, StudentScreens screens = {},
                      QWidget* parent = nullptr);

    const Student& student() const { return m_student; }
    const StudentProfileContent& content() const { return m_content; }
    // The list state this profile's corrections, deletions and reloads go to.
    const std::shared_ptr<StudentsBloc>& bloc() const { return m_bloc; }

    // The display text of a payment date (the rule shared with the receipt
    // and the account statement).
    static QString _formatPaymentDate(const QString& text);

    // Parts the tests drive and read.
    AppHeaderButton* backButton() const { return m_back; }
    AppHeaderButton* statementButton() const { return m_statement; }
    AppHeaderButton* editButton() const { return m_edit; }
    AppHeaderButton* deleteButton() const { return m_delete; }
    StudentAvatar* avatar() const { return m_avatar; }
    QLabel* balanceValueLabel() const { return m_balanceValue; }
    QLabel* balanceCaptionLabel() const { return m_balanceCaption; }
    const QList<QPushButton*>& paymentRows() const { return m_paymentRows; }
    // Each payment's receipt button, in the rows' order (none without a
    // receipt page from the app level).
    const QList<QToolButton*>& receiptButtons() const { return m_receiptButtons; }
    const QList<QPushButton*>& phoneLinks() const { return m_phoneLinks; }
    bool cardsSideBySide() const { return m_sideBySide; }
    ContactOptionsSheet* contactSheet() const; // the open sheet, if any

    // Payment correction for one stored entry; an entry without an id
    // cannot be corrected.
    void _editPayment(const QString& entry);
    // The sheet of choices for a parent's number.
    void _showContactOptions(const QString& number);
    // Opens the telephone program with the number; without one, the number
    // goes to the clipboard with a notice.
    void _makeCall(const QString& number);
    // Opens the WhatsApp chat with the number; "واتساب غير مثبت" otherwise.
    void _openWhatsApp(const QString& number);
    void _copyNumber(const QString& number);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The header, the boxes and the cards of m_student (again).
    void _buildBody();
    void _showStudent(Student student);
    QWidget* _buildHeader();
    QWidget* _buildBoxes();
    QWidget* _buildPersonalCard();
    QWidget* _buildContactCard();
    QWidget* _buildFinancialCard();
    QWidget* _buildPaymentsCard();
    QWidget* _card(const QString& title, const QList<QWidget*>& lines);
    QWidget* _infoLine(const ProfileInfoLine& line);
    QWidget* _phoneLine(const ProfileInfoLine& line);
    void _applyWindowClass();
    // Corrections and deletion are offered (not to a clerk).
    bool _mayAdminister() const;
    void _onCorrectionAnswered(bool corrected, const QString& error, ErrorCode code, bool voided);
    void _confirmDelete();
    void _openStatement();
    QCoro::Task<> _openEdit();
    void _onEscape();
    void _close();

    Student m_student;
    std::shared_ptr<StudentsBloc> m_bloc;
    StudentScreens m_screens;
    StudentProfileContent m_content;

    AppHeaderButton* m_back = nullptr;
    AppHeaderButton* m_statement = nullptr;
    AppHeaderButton* m_edit = nullptr;
    AppHeaderButton* m_delete = nullptr;
    QWidget* m_headerPanel = nullptr;
    QWidget* m_leadingSlot = nullptr;
    QWidget* m_trailingSlot = nullptr;
    QWidget* m_boxes = nullptr;
    StudentAvatar* m_avatar = nullptr;
    QLabel* m_balanceValue = nullptr;
    QLabel* m_balanceCaption = nullptr;
    QGridLayout* m_cards = nullptr;
    QList<QWidget*> m_cardWidgets; // personal, contact, financial, payments
    QList<QPushButton*> m_paymentRows;
    QList<QToolButton*> m_receiptButtons;
    QList<QPushButton*> m_phoneLinks;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_body = nullptr;
    bool m_sideBySide = false;
    bool m_laidOut = false;
    QPointer<ContactOptionsSheet> m_sheet;
};
