#include "selectionlayers.h"

#include <QPlainTextEdit>

#include <algorithm>

namespace SelectionLayers {

namespace {

const Layer allLayers[] = {CurrentLine, FindMarks, BracketMatch, Diagnostics, ExtraCursors};

int layerOf(const QTextEdit::ExtraSelection &selection)
{
    for (Layer layer : allLayers)
        if (selection.format.hasProperty(layer))
            return layer;
    return 0;
}

} // namespace

int drawOrder(int layer)
{
    switch (layer) {
    case CurrentLine:
        return 0;
    case Diagnostics:
        return 1;
    case FindMarks:
        return 2;
    case BracketMatch:
        return 3;
    case ExtraCursors:
        return 4;
    default:
        return 2; // selections of no layer stay beside the find marks
    }
}

QList<QTextEdit::ExtraSelection> merged(const QList<QTextEdit::ExtraSelection> &kept, Layer layer,
                                        const QList<QTextEdit::ExtraSelection> &selections)
{
    QList<QTextEdit::ExtraSelection> result;
    result.reserve(kept.size() + selections.size());
    for (const QTextEdit::ExtraSelection &selection : kept)
        if (!selection.format.hasProperty(layer))
            result.append(selection);
    for (QTextEdit::ExtraSelection selection : selections) {
        selection.format.setProperty(layer, true);
        result.append(selection);
    }
    std::stable_sort(result.begin(), result.end(),
                     [](const QTextEdit::ExtraSelection &a, const QTextEdit::ExtraSelection &b) {
                         return drawOrder(layerOf(a)) < drawOrder(layerOf(b));
                     });
    return result;
}

void setLayer(QPlainTextEdit *editor, Layer layer, QList<QTextEdit::ExtraSelection> selections)
{
    const QList<QTextEdit::ExtraSelection> old = editor->extraSelections();
    if (selections.isEmpty()
        && std::none_of(old.begin(), old.end(),
                        [layer](const QTextEdit::ExtraSelection &s) { return s.format.hasProperty(layer); }))
        return;
    editor->setExtraSelections(merged(old, layer, selections));
}

QList<QTextEdit::ExtraSelection> layer(const QPlainTextEdit *editor, Layer layer)
{
    QList<QTextEdit::ExtraSelection> result;
    for (const QTextEdit::ExtraSelection &selection : editor->extraSelections())
        if (selection.format.hasProperty(layer))
            result.append(selection);
    return result;
}

} // namespace SelectionLayers
