#ifndef SELECTIONLAYERS_H
#define SELECTIONLAYERS_H

#include <QList>
#include <QTextEdit>
#include <QTextFormat>

class QPlainTextEdit;

// An editor has one list of extra selections, which several features draw
// into (the find marks, the current line, the matching bracket, the
// diagnostics, the extra cursors). Each feature owns one layer: its
// selections carry the layer's property, and setting a layer replaces only
// the selections of that layer, keeping the others in their order.
namespace SelectionLayers {

enum Layer {
    CurrentLine = QTextFormat::UserProperty + 0x5300,
    FindMarks = QTextFormat::UserProperty + 0x4d46, // the value find marks always used
    BracketMatch = QTextFormat::UserProperty + 0x5301,
    Diagnostics = QTextFormat::UserProperty + 0x5302,
    ExtraCursors = QTextFormat::UserProperty + 0x5303,
};

// Lower layers are drawn first, so a find mark shows over the current line.
int drawOrder(int layer);

// Marks `selections` as belonging to `layer` and puts them in place of the
// layer's old ones; the list is left alone when both are empty.
void setLayer(QPlainTextEdit *editor, Layer layer, QList<QTextEdit::ExtraSelection> selections);
// The selections of one layer.
QList<QTextEdit::ExtraSelection> layer(const QPlainTextEdit *editor, Layer layer);
// The list as setLayer() keeps it: `kept` with `layer`'s selections
// replaced by `selections`, sorted by drawOrder (stable), pure.
QList<QTextEdit::ExtraSelection> merged(const QList<QTextEdit::ExtraSelection> &kept, Layer layer,
                                        const QList<QTextEdit::ExtraSelection> &selections);

} // namespace SelectionLayers

#endif
