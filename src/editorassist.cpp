#include "editorassist.h"

#include "completionpopup.h"
#include "diagnosticsview.h"
#include "languages.h"
#include "languageservices.h"
#include "mdichild.h"

#include <KSyntaxHighlighting/Repository>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTextBlock>
#include <QToolTip>

namespace {

// The words taken from the text around the cursor, where the text is long.
const int wordsAround = 500000;

// A hover's contents: markup, a marked string or a list of them.
QString hoverText(const QJsonValue &contents)
{
    if (contents.isString())
        return contents.toString();
    if (contents.isArray()) {
        QStringList parts;
        for (const QJsonValue &part : contents.toArray())
            parts.append(hoverText(part));
        parts.removeAll(QString());
        return parts.join(QLatin1Char('\n'));
    }
    return contents.toObject().value(QStringLiteral("value")).toString();
}

} // namespace

EditorAssist::EditorAssist(MdiChild *editor, LanguageServices *services)
    : QObject(editor)
    , editor(editor)
    , services(services)
    , diagnosticsView(new DiagnosticsView(editor, services))
    , completionPopup(new CompletionPopup(editor))
{
    hoverTimer.setSingleShot(true);
    hoverTimer.setInterval(hoverDelayMs);
    connect(&hoverTimer, &QTimer::timeout, this, &EditorAssist::hover);
    editor->installEventFilter(this);
    editor->viewport()->installEventFilter(this);
    editor->viewport()->setMouseTracking(true);
}

// The point is on a letter, digit or underscore of the text (not past the
// end of its line).
bool EditorAssist::onName(const QPoint &point) const
{
    const QTextCursor at = editor->cursorForPosition(point);
    const QTextBlock block = at.block();
    const QString text = block.text();
    const QRect caret = editor->cursorRect(at);
    // The character the point is over: the one after the nearest boundary
    // when the point is right of it, else the one before.
    const int index = point.x() >= caret.center().x() ? at.positionInBlock() : at.positionInBlock() - 1;
    if (index < 0 || index >= text.size())
        return false;
    const QChar c = text.at(index);
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

bool EditorAssist::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == editor) {
        if (event->type() == QEvent::KeyPress) {
            hoverTimer.stop();
            const auto *key = static_cast<QKeyEvent *>(event);
            const QString text = key->text();
            if (text.size() == 1 && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
                && text.at(0).isPrint()) {
                // Looked at once the editor has put the character in.
                QPointer<EditorAssist> self(this);
                QMetaObject::invokeMethod(
                    this, [self, text] { if (self) self->typed(text); }, Qt::QueuedConnection);
            }
        }
        return false;
    }
    switch (event->type()) {
    case QEvent::MouseMove:
        hoverPoint = static_cast<QMouseEvent *>(event)->pos();
        hoverTimer.start();
        break;
    case QEvent::Leave:
    case QEvent::MouseButtonPress:
        hoverTimer.stop();
        if (event->type() == QEvent::MouseButtonPress) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            // On a name a server can look up: its definition; elsewhere
            // Ctrl+click is left to the extra cursors.
            if (mouse->button() == Qt::LeftButton && (mouse->modifiers() & Qt::ControlModifier)
                && services->hasServer(editor->documentModel()) && onName(mouse->pos())) {
                editor->setTextCursor(editor->cursorForPosition(mouse->pos()));
                emit definitionWanted();
                return true;
            }
        }
        break;
    case QEvent::ToolTip:
        // The tool tips come from hover().
        return true;
    default:
        break;
    }
    return false;
}

