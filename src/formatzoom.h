#ifndef FORMATZOOM_H
#define FORMATZOOM_H

#include <QFont>

class QPlainTextEdit;
class QTextDocument;

// The zoom of a text whose formats carry font sizes of their own.
namespace FormatZoom {
// Text given a font of its own (the font command on a selection) keeps its
// size through a change of the default font; the zoom then sets one size for
// the whole text in its formats, the slow way.
bool hasOwnFontSizes(const QTextDocument *document);
// One point larger (`delta` > 0) or smaller in the whole text's formats;
// returns the font the text is in now. The cursor stays.
QFont step(QPlainTextEdit *editor, int delta);
// One size for the whole text in its formats. The cursor stays.
void setSize(QPlainTextEdit *editor, qreal size);
}

#endif
