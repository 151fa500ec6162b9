// A large document's recovery journal on disk.
#include "largerecovery.h"

#include "largedocument.h"
#include "largeeditor.h"
#include "recovery.h"

#include <QFile>

#include <unistd.h>

const QString LargeRecovery::suffix = QStringLiteral(".largejournal");

namespace {

// On disk once written: a crash a moment later finds it.
bool writeSynced(const QString &path, const QByteArray &bytes, bool append)
{
    QFile out(path);
    if (!out.open(append ? QIODevice::Append : QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (out.write(bytes) != bytes.size() || !out.flush())
        return false;
    return ::fdatasync(out.handle()) == 0;
}

} // namespace

LargeRecovery::LargeRecovery(LargeEditor *editor, Recovery *recovery)
    : QObject(editor)
    , editor(editor)
    , recovery(recovery)
{
    timer.setSingleShot(true);
    timer.setInterval(300);
    connect(&timer, &QTimer::timeout, this, &LargeRecovery::flush);
    LargeDocument *doc = editor->document();
    connect(doc, &LargeDocument::recorded, this, [this](const QByteArray &record) {
        pending += record;
        if (!timer.isActive())
            timer.start();
    });
    // The saved file is the new base: the edits before it are in it.
    connect(doc, &LargeDocument::saved, this, [this](bool ok) {
        if (ok)
            discard();
    });
}

LargeRecovery::~LargeRecovery()
{
    discard();
}

void LargeRecovery::continueFrom(const QByteArray &journal)
{
    discard();
    file = recovery->newJournalFile(suffix);
    if (!file.isEmpty() && !writeSynced(file, journal, false))
        file.clear();
}

void LargeRecovery::flush()
{
    timer.stop();
    if (pending.isEmpty())
        return;
    bool ok;
    if (file.isEmpty()) {
        file = recovery->newJournalFile(suffix);
        if (file.isEmpty())
            return;
        ok = writeSynced(file, editor->document()->journalStart() + pending, false);
    } else {
        ok = writeSynced(file, pending, true);
    }
    if (ok)
        pending.clear();
}

void LargeRecovery::discard()
{
    timer.stop();
    pending.clear();
    if (!file.isEmpty())
        QFile::remove(file);
    file.clear();
}