// After a character typed: three letters of a name, or ".", "->", "::".
void EditorAssist::typed(const QString &text)
{
    if (completionPopup->isOpen() || editor->isReadOnly())
        return;
    const QTextCursor cursor = editor->textCursor();
    if (cursor.hasSelection())
        return;
    const int position = cursor.position();
    const QString line = cursor.block().text();
    const int index = position - cursor.block().position();
    if (index <= 0 || index > line.size() || line.at(index - 1) != text.at(0))
        return;
    const QChar c = text.at(0);
    bool wanted = false;
    if (CompletionPopup::isWordCharacter(c)) {
        // Prose is not completed unasked: only source code, or a server's.
        if (editor->language() == Languages::plainText && !services->hasServer(editor->documentModel()))
            return;
        const int start = CompletionPopup::wordStartBefore(editor, position);
        wanted = position - start == 3 && !line.at(start - cursor.block().position()).isDigit();
    } else if (services->hasServer(editor->documentModel())) {
        const QChar before = index >= 2 ? line.at(index - 2) : QChar();
        wanted = c == QLatin1Char('.') || (c == QLatin1Char('>') && before == QLatin1Char('-'))
                 || (c == QLatin1Char(':') && before == QLatin1Char(':'));
    }
    if (wanted)
        complete();
}

void EditorAssist::complete()
{
    const int position = editor->textCursor().position();
    const int start = CompletionPopup::wordStartBefore(editor, position);
    const int serial = ++completionSerial;
    Document *document = editor->documentModel();
    if (completionRequest)
        services->cancel(document, completionRequest);
    completionRequest = 0;
    QPointer<EditorAssist> self(this);
    const bool asked = services->request(
        document, QStringLiteral("textDocument/completion"), position,
        [self, serial, start](const QJsonValue &result) {
            if (!self || serial != self->completionSerial)
                return;
            self->completionRequest = 0;
            // The cursor went on to another word meanwhile: a late answer.
            const int now = self->editor->textCursor().position();
            if (now < start || CompletionPopup::wordStartBefore(self->editor, now) != start)
                return;
            self->completionPopup->open(CompletionPopup::fromServer(result), start);
        },
        &completionRequest);
    if (asked)
        return;
    QTextDocument *text = editor->document();
    QString words;
    if (text->characterCount() <= 2 * wordsAround) {
        words = text->toPlainText();
    } else {
        QTextCursor around(text);
        around.setPosition(qMax(0, position - wordsAround));
        around.setPosition(qMin(text->characterCount() - 1, position + wordsAround), QTextCursor::KeepAnchor);
        words = around.selectedText();
    }
    const QTextBlock block = editor->textCursor().block();
    const QString typed = block.text().mid(start - block.position(), position - start);
    completionPopup->open(CompletionPopup::fromWords(words, keywords(editor->language(), editor->path), typed),
                          start);
}

QStringList EditorAssist::keywords(const QString &language, const QString &path)
{
    KSyntaxHighlighting::Definition definition;
    if (language == Languages::cpp) {
        definition = Languages::repository().definitionForName(
            QFileInfo(path).suffix() == QLatin1String("c") ? QStringLiteral("C") : QStringLiteral("C++"));
    } else {
        definition = Languages::definition(language);
    }
    QStringList words;
    if (!definition.isValid())
        return words;
    for (const QString &list : definition.keywordLists())
        words += definition.keywordList(list);
    words.removeDuplicates();
    return words;
}

void EditorAssist::hover()
{
    const QPoint point = hoverPoint;
    const QTextCursor cursor = editor->cursorForPosition(point);
    // Only over text, not past a line's end.
    const QRect rect = editor->cursorRect(cursor);
    if (qAbs(rect.center().x() - point.x()) > 2 * editor->fontMetrics().averageCharWidth() + rect.width())
        return;
    const int position = cursor.position();
    const QString tip = diagnosticsView->tipAt(position);
    const int serial = ++hoverSerial;
    QPointer<EditorAssist> self(this);
    const bool asked = services->request(editor->documentModel(), QStringLiteral("textDocument/hover"), position,
                                         [self, serial, tip, point](const QJsonValue &result) {
                                             if (!self || serial != self->hoverSerial || self->hoverPoint != point)
                                                 return;
                                             QString text = hoverText(result.toObject().value(
                                                 QStringLiteral("contents"))).trimmed();
                                             if (!tip.isEmpty())
                                                 text = text.isEmpty() ? tip : tip + QStringLiteral("\n\n") + text;
                                             self->showTip(text);
                                         });
    if (!asked)
        showTip(tip);
}

void EditorAssist::showTip(const QString &text)
{
    if (text.isEmpty())
        return;
    QToolTip::showText(editor->viewport()->mapToGlobal(hoverPoint), text, editor->viewport());
}
