/*
 * Turns "line" or "line:column" text, typed into a dialog or given on the command line, into a
 * Position, and moves an editor's cursor there. Lines and columns count from 1, and a column of 0
 * means that none was given. parse() checks the form but not the document's size; moveCursor()
 * does the clamping.
 */
#include "gotoline.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTextBlock>
#include <QTimer>

namespace GoToLine {

namespace {

// Accepts "12", " 12 : 5 " and also a colon at the end, as in "12:" or "12:5:". Nine digits at
// most keep the numbers within an int.
const QRegularExpression &positionPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^\\s*(\\d{1,9})\\s*(?::\\s*(\\d{1,9})\\s*)?:?\\s*$"));
    return pattern;
}

// The ways "NAME:12:5" splits into a name and a position, the longer
// position first: ("NAME", 12:5) and ("NAME:12", 5).
QList<FileRequest> splits(const QString &arg)
{
    // The name part is greedy, so "a:3:12:5" gives "a:3" with 12:5 here and "a:3:12" with 5 below.
    static const QRegularExpression lineAndColumn(QStringLiteral("^(.+):(\\d{1,9}):(\\d{1,9})$"));
    static const QRegularExpression lineOnly(QStringLiteral("^(.+):(\\d{1,9})$"));
    QList<FileRequest> result;
    QRegularExpressionMatch match = lineAndColumn.match(arg);
    if (match.hasMatch())
        result.append({match.captured(1), {match.captured(2).toInt(), match.captured(3).toInt()}});
    match = lineOnly.match(arg);
    if (match.hasMatch())
        result.append({match.captured(1), {match.captured(2).toInt(), 0}});
    return result;
}

} // namespace

Position parse(const QString &text)
{
    const QRegularExpressionMatch match = positionPattern().match(text);
    if (!match.hasMatch())
        return {};
    const int line = match.captured(1).toInt();
    if (line < 1)
        return {};
    // Without a column the second capture is empty and toInt() gives 0.
    return {line, match.captured(2).toInt()};
}

QList<FileRequest> fromArguments(const QStringList &args, const std::function<bool(const QString &)> &exists)
{
    QList<FileRequest> requests;
    Position pending;
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        // As the last argument, "+12" has no file to apply to, so it is taken as a name if such a
        // file exists and otherwise dropped. Of several in a row, the last one counts.
        if (arg.startsWith(QLatin1Char('+')) && parse(arg.mid(1)).isValid()
            && (i + 1 < args.size() || !exists(arg))) {
            pending = parse(arg.mid(1));
            continue;
        }
        FileRequest request{arg, pending};
        // A "+line" holds for the next file alone.
        pending = {};
        if (!exists(arg)) {
            for (const FileRequest &split : splits(arg)) {
                if (split.position.isValid() && exists(split.path)) {
                    // The position in the name replaces one given by "+line".
                    request = split;
                    break;
                }
            }
        }
        requests.append(request);
    }
    return requests;
}

void moveCursor(QPlainTextEdit *editor, Position position)
{
    if (!position.isValid())
        return;
    QTextDocument *document = editor->document();
    const QTextBlock block = document->findBlockByNumber(qMin(position.line, document->blockCount()) - 1);
    // A block's length includes its line separator, so five characters give length 6 and column 99
    // ends up at offset 5, after the text. Column 0 becomes -1 and is raised to 0.
    const int column = qBound(0, position.column - 1, block.length() - 1);
    QTextCursor cursor(block);
    cursor.setPosition(block.position() + column);
    editor->setTextCursor(cursor);
    editor->centerCursor();
    // A window not laid out yet (at start-up) has no height to centre in:
    // once the event loop has shown it, centre again.
    QPointer<QPlainTextEdit> later(editor);
    QTimer::singleShot(0, editor, [later] {
        if (later)
            later->centerCursor();
    });
}

Position ask(QWidget *parent, int currentLine, int lineCount)
{
    QInputDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("转到行"));
    dialog.setLabelText(QStringLiteral("行号（1–%1），或 行:列：").arg(lineCount));
    dialog.setTextValue(QString::number(currentLine));
    if (auto *edit = dialog.findChild<QLineEdit *>()) {
        // The digits may be missing, so an empty field or ":5" passes here; parse() then returns a
        // default Position.
        edit->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("\\s*\\d{0,9}\\s*(:\\s*\\d{0,9}\\s*)?")), edit));
        edit->selectAll();
    }
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return parse(dialog.textValue());
}

} // namespace GoToLine
