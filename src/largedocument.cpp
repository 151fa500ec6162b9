#include "largedocument.h"

struct LargeDocument::Private
{
    QString path;
};

LargeDocument::LargeDocument(QObject *parent) : QObject(parent), d(new Private) {}
LargeDocument::~LargeDocument() = default;

LargeDocument::Reason LargeDocument::largeModeReason(const QString &) { return Reason::None; }
QString LargeDocument::reasonText(Reason) { return QString(); }
bool LargeDocument::open(const QString &path, QString *)
{
    d->path = path;
    return false;
}
QString LargeDocument::path() const { return d->path; }
qint64 LargeDocument::size() const { return 0; }
bool LargeDocument::isIndexed() const { return false; }
qint64 LargeDocument::scannedBytes() const { return 0; }
qint64 LargeDocument::lineCount() const { return 1; }
bool LargeDocument::lineCountIsExact() const { return false; }
qint64 LargeDocument::lineStart(qint64) const { return 0; }
qint64 LargeDocument::lineOf(qint64) const { return 0; }
qint64 LargeDocument::lineEnd(qint64) const { return 0; }
qint64 LargeDocument::longestLine() const { return 0; }
QByteArray LargeDocument::bytes(qint64, qint64) const { return QByteArray(); }
QString LargeDocument::encodingName() const { return QStringLiteral("UTF-8"); }
QString LargeDocument::decode(const QByteArray &bytes) const { return QString::fromUtf8(bytes); }
QByteArray LargeDocument::encode(const QString &text) const { return text.toUtf8(); }
QByteArray LargeDocument::lineBreak() const { return "\n"; }
bool LargeDocument::isReadOnly() const { return false; }
QString LargeDocument::readOnlyReason() const { return QString(); }
int LargeDocument::bomLength() const { return 0; }
void LargeDocument::insert(qint64, const QByteArray &) {}
void LargeDocument::remove(qint64, qint64) {}
void LargeDocument::beginStep() {}
void LargeDocument::endStep() {}
bool LargeDocument::canUndo() const { return false; }
bool LargeDocument::canRedo() const { return false; }
qint64 LargeDocument::undo() { return -1; }
qint64 LargeDocument::redo() { return -1; }
bool LargeDocument::isModified() const { return false; }
void LargeDocument::setModified(bool) {}
void LargeDocument::find(const FindOptions &, qint64) {}
void LargeDocument::replaceAll(const FindOptions &, const QString &) {}
void LargeDocument::save(const QString &) {}
bool LargeDocument::hasRoomToSave(const QString &, QString *) const { return true; }
void LargeDocument::cancel() {}
bool LargeDocument::isBusy() const { return false; }
bool LargeDocument::changedOnDisk() const { return false; }
