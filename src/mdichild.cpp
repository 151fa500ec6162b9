#include "mdichild.h"

#include "editorsettings.h"
#include "edittext.h"
#include "encodingprobe.h"
#include "highlighter.h"

#include <QApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPainter>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTextStream>

namespace {
const QColor gutterBackground(33, 33, 33, 255);
}

MdiChild::MdiChild(QWidget *parent)
    : QPlainTextEdit(parent)
    , settings(QCoreApplication::organizationName(), QCoreApplication::applicationName())
{
    // Room for the gutter until its width is first computed.
    setViewportMargins(50, 0, 0, 0);

    font = EditorSettings::fontFromString(settings.value(QStringLiteral("Font")).toString());
    QTextCharFormat format;
    format.setFont(font);
    mergeCurrentCharFormat(format);
    setTabStopDistance(4 * QFontMetrics(font).boundingRect(QStringLiteral("*")).width());

    connect(document(), &QTextDocument::contentsChanged, this, &MdiChild::contentsChange);

    lineNumberArea = new LineNumberArea(this);
    connect(this, &QPlainTextEdit::updateRequest, this, &MdiChild::updateLineNumberArea);
    connect(this, &QPlainTextEdit::blockCountChanged, this, &MdiChild::updateLineNumberAreaWidth);
}

bool MdiChild::loadFile(QString filename)
{
    path = filename;
    setWindowTitle(QFileInfo(filename).fileName() + QLatin1String("[*]"));
    scodec = EncodingProbe::probe(path);

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        showFileError(file.errorString());
        return false;
    }

    QPalette p = palette();
    p.setColor(QPalette::Text,
               intToColor(settings.value(QStringLiteral("ColorTextGeneral"), 0xFFFFFF).toInt()));
    p.setBrush(QPalette::Base,
               QBrush(intToColor(settings.value(QStringLiteral("ColorBaseGeneral"), 0).toInt())));
    setPalette(p);

    QTextStream in(&file);
    if (QTextCodec *codec = EncodingProbe::codecFor(scodec))
        in.setCodec(codec);
    QString text = in.readAll();
    file.close();
    // Some codecs hand the byte-order mark on as a character; it is no text.
    if (text.startsWith(QChar::ByteOrderMark))
        text.remove(0, 1);

    setPlainText(text);
    // Putting the text in passes through contentsChanged while the document
    // still counts as modified; the file as loaded is not.
    document()->setModified(false);
    setWindowModified(false);
    new Highlighter(document());
    showMaximized();
    zoomIn(4);
    return true;
}

bool MdiChild::save()
{
    // The new text goes to a temporary file that replaces the old one only
    // once it is completely written, so a failed save leaves the file as it
    // was. Where no temporary file can be made beside it (a read-only
    // folder), the file is written in place instead.
    QSaveFile file(path);
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly)) {
        showFileError(file.errorString());
        return false;
    }
    QTextStream out(&file);
    out << toPlainText();
    out.flush();
    if (out.status() != QTextStream::Ok || !file.commit()) {
        showFileError(file.errorString());
        return false;
    }
    setWindowTitle(QFileInfo(path).fileName() + QLatin1String("[*]"));
    setWindowModified(false);
    return true;
}

void MdiChild::showFileError(const QString &reason)
{
    QMessageBox::warning(this, QStringLiteral("错误"),
                         QStringLiteral(" %1:\n%2").arg(path, reason), QMessageBox::Ok);
}

QColor MdiChild::intToColor(int value)
{
    return EditorSettings::intToColor(value);
}

void MdiChild::contentsChange()
{
    setWindowModified(document()->isModified());
}

void MdiChild::setReadOnlyA(bool b)
{
    setReadOnly(b);
}

// --- Editing keys -----------------------------------------------------------

void MdiChild::insertAtCursor(const QString &text)
{
    QTextCursor cursor = textCursor();
    cursor.insertText(text);
}

void MdiChild::insertBracketPair(const QString &pair)
{
    insertPlainText(pair);
    moveCursor(QTextCursor::Left, QTextCursor::MoveAnchor);
}

void MdiChild::keyPressEvent(QKeyEvent *e)
{
    const bool control = e->modifiers() & Qt::ControlModifier;
    // Only the rules that rewrite the selection read it: most keys need not.
    const auto selected = [this] { return textCursor().selection().toPlainText(); };

    switch (e->key()) {
    case Qt::Key_ParenLeft:
        insertBracketPair(QStringLiteral("()"));
        return;
    case Qt::Key_BraceLeft:
        insertBracketPair(QStringLiteral("{}"));
        return;
    case Qt::Key_BracketLeft:
        insertBracketPair(QStringLiteral("[]"));
        return;
    case Qt::Key_Slash:
        if (!control)
            break;
        insertAtCursor(EditText::toggleLineComments(selected()));
        return;
    case Qt::Key_Asterisk:
        if (!control)
            break;
        insertAtCursor(EditText::toggleBlockComment(selected()));
        return;
    case Qt::Key_Enter:
    case Qt::Key_Return: {
        const QString line = textCursor().block().text();
        qDebug() << EditText::leadingWhitespace(line);
        insertAtCursor(EditText::lineBreakFor(line));
        return;
    }
    case Qt::Key_Tab:
        insertAtCursor(EditText::indentLines(selected()));
        return;
    default:
        break;
    }
    QPlainTextEdit::keyPressEvent(e);
}

