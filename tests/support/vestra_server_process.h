#pragma once

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <csignal>
#include <sys/prctl.h>

// A seeded vestra-server on a free loopback port, plain HTTP, run as a child
// process for the length of a test. The binary comes from the build
// (VESTRA_SERVER_BINARY); without it the tests that need it are skipped.
class VestraServerProcess {
public:
    static constexpr const char* userName = "office";
    static constexpr const char* password = "office-pass-1234";

    ~VestraServerProcess() { stop(); }

    static QString binary()
    {
#ifdef VESTRA_SERVER_BINARY
        return QStringLiteral(VESTRA_SERVER_BINARY);
#else
        return {};
#endif
    }

    // Creates the data folder, an office account and `students` demo
    // students, and starts serving. Returns an error text, empty on success.
    QString start(int students)
    {
        const QString data = m_dir.path();
        for (const QStringList& args :
             {QStringList{"init", "--data", data, "--no-tls-files"},
              QStringList{"user", "add", userName, "--data", data},
              QStringList{"seed-demo", "--data", data, "--students", QString::number(students), "--seed", "7"}}) {
            if (const QString error = _run(args); !error.isEmpty())
                return error;
        }
        return _serve(QStringLiteral("127.0.0.1:0"));
    }

    // Serves again after stop(), on the same address and with the same data.
    QString resume()
    {
        if (m_baseUrl.isEmpty())
            return QStringLiteral("vestra-server was never started");
        return _serve(QString(m_baseUrl).remove(QStringLiteral("http://")));
    }

    // Ends the server (SIGTERM, a clean stop); connections are refused after.
    void stop()
    {
        if (m_serve.state() == QProcess::NotRunning)
            return;
        m_serve.terminate();
        if (!m_serve.waitForFinished(10000)) {
            m_serve.kill();
            m_serve.waitForFinished(5000);
        }
    }

    QString baseUrl() const { return m_baseUrl; }

private:
    QString _serve(const QString& listen)
    {
        m_serve.setProgram(binary());
        m_serve.setArguments({"serve", "--data", m_dir.path(), "--listen", listen, "--insecure-http", "--quiet"});
        m_serve.setProcessChannelMode(QProcess::SeparateChannels);
        // The server goes when the test goes, even when the test crashes.
        m_serve.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        m_serve.start();
        if (!m_serve.waitForStarted(10000))
            return QStringLiteral("vestra-server did not start: ") + m_serve.errorString();
        static const QRegularExpression listening(QStringLiteral("listening on (http://127\\.0\\.0\\.1:\\d+)"));
        QByteArray out;
        while (m_serve.state() == QProcess::Running && m_serve.waitForReadyRead(30000)) {
            out += m_serve.readAllStandardOutput();
            if (const auto match = listening.match(QString::fromUtf8(out)); match.hasMatch()) {
                m_baseUrl = match.captured(1);
                return {};
            }
        }
        return QStringLiteral("vestra-server did not report its address: ") + QString::fromUtf8(out)
               + QString::fromUtf8(m_serve.readAllStandardError());
    }

    QString _run(const QStringList& args)
    {
        QProcess process;
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("VESTRA_PASSWORD"), QString::fromLatin1(password));
        process.setProcessEnvironment(environment);
        process.start(binary(), args);
        if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit
            || process.exitCode() != 0) {
            return QStringLiteral("vestra-server %1 failed: %2").arg(args.join(u' '),
                                                                  QString::fromUtf8(process.readAllStandardError()));
        }
        return {};
    }

    QTemporaryDir m_dir;
    QProcess m_serve;
    QString m_baseUrl;
};
