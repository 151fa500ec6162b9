#include "diagnosticsview.h"

#include "languageservices.h"
#include "mdichild.h"
#include "selectionlayers.h"

#include <QPainter>
#include <QTextBlock>

#include <algorithm>

namespace {

QColor severityColor(int severity)
{
    return severity <= 1 ? QColor(230, 40, 40) : QColor(230, 190, 0);
}

} // namespace

DiagnosticsView::DiagnosticsView(MdiChild *editor, LanguageServices *services)
    : QObject(editor)
    , editor(editor)
    , services(services)
{
    connect(services, &LanguageServices::diagnosticsChanged, this, [this](Document *document) {
        if (document == this->editor->documentModel())
            show();
    });
    // The text put in anew (a file read again as it was): the marks
    // collapsed with the old text; the server's places still hold.
    connect(editor->document(), &QTextDocument::contentsChange, this, [this](int position, int, int added) {
        if (!shown.isEmpty() && position == 0 && added >= this->editor->document()->characterCount() - 1)
            show();
    });
    editor->gutter()->setMarkPainter(
        [this](QPainter &painter, int line, const QRect &rect) { paintMark(painter, line, rect); });
    show();
}

QString DiagnosticsView::countText(int errors, int warnings)
{
    if (!errors && !warnings)
        return QString();
    return QStringLiteral("%1 个错误，%2 个警告").arg(errors).arg(warnings);
}

QString DiagnosticsView::countText() const
{
    return countText(errors, warnings);
}

void DiagnosticsView::show()
{
    QTextDocument *document = editor->document();
    const QList<LanguageServices::Diagnostic> found = services->diagnostics(editor->documentModel());
    shown.clear();
    lineSeverity.clear();
    errors = 0;
    warnings = 0;
    QList<QTextEdit::ExtraSelection> selections;
    for (const LanguageServices::Diagnostic &diagnostic : found) {
        if (diagnostic.severity > 2)
            continue;
        diagnostic.severity <= 1 ? ++errors : ++warnings;
        int start = LspPositions::toDocument(document, diagnostic.start);
        int end = LspPositions::toDocument(document, diagnostic.end);
        // An empty range underlines the character it stands before (or the
        // last one of its line).
        if (end <= start) {
            const QTextBlock block = document->findBlock(start);
            const int lineEnd = block.position() + block.length() - 1;
            if (start < lineEnd) {
                end = start + 1;
            } else if (start > block.position()) {
                end = start;
                --start;
            }
        }
        QTextCursor range(document);
        range.setPosition(start);
        range.setPosition(end, QTextCursor::KeepAnchor);
        QString tip = diagnostic.message;
        if (!diagnostic.source.isEmpty())
            tip += QStringLiteral("（%1）").arg(diagnostic.source);
        shown.append({range, diagnostic.severity, tip});
        const int line = document->findBlock(start).blockNumber();
        lineSeverity[line] = qMin(lineSeverity.value(line, 9), diagnostic.severity);

        QTextEdit::ExtraSelection selection;
        selection.cursor = range;
        selection.format.setUnderlineStyle(QTextCharFormat::WaveUnderline);
        selection.format.setUnderlineColor(severityColor(diagnostic.severity));
        selection.format.setToolTip(tip);
        selections.append(selection);
    }
    SelectionLayers::setLayer(editor, SelectionLayers::Diagnostics, selections);
    editor->gutter()->update();
    emit changed();
}

void DiagnosticsView::paintMark(QPainter &painter, int line, const QRect &rect) const
{
    int severity = lineSeverity.value(line, 0);
    // A folded line stands for the lines it hides: the worst of their marks
    // is shown beside it.
    QTextBlock hidden = editor->document()->findBlockByNumber(line).next();
    if (!lineSeverity.isEmpty() && hidden.isValid() && !hidden.isVisible()) {
        const int first = hidden.blockNumber();
        while (hidden.isValid() && !hidden.isVisible())
            hidden = hidden.next();
        const int end = hidden.isValid() ? hidden.blockNumber() : editor->document()->blockCount();
        for (auto it = lineSeverity.constBegin(); it != lineSeverity.constEnd(); ++it) {
            if (it.key() >= first && it.key() < end && (!severity || it.value() < severity))
                severity = it.value();
        }
    }
    if (!severity)
        return;
    painter.fillRect(QRect(rect.left(), rect.top() + 1, 3, rect.height() - 2), severityColor(severity));
}

QString DiagnosticsView::tipAt(int position) const
{
    QStringList tips;
    for (const Shown &diagnostic : shown) {
        if (position >= diagnostic.range.selectionStart() && position < diagnostic.range.selectionEnd())
            tips.append(diagnostic.tip);
    }
    return tips.join(QLatin1Char('\n'));
}

int DiagnosticsView::next(int position) const
{
    QList<int> starts;
    for (const Shown &diagnostic : shown)
        starts.append(diagnostic.range.selectionStart());
    if (starts.isEmpty())
        return -1;
    std::sort(starts.begin(), starts.end());
    const auto after = std::upper_bound(starts.begin(), starts.end(), position);
    return after == starts.end() ? starts.first() : *after;
}

int DiagnosticsView::previous(int position) const
{
    QList<int> starts;
    for (const Shown &diagnostic : shown)
        starts.append(diagnostic.range.selectionStart());
    if (starts.isEmpty())
        return -1;
    std::sort(starts.begin(), starts.end());
    const auto before = std::lower_bound(starts.begin(), starts.end(), position);
    return before == starts.begin() ? starts.last() : *(before - 1);
}
