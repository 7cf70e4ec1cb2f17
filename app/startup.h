#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <memory>

class VestraApp;

// Shows a start-up problem in a plain window (and waits until it is closed).
void showStartupError(const QString& message);

// The start-up sequence after the windowing toolkit is up, in this order:
// prepare the SQLite engine, open (create or migrate) the local database,
// fill the service registry, start the system lists synchronisation without
// waiting, and show the root object. A problem before the first screen
// stops start-up with a clear window instead of a crash.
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
