/*
 * Wraps a QSettings INI file. Reads go straight to QSettings, while setString and remove change
 * the value and then sync it to disk through _flush, which completes with false and logs the file
 * name when QSettings reports an error. create only wraps the constructor in a coroutine and
 * completes without suspending.
 */
#include "core/storage/preference_store.h"

#include "core/utils/logging.h"

#include <QDir>
#include <QStandardPaths>

PreferenceStore::PreferenceStore(QString filePath)
    : m_settings(std::make_unique<QSettings>(filePath.isEmpty() ? defaultFilePath() : filePath,
                                             QSettings::IniFormat))
{
}

QCoro::Task<std::shared_ptr<PreferenceStore>> PreferenceStore::create(QString filePath)
{
    co_return std::make_shared<PreferenceStore>(std::move(filePath));
}

QString PreferenceStore::defaultFilePath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("vestra/preferences.ini"));
}

QString PreferenceStore::filePath() const
{
    return m_settings->fileName();
}

std::optional<QString> PreferenceStore::getString(const QString& key) const
{
    // An invalid QVariant means the key is absent, giving nothing. A stored empty text still comes
    // back as an empty string.
    const QVariant value = m_settings->value(key);
    if (!value.isValid())
        return std::nullopt;
    return value.toString();
}

bool PreferenceStore::contains(const QString& key) const
{
    return m_settings->contains(key);
}

QCoro::Task<bool> PreferenceStore::setString(QString key, QString value)
{
    m_settings->setValue(key, value);
    co_return _flush();
}

QCoro::Task<bool> PreferenceStore::remove(QString key)
{
    m_settings->remove(key);
    co_return _flush();
}

bool PreferenceStore::_flush()
{
    m_settings->sync();
    if (m_settings->status() == QSettings::NoError)
        return true;
    qCWarning(lcStore).noquote() << "❌ [Store] Could not write" << m_settings->fileName();
    return false;
}
