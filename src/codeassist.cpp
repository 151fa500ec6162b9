#include "codeassist.h"

#include "diagnosticsview.h"
#include "documentmanager.h"
#include "editorassist.h"
#include "languageservices.h"
#include "mdichild.h"
#include "splitview.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTextBlock>
#include <QUrl>

namespace {
const int backSteps = 50;
}

CodeAssist::CodeAssist(QMdiArea *area, std::function<MdiChild *(const QString &)> showFile, bool enabled,
                       const QList<LspServerTable::Server> &table, QObject *parent)
    : QObject(parent)
    , area(area)
    , showFile(std::move(showFile))
    , languageServices(new LanguageServices(table, this))
    , count(new QLabel)
{
    count->setObjectName(QStringLiteral("diagnosticsCount"));
    count->setStyleSheet(QStringLiteral("padding:0px 3px;"));
    languageServices->setEnabled(enabled);
    connect(languageServices, &LanguageServices::message, this, &CodeAssist::message);
    connect(area, &QMdiArea::subWindowActivated, this, &CodeAssist::showCount);
}

void CodeAssist::attach(MdiChild *child)
{
    if (assistOf(child))
        return;
    auto *assist = new EditorAssist(child, languageServices);
    assist->setObjectName(QStringLiteral("editorAssist"));
    connect(assist, &EditorAssist::definitionWanted, this, &CodeAssist::goToDefinition);
    connect(assist->diagnostics(), &DiagnosticsView::changed, this, &CodeAssist::showCount);
    // A second view of a split document: the count follows the view in use.
    if (SplitView *split = SplitView::of(SplitView::windowOf(child)))
        connect(split, &SplitView::activeViewChanged, this, &CodeAssist::showCount, Qt::UniqueConnection);
    languageServices->attach(child->documentModel());
}

EditorAssist *CodeAssist::assistOf(const MdiChild *child)
{
    return child ? child->findChild<EditorAssist *>(QStringLiteral("editorAssist"), Qt::FindDirectChildrenOnly)
                 : nullptr;
}

void CodeAssist::setEnabled(bool on)
{
    languageServices->setEnabled(on);
}

void CodeAssist::shutDown()
{
    languageServices->shutDown();
}

MdiChild *CodeAssist::activeView() const
{
    return SplitView::activeView(area->currentSubWindow());
}

void CodeAssist::showCount()
{
    const EditorAssist *assist = assistOf(activeView());
    count->setText(assist ? assist->diagnostics()->countText() : QString());
}

void CodeAssist::stepDiagnostic(bool forward)
{
    MdiChild *view = activeView();
    const EditorAssist *assist = assistOf(view);
    if (!assist)
        return;
    const int position = view->textCursor().position();
    const int target = forward ? assist->diagnostics()->next(position) : assist->diagnostics()->previous(position);
    if (target < 0)
        return;
    QTextCursor cursor = view->textCursor();
    cursor.setPosition(target);
    view->setTextCursor(cursor);
    view->centerCursor();
    const QString tip = assist->diagnostics()->tipAt(target);
    if (!tip.isEmpty())
        emit message(tip);
}

void CodeAssist::complete()
{
    if (EditorAssist *assist = assistOf(activeView()))
        assist->complete();
}

// The definition's place: a Location, a list of them, or LocationLinks.
void CodeAssist::goToDefinition()
{
    MdiChild *view = activeView();
    if (!assistOf(view))
        return;
    QPointer<MdiChild> from(view);
    QPointer<CodeAssist> self(this);
    const bool asked = languageServices->request(
        view->documentModel(), QStringLiteral("textDocument/definition"), view->textCursor().position(),
        [self, from](const QJsonValue &result) {
            if (!self || !from)
                return;
            const QJsonArray list = result.toArray();
            QJsonObject location = result.isArray() ? (list.isEmpty() ? QJsonObject() : list.at(0).toObject())
                                                    : result.toObject();
            QString uri = location.value(QStringLiteral("uri")).toString();
            QJsonObject range = location.value(QStringLiteral("range")).toObject();
            if (uri.isEmpty()) {
                uri = location.value(QStringLiteral("targetUri")).toString();
                range = location.value(QStringLiteral("targetSelectionRange")).toObject();
            }
            if (uri.isEmpty()) {
                emit self->message(QStringLiteral("未找到定义"));
                return;
            }
            const QJsonObject start = range.value(QStringLiteral("start")).toObject();
            self->jump(from, uri, start.value(QStringLiteral("line")).toInt(),
                       start.value(QStringLiteral("character")).toInt());
        });
    if (!asked)
        emit message(QStringLiteral("没有语言服务：无法查找定义"));
}

void CodeAssist::jump(MdiChild *from, const QString &uri, int line, int character)
{
    back.append({from, from->path, from->textCursor().position()});
    while (back.size() > backSteps)
        back.removeFirst();
    MdiChild *target = from;
    if (uri != languageServices->uriOf(from->documentModel())) {
        const QString file = QUrl(uri).toLocalFile();
        target = file.isEmpty() ? nullptr : showFile(file);
        if (!target) {
            back.removeLast();
            return;
        }
    }
    moveTo(target, line, character);
}

void CodeAssist::moveTo(MdiChild *view, int line, int character)
{
    if (view->isLoading()) {
        view->goTo({line + 1, character + 1});
        return;
    }
    QTextCursor cursor = view->textCursor();
    cursor.setPosition(LspPositions::toDocument(view->document(), {line, character}));
    view->setTextCursor(cursor);
    view->centerCursor();
    view->setFocus();
}

void CodeAssist::goBack()
{
    while (!back.isEmpty()) {
        const Place place = back.takeLast();
        MdiChild *view = place.view;
        if (view) {
            if (QMdiSubWindow *window = SplitView::windowOf(view))
                area->setActiveSubWindow(window);
        } else if (!place.path.isEmpty()) {
            view = showFile(place.path);
        }
        if (!view)
            continue;
        QTextCursor cursor = view->textCursor();
        cursor.setPosition(qBound(0, place.position, view->document()->characterCount() - 1));
        view->setTextCursor(cursor);
        view->centerCursor();
        view->setFocus();
        return;
    }
}
