/*
 * Turns what a Document reports about its file into messages and questions for the user, and boils
 * the outcome down to one bool. The document judges what needs consent; the functions here only
 * ask and pass the answer back, keeping no state between calls. False means the step failed or was
 * declined, so the caller must not go on with it.
 */
#include "documentquestions.h"

#include "document.h"
#include "questions.h"

#include <QFileInfo>

bool DocumentQuestions::mayOpen(QWidget *parent, const QString &path)
{
    switch (Document::checkOpen(path)) {
    case Document::OpenCheck::TooLarge:
        warnFileError(parent, path, DocumentFile::tooLargeText(QFileInfo(path).size()));
        return false;
    case Document::OpenCheck::AskLarge:
        return askOpenLarge(parent, QFileInfo(path).size());
    case Document::OpenCheck::Fine:
        break;
    }
    return true;
}

bool DocumentQuestions::tellRead(QWidget *parent, const QString &path, const QString &codecName,
                                 const DocumentFile::Read &read)
{
    if (!read.ok) {
        warnFileError(parent, path, read.error);
        return false;
    }
    // Lost characters only bring a warning: the text was read, so the result is still true.
    if (read.decoded.lossy())
        warnLossyRead(parent, QFileInfo(path).fileName(), codecName, read.decoded);
    return true;
}

// The document says what it needs asked first; asked, it is saved again
// with the answers.
bool DocumentQuestions::save(QWidget *parent, Document *document, const QString &fileName)
{
    bool lossAccepted = false;
    bool overwriteAccepted = false;
    // A break below leaves only the switch, so the loop tries again, and consents once given stay
    // set. A save needing both runs as (false, false), (true, false), (true, true) if loss is
    // reported first.
    for (;;) {
        QString error;
        switch (document->saveTo(fileName, lossAccepted, overwriteAccepted, &error)) {
        case Document::SaveResult::Saved:
            return true;
        case Document::SaveResult::Failed:
            warnFileError(parent, fileName, error);
            return false;
        case Document::SaveResult::NeedsLossConsent:
            if (!askSaveLossy(parent))
                return false;
            lossAccepted = true;
            break;
        case Document::SaveResult::NeedsOverwriteConsent:
            if (!askOverwriteChanged(parent, QFileInfo(fileName).fileName()))
                return false;
            overwriteAccepted = true;
            break;
        }
    }
}

// Asked now, while the old encoding can still be kept; the save then does
// not ask again for the same text.
bool DocumentQuestions::setSaveEncoding(QWidget *parent, Document *document, const QByteArray &codec,
                                        bool byteOrderMark)
{
    if (document->setSaveEncoding(codec, byteOrderMark, false))
        return true;
    // A refusal short-circuits: the call that passes true is not made.
    return askSaveLossy(parent) && document->setSaveEncoding(codec, byteOrderMark, true);
}

bool DocumentQuestions::mayReload(QWidget *parent, Document *document)
{
    const QString name = QFileInfo(document->path()).fileName();
    const Document::DiskChange change = document->diskChange();
    // Tested first, so a file that cannot be loaded anyway brings no question.
    if (change.tooLarge) {
        document->stopFollowingDisk();
        warnGrownTooLarge(parent, name, change.size, DocumentFile::maxFileBytes);
        return false;
    }
    if (change.modified && !askReloadChanged(parent, name))
        return false;
    // A file both modified and grown large gets two questions in turn, and both need a yes.
    if (change.grownLarge && !askReloadGrown(parent, name, change.size)) {
        document->stopFollowingDisk();
        return false;
    }
    return true;
}
