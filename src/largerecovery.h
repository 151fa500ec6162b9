#ifndef LARGERECOVERY_H
#define LARGERECOVERY_H

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

class LargeEditor;
class Recovery;

// The recovery journal of one large document (see LargeJournal): the
// file's identity and the edits, appended and synced a moment after each
// edit, in the recovery folder beside the other journals
// ("<session>-<serial>.largejournal"). A save starts it anew; closing the
// document (saved or its changes thrown away) removes it, so that only a
// crash or a kill leaves one behind.
class LargeRecovery : public QObject
{
    Q_OBJECT

public:
    static const QString suffix; // ".largejournal"

    LargeRecovery(LargeEditor *editor, Recovery *recovery);
    ~LargeRecovery() override;

    // The journal a recovery replayed: its bytes go on as this document's
    // journal, so that the edits recovered stay recoverable.
    void continueFrom(const QByteArray &journal);
    // Writes what is waiting and syncs it.
    void flush();
    QString fileName() const { return file; }
    // The changes were thrown away: the journal goes.
    void discard();

private:

    LargeEditor *editor;
    Recovery *recovery;
    QString file;
    QByteArray pending;
    QTimer timer;
};

#endif
