#include "findinfilescontroller.h"

#include "findinfilesdialog.h"
#include "mdichild.h"
#include "outputformat.h"
#include "outputlinks.h"
#include "outputwriter.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QShortcut>
#include <QTextBlock>
#include <QTextBrowser>
#include <QUrl>

using OutputFormat::Channel;
using OutputFormat::Run;

namespace {

const QString scheme = QStringLiteral("found:");
// Result lines go into the pane this many to a piece.
const int linesPerPiece = 100;

Run run(const QString &text, Channel channel = Channel::Output)
{
    Run r;
    r.text = text;
    r.channel = channel;
    return r;
}

} // namespace

FindInFilesController::FindInFilesController(const Widgets &widgets, const Hooks &windowHooks, QObject *parent)
    : QObject(parent)
    , ui(widgets)
    , hooks(windowHooks)
    , finder(new FindInFiles(this))
{
    finder->setObjectName(QStringLiteral("findInFiles"));
    connect(finder, &FindInFiles::found, this, &FindInFilesController::showBatch);
    connect(finder, &FindInFiles::finished, this, &FindInFilesController::showSummary);
    // A run takes the pane: the search that wrote there ends.
    connect(ui.output, &OutputWriter::cleared, this, [this] {
        if (!clearing)
            finder->stop();
    });
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), ui.pane, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, &FindInFilesController::stop);
}

bool FindInFilesController::isSearching() const
{
    return finder->isRunning();
}

void FindInFilesController::open()
{
    if (!dialog)
        dialog = new FindInFilesDialog(ui.window);
    FindInFiles::Request request = last;
    if (MdiChild *child = hooks.activeDocument()) {
        if (!child->path.isEmpty())
            request.folder = QFileInfo(child->path).absolutePath();
        const QString selected = child->textCursor().selectedText();
        if (!selected.isEmpty() && !selected.contains(QChar::ParagraphSeparator))
            request.query = TextSearch::Query(selected, request.query.options());
    }
    if (request.folder.isEmpty())
        request.folder = QDir::currentPath();
    dialog->setRequest(request);
    if (dialog->exec() != QDialog::Accepted)
        return;
    start(dialog->request());
}

void FindInFilesController::start(const FindInFiles::Request &request)
{
    last = request;
    ui.showPane->setChecked(true);
    clearing = true;
    ui.output->clear();
    clearing = false;
    QString head = QStringLiteral("在 %1 中查找“%2”").arg(QDir::toNativeSeparators(request.folder), request.query.term());
    if (!request.patterns.isEmpty())
        head += QStringLiteral("（%1）").arg(request.patterns.join(QLatin1Char(';')));
    ui.output->addLine(head);
    listed = 0;
    ui.stop->setEnabled(true);
    finder->start(request);
}

void FindInFilesController::stop()
{
    finder->stop();
}

void FindInFilesController::showBatch(const QVector<FindInFiles::FileMatches> &batch)
{
    const QDir folder(last.folder);
    QVector<Run> runs;
    int lines = 0;
    int pieces = 0;
    for (const FindInFiles::FileMatches &file : batch) {
        const QString shown = QDir::toNativeSeparators(folder.relativeFilePath(file.path));
        for (const FindInFiles::Match &match : file.matches) {
            Run link = run(shown + QLatin1Char(':') + QString::number(match.line));
            link.href = hrefFor(file.path, match);
            runs.append(link);
            runs.append(run(QStringLiteral(": ") + match.text.left(match.textStart)));
            Run found = run(match.text.mid(match.textStart, match.length));
            found.bold = true;
            runs.append(found);
            runs.append(run(match.text.mid(match.textStart + match.length) + QLatin1Char('\n')));
            if (++lines == linesPerPiece) {
                ui.output->addRuns(runs);
                runs.clear();
                lines = 0;
                ++pieces;
            }
        }
    }
    ui.output->addRuns(runs);
    // The rest is only counted: the pane says so while the search goes on.
    if (listed < last.listLimit && listed + lines + pieces * linesPerPiece >= last.listLimit)
        ui.output->addLine(QStringLiteral("只列出前 %1 行，其余的只计数，仍在查找……").arg(last.listLimit));
    listed += lines + pieces * linesPerPiece;
}

void FindInFilesController::showSummary(const FindInFiles::Summary &summary)
{
    ui.output->addLine(summaryLine(summary));
    ui.stop->setEnabled(hooks.runBusy && hooks.runBusy());
    emit searchFinished();
}

QString FindInFilesController::summaryLine(const FindInFiles::Summary &summary)
{
    QString line = summary.stopped ? QStringLiteral("已停止：") : QString();
    line += QStringLiteral("找到 %1 行，在 %2 个文件中（搜索了 %3 个文件")
                .arg(summary.lines)
                .arg(summary.filesWithMatches)
                .arg(summary.filesSearched);
    if (summary.binarySkipped > 0)
        line += QStringLiteral("，跳过了 %1 个二进制文件").arg(summary.binarySkipped);
    if (summary.unreadable > 0)
        line += QStringLiteral("，%1 个文件无法读取").arg(summary.unreadable);
    line += QStringLiteral("，用时 %1 秒）").arg(summary.milliseconds / 1000.0, 0, 'f', 2);
    if (summary.listed < summary.lines)
        line += QStringLiteral("；只列出了前 %1 行").arg(summary.listed);
    return line;
}

QString FindInFilesController::hrefFor(const QString &path, const FindInFiles::Match &match)
{
    return scheme
           + OutputLinks::hrefFor(QStringLiteral("%1:%2:%3:%4").arg(path).arg(match.line).arg(match.column + 1).arg(match.length));
}

FindInFilesController::Target FindInFilesController::parseTarget(const QString &text)
{
    Target target;
    if (!text.startsWith(scheme))
        return target;
    QStringList parts = text.mid(scheme.size()).split(QLatin1Char(':'));
    if (parts.size() < 4)
        return target;
    bool ok[3];
    target.length = parts.takeLast().toInt(&ok[2]);
    target.column = parts.takeLast().toInt(&ok[1]) - 1;
    target.line = parts.takeLast().toInt(&ok[0]);
    target.path = parts.join(QLatin1Char(':'));
    target.valid = ok[0] && ok[1] && ok[2] && !target.path.isEmpty() && target.line > 0 && target.column >= 0;
    return target;
}

bool FindInFilesController::openLink(const QUrl &url)
{
    const Target target = parseTarget(OutputLinks::targetText(url));
    if (!target.valid)
        return false;
    hooks.showFile(target.path);
    MdiChild *child = hooks.activeDocument();
    if (!child || QFileInfo(child->path).canonicalFilePath() != QFileInfo(target.path).canonicalFilePath())
        return true;
    // Every line within reach.
    child->finishLoading();
    QTextDocument *document = child->document();
    const QTextBlock block = document->findBlockByNumber(qBound(1, target.line, document->blockCount()) - 1);
    const int end = block.length() - 1;
    const int start = qMin(target.column, end);
    QTextCursor cursor(block);
    cursor.setPosition(block.position() + start);
    cursor.setPosition(block.position() + qMin(end, start + target.length), QTextCursor::KeepAnchor);
    child->setFocus();
    child->setTextCursor(cursor);
    return true;
}