// --- Wheel zoom -------------------------------------------------------------

void MdiChild::wheelEvent(QWheelEvent *e)
{
    if (QGuiApplication::keyboardModifiers() != Qt::ControlModifier) {
        QPlainTextEdit::wheelEvent(e);
        return;
    }
    const QPoint angle = e->angleDelta();
    zoomText(angle.y() != 0 ? angle.y() : angle.x());
}

void MdiChild::zoomText(int delta)
{
    // The new size is a format change of the whole document, which Qt counts
    // as a modification; the text itself stays as it was, and so does the mark.
    const bool documentWasModified = document()->isModified();
    const bool windowWasModified = isWindowModified();
    const QTextCursor kept = textCursor();
    selectAll();
    const qreal size = textCursor().charFormat().fontPointSize();
    qDebug() << size;
    if (delta > 0 || size > 1) {
        QTextCharFormat format;
        format.setFontPointSize(delta > 0 ? size + 1 : size - 1);
        mergeCurrentCharFormat(format);
    }
    // Taken after the change, so that the gutter shows the new size at once.
    font = currentCharFormat().font();
    setTextCursor(kept);
    document()->setModified(documentWasModified);
    setWindowModified(windowWasModified);
    updateLineNumberAreaWidth(0);
    lineNumberArea->update();
}

// --- Line-number gutter -----------------------------------------------------

int MdiChild::lineNumberAreaWidth()
{
    int max = qMax(1, blockCount());
    int digits = 1;
    while (max >= 10) {
        max /= 10;
        ++digits;
    }
    return QFontMetrics(font).horizontalAdvance(QLatin1Char('9')) * digits + 5;
}

void MdiChild::updateLineNumberAreaWidth(int /*newBlockCount*/)
{
    setViewportMargins(lineNumberAreaWidth(), 0, 0, 0);
    // The gutter grows with the margin; otherwise a new digit would be drawn
    // outside it until the next resize of the editor.
    placeLineNumberArea();
}

void MdiChild::updateLineNumberArea(const QRect &rect, int dy)
{
    if (dy)
        lineNumberArea->scroll(0, dy);
    else
        lineNumberArea->update(0, rect.y(), lineNumberArea->width(), rect.height());

    if (rect.contains(viewport()->rect()))
        updateLineNumberAreaWidth(0);
}

void MdiChild::resizeEvent(QResizeEvent *e)
{
    QPlainTextEdit::resizeEvent(e);
    placeLineNumberArea();
}

void MdiChild::placeLineNumberArea()
{
    const QRect cr = contentsRect();
    lineNumberArea->setGeometry(QRect(cr.left(), cr.top(), lineNumberAreaWidth(), cr.height()));
}

void MdiChild::lineNumberAreaPaintEvent(QPaintEvent *event)
{
    QPainter painter(lineNumberArea);
    painter.fillRect(event->rect(), QBrush(gutterBackground, Qt::SolidPattern));
    painter.setPen(Qt::white);
    painter.setFont(font);
    const QFontMetrics metrics(font);

    QTextBlock block = firstVisibleBlock();
    int number = block.blockNumber();
    int top = int(blockBoundingGeometry(block).translated(contentOffset()).top());
    int bottom = top + int(blockBoundingRect(block).height());

    while (block.isValid() && top <= event->rect().bottom()) {
        if (block.isVisible() && bottom >= event->rect().top()) {
            const QString text = QString::number(number + 1);
            painter.drawText(0, top, lineNumberArea->width(), metrics.boundingRect(text).height(),
                             Qt::AlignRight, text);
        }
        block = block.next();
        top = bottom;
        bottom = top + int(blockBoundingRect(block).height());
        ++number;
    }
}

LineNumberArea::LineNumberArea(MdiChild *editor)
    : QWidget(editor)
    , mdiChild(editor)
{
}

QSize LineNumberArea::sizeHint() const
{
    return QSize(mdiChild->lineNumberAreaWidth(), 0);
}

void LineNumberArea::paintEvent(QPaintEvent *event)
{
    mdiChild->lineNumberAreaPaintEvent(event);
}
