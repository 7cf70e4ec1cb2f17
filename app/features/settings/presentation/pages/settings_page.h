#pragma once

#include "features/settings/presentation/widgets/about_dialog.h"
#include "features/settings/presentation/widgets/confirm_dialog.h"
#include "features/settings/presentation/widgets/late_settings_dialog.h"
#include "shared/widgets/app_icons.h"

#include <QCoroTask>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class AppHeader;
class AuthRepository;
class QLabel;
class QVBoxLayout;
class SessionStatus;
class SettingsBloc;
class SettingsTile;

// The settings screen, pushed above the main layout (desktop sidebar,
// Ctrl+, and the dashboard's header button): the late-payer conditions,
// support links, the about box and sign-out. It owns a SettingsBloc over
// the registered SettingsRepository, created and closed with the page, and
// asks for the conditions at once; the page keeps its own copy of them
// (90 days and 2,000,000 until read) to prefill the conditions dialog.
//
// Sign-out runs the registered AuthRepository's sign-out (the server
// session ends, the token is removed), tells `authBloc` (when given) and
// replaces the whole navigation history with the sign-in screen.
// Escape and the back button close the page.
class SettingsPage : public QWidget {
    Q_OBJECT
public:
    enum class Row { LateConditions, WhatsApp, Email, About, Logout };

    // `signedOut` (optional): told after the sign-out, before the sign-in
    // screen is shown (the application ends the session state with it).
    // `status` (optional): the signed-in user's name is shown at the top.
    explicit SettingsPage(std::function<void()> signedOut = {}, SessionStatus* status = nullptr,
                          QWidget* parent = nullptr);
    ~SettingsPage() override;

    std::shared_ptr<SettingsBloc> bloc() const { return m_bloc; }
    AppHeader* header() const { return m_header; }
    SettingsTile* row(Row which) const { return m_rows[std::size_t(which)]; }
    // The conditions the dialog is prefilled with.
    qint64 lateDays() const { return m_lateDays; }
    double lateAmount() const { return m_lateAmount; }
    // Whether the header shows the emblem and "إدارة المدرسة" (tablet, phone).
    bool showsEmblem() const;

    LateSettingsDialog* lateSettingsDialog() const { return m_lateDialog; }
    ConfirmDialog* logoutDialog() const { return m_logoutDialog; }
    AboutDialog* aboutDialog() const { return m_aboutDialog; }
    // The signed-in user's name as shown (null without a session status).
    QLabel* userNameLabel() const { return m_userName; }

    // The support links of the configuration: WhatsApp click-to-chat, and
    // a mail link with the subject "طلب دعم فني". Invalid when the
    // configured value is empty.
    static QUrl whatsAppLink(const QString& number);
    static QUrl mailLink(const QString& address);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* _buildHeader();
    QWidget* _buildFooter();
    QWidget* _buildUserCard(SessionStatus* status);
    QWidget* _section(const QString& title, const QList<SettingsTile*>& rows);
    SettingsTile* _tile(Row which, AppIcon icon, const QString& text, const QColor& iconColor, const QColor& textColor);
    void _applyWindowClass();
    void _onStateChanged();
    void _close();

    void _launchUrl(const QUrl& url);
    void _showLateSettingsDialog();
    void _showAbout();
    void _showLogout();
    QCoro::Task<> _signOut();

    std::shared_ptr<SettingsBloc> m_bloc;
    std::shared_ptr<AuthRepository> m_auth;
    std::function<void()> m_signedOut;
    qint64 m_lateDays;
    double m_lateAmount;
    // Conditions were read on this screen (or saved from it): until then
    // the dialog's defaults are not the school's.
    bool m_conditionsKnown = false;

    AppHeader* m_header = nullptr;
    QWidget* m_emblem = nullptr;
    std::array<SettingsTile*, 5> m_rows{};
    QVBoxLayout* m_body = nullptr;
    QPointer<LateSettingsDialog> m_lateDialog;
    QPointer<ConfirmDialog> m_logoutDialog;
    QPointer<AboutDialog> m_aboutDialog;
    QLabel* m_userName = nullptr;
};
