#ifndef DOCUMENTFILE_H
#define DOCUMENTFILE_H

#include <QDateTime>
#include <QFileDevice>
#include <QObject>

#include "textfile.h"

class QFileSystemWatcher;

// The file behind one document: reading it in the right encoding, writing
// it back in the same form, and noticing when another program changes or
// removes it. No widgets: the document asks the user.
class DocumentFile : public QObject
{
    Q_OBJECT

public:
    explicit DocumentFile(QObject *parent = nullptr);

    // Files above this size are only opened after asking.
    static const qint64 largeFileBytes = 64 * 1024 * 1024;

    struct Read
    {
        bool ok = false;
        QString error;        // why not, for the error box
        TextFile::Decoded decoded;
        QString encodingName; // as the status bar shows it
    };
    // Only regular files are read: a folder, a pipe or a device is refused
    // before anything could block on it. An empty `codec` lets the probe and
    // its second opinion choose.
    Read read(const QString &path, const QByteArray &codec = QByteArray());

    // Writes the text in the file's format; the old file stays whole until
    // the new one is complete, and keeps its permissions. `error` tells why
    // not.
    bool write(const QString &path, const QString &text, QString *error);
    // The same for bytes of any file (the HTML export).
    static bool writeBytes(const QString &path, const QByteArray &bytes, QString *error);

    // Whether `path` is the file last read or written and is no longer what
    // it was then.
    bool changedOnDisk(const QString &path) const;

    TextFile::Format format;

signals:
    void changed();
    void removed();

private:
    void remember(const QString &path);
    void watch(const QString &path);
    void fileChanged(const QString &path);

    QFileSystemWatcher *watcher;
    QString knownPath;
    qint64 knownSize = -1;
    QDateTime knownModified;
};

#endif
