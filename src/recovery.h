#ifndef RECOVERY_H
#define RECOVERY_H

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>
#include <map>
#include <memory>

#include "interruptedwrite.h"
#include "recoveryjournal.h"

class DocumentJournal;
class JournalWriter;
class MdiChild;
class QLockFile;

// The recovery journals of one running editor, in the user's state folder
// ($XDG_STATE_HOME/VarnEdit/recovery, else ~/.local/state/VarnEdit/recovery;
// the folder readable by its owner only). Each running editor holds a lock
// file there with its process id; the journals of an editor that is no
// longer running are what a start can offer back.
class Recovery : public QObject
{
    Q_OBJECT

public:
    explicit Recovery(QObject *parent = nullptr);
    // Finishes the writes asked for; the journals of documents still open
    // stay (a normal quit has closed them first).
    ~Recovery() override;

    static QString folder();

    // Keeps a journal of the document's unsaved changes from now on.
    void watch(MdiChild *child);
    // The document's changes were thrown away on close: its journal goes.
    void discard(MdiChild *child);
    // The program quits normally: every journal of this window goes.
    void quit();
    // Writes what every journal holds back and waits until it is on disk.
    void flushAll();
    void waitForWrites();
    // The journal of this document, empty if it has none.
    QString journalOf(MdiChild *child) const;
    // A new journal file of this editor's session ending in `suffix`, for
    // journals of another kind (a large document's); empty without the
    // folder.
    QString newJournalFile(const QString &suffix);
    // The files ending in `suffix` that editors no longer running left,
    // their sessions held as by leftovers().
    QStringList leftoverFiles(const QString &suffix);

    struct Leftover
    {
        QString file;
        RecoveryJournal::Replay replay;
        // When the journal was last written.
        QDateTime written;
    };
    // The journals of editors that are no longer running, oldest first
    // (those that cannot be read at all among them). Their sessions stay locked by this editor until
    // releaseLeftovers(), so that no other start offers them meanwhile.
    QVector<Leftover> leftovers();
    // Removes a recovered or discarded journal.
    void forget(const Leftover &leftover);
    // Lets go of the sessions leftovers() took: whatever was not forgotten
    // is offered again at the next start.
    void releaseLeftovers();

    // A write in place that an editor that is gone did not finish: the file
    // may hold part of the new bytes, its backup the old ones.
    struct InterruptedSave
    {
        QString file;
        InterruptedWrite::Note note;
    };
    // The interrupted writes of editors that are no longer running where the
    // file may differ from its backup. The others (the backup was not
    // complete yet, or is the same as the file, or is gone) are settled
    // without a word. Their sessions are held as by leftovers().
    QVector<InterruptedSave> interruptedSaves();
    // The backup's bytes go back into the file; the note goes with the
    // backup. False (the reason in `error`) when they could not.
    bool restore(const InterruptedSave &save, QString *error);
    // The file stays as it is: the backup and the note go.
    void keepAsItIs(const InterruptedSave &save);

    // How a journal's document is listed: its file, or "未命名 2" (or
    // "名称无法读出的文档" where its header was lost).
    static QString documentName(const RecoveryJournal::Header &header);

private:
    // Holds the session of an editor that is gone; false for this editor's
    // own and for editors that are running.
    bool takeSession(const QString &name);

    JournalWriter *writer;
    QList<QPointer<DocumentJournal>> journals;
    // Sessions of editors that are gone, held while their journals are
    // offered, with the journals that could not be read.
    std::map<QString, std::unique_ptr<QLockFile>> heldSessions;
    QStringList unreadable;
};

#endif
