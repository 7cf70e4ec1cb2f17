#pragma once

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPdfDocument>
#include <QPrintDialog>
#include <QString>

// Answers the system print dialog the program opened, as a person at the
// desktop would: Qt's own dialog, its printer set to the last choice of the
// printer list ("Print to File (PDF)", Qt's PDF printer) writing `path`,
// then accepted. The path must not exist yet (the dialog would ask whether to
// overwrite it).

inline QPrintDialog* shownPrintDialog()
{
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* dialog = qobject_cast<QPrintDialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

// False when the dialog does not offer printing to a file.
inline bool printToPdfFile(QPrintDialog* dialog, const QString& path)
{
    auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
    auto* fileName = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
    if (!printers || !fileName || printers->count() == 0)
        return false;
    printers->setCurrentIndex(printers->count() - 1);
    fileName->setText(path);
    dialog->accept();
    return true;
}

// The resident memory of this process in kB (Linux), 0 when unknown.
inline long residentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}
