#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class AuthBloc;
class OfflineSession;
class SessionStatus;
class StatementBatch;
class StudentsBloc;
class Navigator;

// The program's one top-level window: hosts the root navigator, keeps the
// screen scaling in step with its size, remembers its size and position,
// and is the parent of the overlays (notifications) drawn above every page.
class AppWindow : public QWidget {
    Q_OBJECT
public:
    explicit AppWindow(QWidget* parent = nullptr);
    ~AppWindow() override;

    static constexpr QSize preferredSize{1280, 800};
    // Room the window frame (title bar, borders) takes around the content.
    static constexpr QSize frameAllowance{16, 48};

    Navigator* navigator() const { return m_navigator; }
    // The remembered size and place, or else the first size centred in the
    // screen's available area.
    void restoreGeometryFromSettings();
    // The first size: preferredSize, made smaller so the window with its
    // frame fits in `available` (the screen less its task bars), but never
    // below the window's minimum size.
    QSize firstSize(const QSize& available) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    Navigator* m_navigator;
};

// The root application object: theme, right-to-left layout, title, number
// formatting, routes, and the window with the splash page as first screen.
class VestraApp : public QObject {
    Q_OBJECT
public:
    VestraApp();
    ~VestraApp() override;

    static VestraApp* instance();

    // The application-wide sign-in state, created at its first use (the first
    // sign-in screen), which sends it CheckAuthStatus at once.
    std::shared_ptr<AuthBloc> authBloc();

    // The application-wide students list, created at its first use (the
    // students screen); it lives as long as the application.
    std::shared_ptr<StudentsBloc> studentsBloc();
    // A students list of its own for a screen that keeps one (the late
    // payers screen, which closes it when it closes).
    std::shared_ptr<StudentsBloc> createStudentsBloc();

    // The statements of every student of a stage (all stages when none)
    // matching `search`, into `folder` (the students screen's batch).
    std::unique_ptr<StatementBatch> createStatementBatch(std::optional<qint64> stageId, QString search,
                                                         QString folder);

    // Who is signed in, whether the server is reachable and when the
    // students were last copied (drawn by the sidebar, the phone header and
    // the settings screen).
    SessionStatus* sessionStatus() const { return m_sessionStatus; }
    // The mirror and connectivity checks of the session (null until the
    // sign-in state exists).
    OfflineSession* offlineSession() const { return m_offlineSession; }

    void show();
    AppWindow* window() const { return m_window; }

    static constexpr const char* title = "مدرسة فيسترا التعليمية";

private:
    void registerRoutes();
    // Starts and stops the offline session with the sign-in state.
    void _followSession();
    QPointer<AppWindow> m_window;
    std::shared_ptr<AuthBloc> m_authBloc;
    std::shared_ptr<StudentsBloc> m_studentsBloc;
    SessionStatus* m_sessionStatus = nullptr;
    OfflineSession* m_offlineSession = nullptr;
};
