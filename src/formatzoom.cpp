#include "formatzoom.h"

#include <QDebug>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

bool FormatZoom::hasOwnFontSizes(const QTextDocument *document)
{
    const QVector<QTextFormat> formats = document->allFormats();
    return std::any_of(formats.begin(), formats.end(), [](const QTextFormat &format) {
        return format.isCharFormat()
            && (format.hasProperty(QTextFormat::FontPointSize) || format.hasProperty(QTextFormat::FontPixelSize));
    });
}

QFont FormatZoom::step(QPlainTextEdit *editor, int delta)
{
    const QTextCursor kept = editor->textCursor();
    editor->selectAll();
    const qreal size = editor->textCursor().charFormat().font().resolve(editor->font()).pointSizeF();
    qDebug() << size;
    if (delta > 0 || size > 1) {
        QTextCharFormat format;
        format.setFontPointSize(delta > 0 ? size + 1 : size - 1);
        editor->mergeCurrentCharFormat(format);
    }
    const QFont now = editor->currentCharFormat().font().resolve(editor->font());
    editor->setTextCursor(kept);
    return now;
}

void FormatZoom::setSize(QPlainTextEdit *editor, qreal size)
{
    const QTextCursor kept = editor->textCursor();
    editor->selectAll();
    QTextCharFormat format;
    format.setFontPointSize(size);
    editor->mergeCurrentCharFormat(format);
    editor->setTextCursor(kept);
}
