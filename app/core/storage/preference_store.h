#pragma once

#include <QCoroTask>
#include <QSettings>
#include <QString>

#include <memory>
#include <optional>

// The key-value preference store ("device_id", the cached system lists as
// JSON text). An INI file, by default in the application's config folder.
// Reads are immediate; writes are flushed to the file before they complete.
class PreferenceStore {
public:
    // `filePath` empty: defaultFilePath().
    explicit PreferenceStore(QString filePath = {});

    // How the service registry obtains the store at start.
    static QCoro::Task<std::shared_ptr<PreferenceStore>> create(QString filePath = {});

    // <config folder>/vestra/preferences.ini
    static QString defaultFilePath();
    QString filePath() const;

    std::optional<QString> getString(const QString& key) const;
    bool contains(const QString& key) const;

    // Complete with false when the file could not be written.
    QCoro::Task<bool> setString(QString key, QString value);
    QCoro::Task<bool> remove(QString key);

private:
    bool _flush();

    std::unique_ptr<QSettings> m_settings;
};
