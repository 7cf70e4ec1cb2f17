#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <memory>

class VestraApp;

// Shows a start-up problem in a plain window; completes when it is closed.
QCoro::Task<> showStartupError(QString message);

// Shows a start-up problem, then ends the event loop with `exitCode`.
QCoro::Task<> failStartup(QString message, int exitCode);

// The start-up refresh of the system lists, sent only with a stored session
// (without one every request would be refused and the 401 rule would cut the
// splash short; a sign-in starts the sync anyway). Its failure is dropped
// without a word: the screens use the lists stored last, or the fallbacks.
// Completes with whether it was sent.
QCoro::Task<bool> syncListsWhenSignedIn();

// Loads Qt's own Arabic texts, so the standard dialogs (message boxes, file
// dialogs, print dialogs) speak the program's language. False when the
// translation files are not installed.
bool installQtTranslations();

// The start-up sequence after the windowing toolkit is up, in this order:
// prepare the SQLite engine, open (create or migrate) the local database,
// fill the service registry, start the system lists synchronisation without
// waiting, and show the root object. A problem before the first screen
// stops start-up with a clear window instead of a crash. While start-up
// windows come and go, closing the last of them does not end the program.
class Startup : public QObject {
    Q_OBJECT
public:
    Startup();
    ~Startup() override;

    void start();
    VestraApp* app() const { return m_app.get(); }

Q_SIGNALS:
    void finished();
    void failed(int exitCode);

private:
    QCoro::Task<> run();
    std::unique_ptr<VestraApp> m_app;
};
