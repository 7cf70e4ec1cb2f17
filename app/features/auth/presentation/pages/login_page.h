#pragma once

#include <QWidget>

#include <memory>

class AuthBloc;
class CustomButton;
class CustomTextField;
class QAction;
class QStackedWidget;

// The sign-in screen ("/login"). While the start-up session check runs it
// shows a full-window "checking" screen; otherwise the form. A successful
// sign-in (or a stored session) replaces it with the main layout; a failed
// one is reported with a notification and the typed values stay.
class LoginPage : public QWidget {
    Q_OBJECT
public:
    explicit LoginPage(std::shared_ptr<AuthBloc> bloc, QWidget* parent = nullptr);

    CustomTextField* usernameField() const { return m_username; }
    CustomTextField* passwordField() const { return m_password; }
    CustomButton* submitButton() const { return m_submit; }
    bool isShowingSessionCheck() const;
    bool passwordVisible() const { return m_passwordVisible; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* _buildSessionCheck();
    QWidget* _buildForm();
    QWidget* _buildHeader(QWidget* parent);
    // The user name and password fields and the button, at most 500 wide.
    QWidget* _buildFields(QWidget* parent);
    QWidget* _buildFooter(QWidget* parent);
    void _applyWindowClass();
    void _onStateChanged();
    void _render();
    void _submit();
    void _togglePasswordVisible();

    std::shared_ptr<AuthBloc> m_bloc;
    QStackedWidget* m_stack = nullptr;
    QWidget* m_sessionCheck = nullptr;
    QWidget* m_form = nullptr;
    QWidget* m_header = nullptr;
    CustomTextField* m_username = nullptr;
    CustomTextField* m_password = nullptr;
    CustomButton* m_submit = nullptr;
    QAction* m_eye = nullptr;
    bool m_passwordVisible = false;
};
