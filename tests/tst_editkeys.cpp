// The editor's own keys, Ctrl+wheel zoom and the line-number gutter.
#include "editorsettings.h"
#include "mdichild.h"
#include "testsupport.h"

#include <QFontMetrics>
#include <QSettings>
#include <QTextBlock>
#include <QWheelEvent>

namespace {

// A text with its cursor: "|" marks the cursor, "«" and "»" a selection
// (anchor at «, cursor at »).
void setMarkedText(MdiChild &child, QString marked)
{
    // The text must hold either a "|" or both "«" and "»", since nothing handles a text without
    // marks. Marks are taken out from left to right, so the second index shifts by one: in
    // "a«bc»d" the marks stand at 1 and 4, the "»" is at 3 once the "«" is gone, and positions 1
    // to 3 of "abcd" get selected.
    const int from = marked.indexOf(QChar(0x00AB));
    int to = marked.indexOf(QChar(0x00BB));
    int cursorAt = marked.indexOf(QLatin1Char('|'));
    if (from >= 0) {
        marked.remove(from, 1);
        --to;
        marked.remove(to, 1);
    } else {
        marked.remove(cursorAt, 1);
    }
    // Setting the plain text also resets the undo history, so a test's undo() steps back only
    // through the keys it sent afterwards.
    child.setPlainText(marked);
    QTextCursor cursor = child.textCursor();
    if (from >= 0) {
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
    } else {
        cursor.setPosition(cursorAt);
    }
    child.setTextCursor(cursor);
}

// The inverse of setMarkedText(), so a test can compare text, cursor and selection as one string.
// Which end of a selection holds the cursor does not show: a selection made backwards gives the
// same marks.
QString markedText(const MdiChild &child)
{
    QString text = child.toPlainText();
    const QTextCursor cursor = child.textCursor();
    if (cursor.hasSelection()) {
        // The end mark goes in first; inserting the start mark before it would shift the end
        // position by one.
        text.insert(cursor.selectionEnd(), QChar(0x00BB));
        return text.insert(cursor.selectionStart(), QChar(0x00AB));
    }
    return text.insert(cursor.position(), QLatin1Char('|'));
}

// Types the keys one by one; a key is a character, or "\b" for Backspace,
// "\t" for Tab and "\x01" for Shift+Tab.
void typeKeys(MdiChild &child, const QString &keys)
{
    // "<" stands for the Left arrow, so it cannot be typed as a character here. "(x<\b" types "(",
    // then "x", steps back before the "x" and presses Backspace there.
    for (const QChar c : keys) {
        if (c == QLatin1Char('\b'))
            QTest::keyClick(&child, Qt::Key_Backspace);
        else if (c == QLatin1Char('\t'))
            QTest::keyClick(&child, Qt::Key_Tab);
        else if (c == QChar(1))
            QTest::keyClick(&child, Qt::Key_Backtab, Qt::ShiftModifier);
        else if (c == QLatin1Char('<'))
            QTest::keyClick(&child, Qt::Key_Left);
        else
            QTest::keyClicks(&child, QString(c));
    }
}

// Searches the child widgets by their C++ type, which dynamic_cast can tell even for a class
// without a Q_OBJECT of its own. The callers use the result without a null check, so they rely on
// the editor having a gutter.
LineNumberArea *gutterOf(MdiChild &child)
{
    for (QWidget *w : child.findChildren<QWidget *>()) {
        if (auto *gutter = dynamic_cast<LineNumberArea *>(w))
            return gutter;
    }
    return nullptr;
}

// The point size every character is shown in, or -1 when they differ.
qreal uniformPointSize(const MdiChild &child)
{
    // -2 means that no character has been seen yet. It is also the result for an empty text, which
    // has no fragments, and so differs from the -1 for mixed sizes.
    qreal size = -2;
    const QFont shown = child.document()->defaultFont();
    for (QTextBlock block = child.document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            // resolve() fills in from the document's default font what the characters' own format
            // leaves unset, so the size is right whether the zoom changed the default font or the
            // formats.
            const qreal s = it.fragment().charFormat().font().resolve(shown).pointSizeF();
            if (size != -2 && s != size)
                return -1;
            size = s;
        }
    }
    return size;
}

// Ctrl (or other modifiers) held on the keyboard while the wheel turns.
void turnWheel(MdiChild &child, int steps, Qt::KeyboardModifiers held)
{
    // The modifiers are given twice, by the key press and in each wheel event, so the editor sees
    // them whichever of the two it goes by.
    QTest::keyPress(&child, Qt::Key_Control, held);
    for (int i = 0; i < qAbs(steps); ++i) {
        // An angle delta of 120 is one notch of a common wheel, and its sign is the direction:
        // steps of -2 sends two events of -120 each.
        QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, steps > 0 ? 120 : -120),
                          Qt::NoButton, held, Qt::NoScrollPhase, false);
        // Wheel events of a scroll area arrive at its viewport, not at the editor itself.
        // sendEvent() delivers at once, so the event may live on the stack.
        QApplication::sendEvent(child.viewport(), &wheel);
    }
    QTest::keyRelease(&child, Qt::Key_Control, Qt::NoModifier);
}

// The gutter starts with room for two steps of zoom in: its numbers' width
// is that of the text's font two points larger.
int openingDigitWidth()
{
    QFont roomy = EditorSettings::defaultFont();
    roomy.setPointSizeF(roomy.pointSizeF() + 2);
    return QFontMetrics(roomy).horizontalAdvance(QLatin1Char('9'));
}

} // namespace

// Most tests are tables that put a marked text into a fresh MdiChild, send it real key or wheel
// events and compare the marked text afterwards. The gutter tests instead show the editor, then
// measure its number area or read the pixels it paints.
class TestEditKeys : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every row of every test, so a font that a gutter test stores under "Font" does
    // not reach the next editor made.
    void init() { QSettings().clear(); }

    void keys_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QString>("after");
        const int none = Qt::NoModifier, ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier;
        // The helper takes readOnly last to give it a default, but the values must be streamed in
        // the order of the addColumn() calls. The texts are converted from UTF-8 because the
        // selection marks are not ASCII.
        auto row = [](const char *name, const char *before, int key, int modifiers, const char *after,
                      bool readOnly = false) {
            QTest::newRow(name) << QString::fromUtf8(before) << key << modifiers << readOnly
                                << QString::fromUtf8(after);
        };
        row("paren", "ab|", Qt::Key_ParenLeft, none, "ab(|)");
        // An opener replaces the selected text; it does not wrap it.
        row("paren replaces selection", "a«bc»d", Qt::Key_ParenLeft, none, "a(|)d");
        row("ctrl paren", "|", Qt::Key_ParenLeft, ctrl, "(|)");
        row("brace", "|", Qt::Key_BraceLeft, none, "{|}");
        row("bracket", "x|", Qt::Key_BracketLeft, none, "x[|]");
        row("ctrl slash comments lines", "«a\n\nb»", Qt::Key_Slash, ctrl, "«//a\n//\n//b»");
        row("ctrl slash uncomments lines", "«//a\n//\n//b»", Qt::Key_Slash, ctrl, "«a\n\nb»");
        // Only the marker at the front goes: the "//" in the address and the one before "b" stay.
        row("ctrl slash keeps a later marker", "«// see http://x.org/a//b»", Qt::Key_Slash, ctrl,
            "« see http://x.org/a//b»");
        // The marker goes in where the selection starts, not at the start of the line; without a
        // selection, as two rows below, it goes to the line's start.
        row("ctrl slash at selection start", "abc «def»", Qt::Key_Slash, ctrl, "abc «//def»");
        row("ctrl slash leaves the line a selection ends at the start of", "«a\nb\n»c", Qt::Key_Slash, ctrl,
            "«//a\n//b\n»c");
        row("ctrl slash without selection comments the line", "x\nab|c\ny", Qt::Key_Slash, ctrl,
            "x\n//ab|c\ny");
        // Just the two slashes are taken. The two blanks before them and the one after stay, which
        // makes the three blanks expected.
        row("ctrl slash without selection uncomments the line", "  // a|b", Qt::Key_Slash, ctrl,
            "   a|b");
        row("slash alone types", "a|", Qt::Key_Slash, none, "a/|");
        row("ctrl star in a line", "x «abc» y", Qt::Key_Asterisk, ctrl, "x /* abc */| y");
        // Over several lines the markers get lines of their own; within one line they are set off
        // by blanks.
        row("ctrl star over lines", "«a\nb»", Qt::Key_Asterisk, ctrl, "/*\na\nb\n*/|");
        // Only the markers are removed, so the blanks inside them remain in the text.
        row("ctrl star uncomments", "«/* abc */»", Qt::Key_Asterisk, ctrl, " abc |");
        row("ctrl star without selection", "|", Qt::Key_Asterisk, ctrl, "/*  */|");
        // The new line starts with the added tab, followed by the four blanks copied from the line
        // above.
        row("enter after brace", "    if (x) {|", Qt::Key_Return, none, "    if (x) {\n\t    |");
        // A line of nothing but blanks passes on no indent, unlike the next row, where the line
        // has text after its blanks.
        row("enter on blanks", "   |", Qt::Key_Return, none, "   \n|");
        // The indent is that of the whole line, even with the cursor in front of it: two blanks
        // are added before the cursor and the line's own two follow it.
        row("enter at line start", "|  x", Qt::Key_Return, none, "\n  |  x");
        row("enter keeps tabs", "\tint a;|", Qt::Key_Return, none, "\tint a;\n\t|");
        row("shift return", "  a|", Qt::Key_Return, shift, "  a\n  |");
        row("ctrl return", "  a|", Qt::Key_Return, ctrl, "  a\n  |");
        row("keypad enter", "a|", Qt::Key_Enter, Qt::KeypadModifier, "a\n|");
        row("enter replaces selection", "  a«bc»", Qt::Key_Return, none, "  a\n  |");
        // The closing brace moves to a line of its own at the indent of the opening line, and the
        // cursor lands between them one tab deeper. In the next row that is two tabs for the
        // cursor and one for the brace.
        row("enter between braces", "void g() {|}", Qt::Key_Return, none, "void g() {\n\t|\n}");
        row("enter between indented braces", "\tif (x) {|}", Qt::Key_Return, none, "\tif (x) {\n\t\t|\n\t}");
        row("enter after a closed pair", "f {}|", Qt::Key_Return, none, "f {}\n|");
        // With a selection between the braces Enter only replaces it by a line break: no block is
        // opened and no tab added.
        row("enter on a selection between braces", "{«x»}", Qt::Key_Return, none, "{\n|}");
        row("tab on three lines keeps them selected", "«a\nb\nc»", Qt::Key_Tab, none, "«\ta\n\tb\n\tc»");
        row("tab leaves the line a selection ends at the start of", "«a\nb\n»c", Qt::Key_Tab, none,
            "«\ta\n\tb\n»c");
        row("tab without selection", "a|b", Qt::Key_Tab, none, "a\t|b");
        // Shift+Tab takes one tab or at most four blanks from the front of the line, wherever the
        // cursor stands: six blanks become two.
        row("backtab: tab off the line", "\ta|", Qt::Key_Backtab, shift, "a|");
        row("backtab: four blanks off", "      a|b", Qt::Key_Backtab, shift, "  a|b");
        row("backtab: fewer blanks", "  |a", Qt::Key_Backtab, shift, "|a");
        row("backtab: nothing to take", "a|", Qt::Key_Backtab, shift, "a|");
        // The blanks removed lie before the selection, so its start moves back with the "b", and
        // the lines outside it keep their indent.
        row("backtab: selected lines", "\ta\n    «b\n\tc»\nd", Qt::Key_Backtab, shift,
            "\ta\n«b\nc»\nd");
        // A selection that starts in mid-line is widened to the start of that line, so the "a"
        // before it ends up selected too.
        row("backtab: whole lines from mid-line", "\ta«b\n\tc»", Qt::Key_Backtab, shift, "«ab\nc»");
        row("backtab: selection ending at a line start", "«\ta\n»\tb", Qt::Key_Backtab, shift,
            "«a\n»\tb");
        // On a read-only editor these rows expect the bracket, comment, Enter and Tab keys to act
        // as usual, while a plain letter changes nothing.
        row("read-only: paren", "a|", Qt::Key_ParenLeft, none, "a(|)", true);
        row("read-only: comment", "«x»", Qt::Key_Slash, ctrl, "«//x»", true);
        row("read-only: enter", "a|", Qt::Key_Return, none, "a\n|", true);
        row("read-only: tab", "a|", Qt::Key_Tab, none, "a\t|", true);
        row("read-only: letters refused", "a|", Qt::Key_X, none, "a|", true);
    }

    void keys()
    {
        QFETCH(QString, before);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, readOnly);
        QFETCH(QString, after);
        MdiChild child;
        setMarkedText(child, before);
        child.setReadOnly(readOnly);
        QTest::keyClick(&child, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(markedText(child), after);
    }

    // What typing does around the brackets that an opener put in.
    void bracketPairs_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("after");
        auto row = [](const char *name, const char *before, const char *keys, const char *after) {
            QTest::newRow(name) << QString::fromUtf8(before) << QString::fromUtf8(keys)
                                << QString::fromUtf8(after);
        };
        row("closer steps over", "|", "()", "()|");
        row("each closer", "|", "[{}]", "[{}]|");
        row("after typing inside", "f|", "(x)", "f(x)|");
        // Each opener's closer is remembered separately: after "((" the text is "((|))", and each
        // ")" then steps over one of them.
        row("nested", "|", "(())", "(())|");
        // This closer came with the text, not from an opener typed before it, so it is not stepped
        // over. Looking only at the next character would not tell the two cases apart.
        row("a closer the user typed is typed", "|)", ")", ")|)");
        row("other closer is typed", "|", "(]", "(]|)");
        row("closer past the pair is typed", "|", "())", "())|");
        row("backspace removes an empty pair", "a|", "(\b", "a|");
        // The pair is still known as the editor's own after text inside it came and went: "(x|)",
        // then "(|)", then nothing.
        row("backspace after typing inside", "|", "(x\b\b", "|");
        // Backspace takes only the opener here, since the pair was already in the text.
        row("backspace keeps a user's pair", "(|)", "\b", "|)");
        row("backspace on a filled pair", "|", "(x<\b", "|x)");
        // Works only if Tab keeps the lines selected: two tabs go in front of each line and
        // Shift+Tab takes one away.
        row("tab then shift+tab", "«a\nb»", "\t\t\x01", "«\ta\n\tb»");
    }

    void bracketPairs()
    {
        QFETCH(QString, before);
        QFETCH(QString, keys);
        MdiChild child;
        setMarkedText(child, before);
        typeKeys(child, keys);
        QTEST(markedText(child), "after");
    }

    void emptyPairGoesInOneUndo()
    {
        MdiChild child;
        setMarkedText(child, QStringLiteral("a|"));
        typeKeys(child, QStringLiteral("(\b"));
        // One undo brings back both brackets, so their removal has to be a single edit, and one
        // separate from the typing of the pair.
        child.undo();
        QCOMPARE(child.toPlainText(), QStringLiteral("a()"));
    }

    void lineCommentRoundTrip()
    {
        MdiChild child;
        // Each line is decided by itself: the first two gain a marker, the blank one included, and
        // the third loses its own.
        setMarkedText(child, QStringLiteral("«  int a;\n\n// b»"));
        QTest::keyClick(&child, Qt::Key_Slash, Qt::ControlModifier);
        // Mixed lines toggle one by one.
        QCOMPARE(markedText(child), QStringLiteral("«//  int a;\n//\n b»"));
    }

    // Ctrl+A and Ctrl+/ twice on a file that ends with a line break give
    // back its text; so do Tab and Shift+Tab; each press is one undo step.
    void wholeFileToggles_data()
    {
        // The text ends with a line break, so Ctrl+A ends at the start of an empty last line. That
        // line must stay untouched, which is why no marker or tab follows the final break in
        // "once".
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("back");
        QTest::addColumn<QString>("once");
        QTest::newRow("comment") << int(Qt::Key_Slash) << int(Qt::Key_Slash) << "//int a;\n//\n//}\n";
        QTest::newRow("indent") << int(Qt::Key_Tab) << int(Qt::Key_Backtab) << "\tint a;\n\t\n\t}\n";
    }

    void wholeFileToggles()
    {
        QFETCH(int, key);
        QFETCH(int, back);
        const QString text = QStringLiteral("int a;\n\n}\n");
        MdiChild child;
        child.setPlainText(text);
        QTest::keyClick(&child, Qt::Key_A, Qt::ControlModifier);
        const Qt::KeyboardModifiers modifiers = key == Qt::Key_Slash ? Qt::ControlModifier : Qt::NoModifier;
        const Qt::KeyboardModifiers backModifiers = back == Qt::Key_Slash ? Qt::ControlModifier
                                                    : back == Qt::Key_Backtab ? Qt::ShiftModifier
                                                                              : Qt::NoModifier;
        QTest::keyClick(&child, Qt::Key(key), modifiers);
        QTEST(child.toPlainText(), "once");
        // The second press acts on the same lines only if the whole text is still selected. Sizes
        // are compared because selectedText() has paragraph separators where toPlainText() has
        // line feeds.
        QCOMPARE(child.textCursor().selectedText().size(), child.toPlainText().size());
        QTest::keyClick(&child, Qt::Key(back), backModifiers);
        QCOMPARE(child.toPlainText(), text);
        // Two presses made two steps: the first undo gives back the text after one press, the
        // second the original.
        child.undo();
        QTEST(child.toPlainText(), "once");
        child.undo();
        QCOMPARE(child.toPlainText(), text);
    }

    // "{" pairs itself; Enter then opens the block, in one undo step.
    void enterOpensABracePair()
    {
        MdiChild child;
        QTest::keyClicks(&child, QStringLiteral("void g() {"));
        QCOMPARE(markedText(child), QStringLiteral("void g() {|}"));
        QTest::keyClick(&child, Qt::Key_Return);
        QTest::keyClicks(&child, QStringLiteral("x"));
        QCOMPARE(markedText(child), QStringLiteral("void g() {\n\tx|\n}"));
        // The first undo takes only the "x". The next one takes both line breaks and the tab
        // together, so Enter's edit must not merge with the typing around it.
        child.undo();
        QCOMPARE(child.toPlainText(), QStringLiteral("void g() {\n\t\n}"));
        child.undo();
        QCOMPARE(child.toPlainText(), QStringLiteral("void g() {}"));
    }

    void ctrlWheelZoomsTheWholeText()
    {
        MdiChild child;
        // Without its marks the text is "abc\ndef", with the selection from 2 to 6. Both ends are
        // checked after the zoom, which must not lose or turn the selection.
        setMarkedText(child, QStringLiteral("ab«c\nde»f"));
        const qreal start = uniformPointSize(child);
        // The test goes down to one point below the starting size, which has to stay above the
        // smallest size of one point. This also rules out the negative results of
        // uniformPointSize().
        QVERIFY(start > 2);
        const int widthBefore = child.lineNumberAreaWidth();

        turnWheel(child, 1, Qt::ControlModifier);
        QCOMPARE(uniformPointSize(child), start + 1);
        QCOMPARE(child.textCursor().anchor(), 2);
        QCOMPARE(child.textCursor().position(), 6);

        turnWheel(child, -2, Qt::ControlModifier);
        QCOMPARE(uniformPointSize(child), start - 1);

        // The gutter follows the zoomed font, and its width with it once
        // the steps stop.
        turnWheel(child, 30, Qt::ControlModifier);
        // The width follows with a delay, so the check is repeated while events are processed.
        // Thirty steps go far beyond the two steps of zoom that the opening width has room for.
        QTRY_VERIFY(child.lineNumberAreaWidth() > widthBefore);
        QCOMPARE(gutterOf(child)->width(), child.lineNumberAreaWidth());

        // Other modifiers scroll.
        const qreal zoomed = uniformPointSize(child);
        turnWheel(child, 1, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(uniformPointSize(child), zoomed);
    }

    void zoomIsNoChangeOfTheText()
    {
        MdiChild child;
        // Qt shows the modified mark of a window at the "[*]" in its title, and warns when
        // setWindowModified() is used on a title without it.
        child.setWindowTitle(QStringLiteral("z.txt[*]"));
        child.setPlainText(QStringLiteral("abc"));
        child.document()->setModified(false);
        child.setWindowModified(false);
        turnWheel(child, 1, Qt::ControlModifier);
        QVERIFY(!child.document()->isModified());
        QVERIFY(!child.isWindowModified());

        // The other half of the rule: zooming must not clear a mark that an edit has set, so it
        // cannot simply reset the mark to unmodified.
        child.insertPlainText(QStringLiteral("x"));
        turnWheel(child, -1, Qt::ControlModifier);
        QVERIFY(child.isWindowModified());
    }

    // The size lives in the default font, or (after the font command on a
    // selection) in the characters' own formats; the wheel stops at one
    // point either way.
    void ctrlWheelStopsAtOnePoint_data()
    {
        QTest::addColumn<bool>("ownFormat");
        QTest::newRow("default font") << false;
        QTest::newRow("own format") << true;
    }

    void ctrlWheelStopsAtOnePoint()
    {
        QFETCH(bool, ownFormat);
        MdiChild child;
        child.setPlainText(QStringLiteral("abc"));
        if (ownFormat) {
            child.selectAll();
            QTextCharFormat tiny;
            tiny.setFontPointSize(1);
            child.mergeCurrentCharFormat(tiny);
        } else {
            QFont tiny = child.document()->defaultFont();
            tiny.setPointSize(1);
            child.setFont(tiny);
        }
        turnWheel(child, -1, Qt::ControlModifier);
        QCOMPARE(uniformPointSize(child), 1.0);
        // One step up from the limit gives two points at once, so the step refused there must not
        // be counted.
        turnWheel(child, 1, Qt::ControlModifier);
        QCOMPARE(uniformPointSize(child), 2.0);
    }

    // Part of the text in a font of its own: the wheel gives the whole text
    // one size, one point from that of the last character.
    void ctrlWheelGivesMixedSizesOneSize()
    {
        MdiChild child;
        setMarkedText(child, QStringLiteral("abc\n«def»"));
        QTextCharFormat big;
        big.setFontPointSize(20);
        child.mergeCurrentCharFormat(big);
        // The cursor now stands in the default-sized "abc", yet 21 is expected: the new size comes
        // from the last character, 20 points, not from the one at the cursor.
        child.moveCursor(QTextCursor::Start);
        // Makes sure the text really has mixed sizes before the wheel turns.
        QCOMPARE(uniformPointSize(child), -1.0);
        turnWheel(child, 1, Qt::ControlModifier);
        QCOMPARE(uniformPointSize(child), 21.0);
        QCOMPARE(child.textCursor().position(), 0);
        QVERIFY(!child.textCursor().hasSelection());
    }

    void gutterWidth_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("digits");
        QTest::newRow("empty") << 1 << 1;
        QTest::newRow("9") << 9 << 1;
        QTest::newRow("10") << 10 << 2;
        QTest::newRow("100") << 100 << 3;
    }

    void gutterWidth()
    {
        QFETCH(int, lines);
        QFETCH(int, digits);
        MdiChild child;
        child.resize(300, 200);
        // A text of n - 1 line breaks has n lines, so one line is the empty text, which still gets
        // a number one digit wide.
        child.setPlainText(QString(lines - 1, QLatin1Char('\n')));
        child.show();
        QVERIFY(QTest::qWaitForWindowExposed(&child));
        QCOMPARE(child.blockCount(), lines);
        // 5 spare pixels left of the widest number, 6 between it and the text.
        const int expected = openingDigitWidth() * digits + 5 + 6;
        QCOMPARE(child.lineNumberAreaWidth(), expected);
        QCOMPARE(gutterOf(child)->width(), expected);
        // The hint settles only the width; its height is 0.
        QCOMPARE(gutterOf(child)->sizeHint(), QSize(expected, 0));
    }

    // The numbers end a few pixels before the gutter does, where the text
    // begins: they do not run into it.
    void gutterNumbersStandClearOfTheText_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("pointSize");
        QTest::newRow("one digit") << 9 << 12;
        QTest::newRow("two digits") << 30 << 12;
        QTest::newRow("large font") << 9 << 28;
    }

    void gutterNumbersStandClearOfTheText()
    {
        QFETCH(int, lines);
        QFETCH(int, pointSize);
        // Stored before the editor is made, so that the editor can start with this font.
        QSettings().setValue(QStringLiteral("Font"), QStringLiteral("DejaVu Sans Mono,%1,50,0").arg(pointSize));
        MdiChild child;
        QStringList text;
        for (int i = 1; i <= lines; ++i)
            text << QStringLiteral("line");
        child.setPlainText(text.join(QLatin1Char('\n')));
        // Tall enough to show every line, so that the two-digit numbers at the end of the longer
        // text are painted too.
        child.resize(400, 2000);
        child.show();
        QVERIFY(QTest::qWaitForWindowExposed(&child));
        const QImage image = gutterOf(child)->grab().toImage();
        QCOMPARE(image.width(), child.lineNumberAreaWidth());
        int rightmost = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) > 100)
                    rightmost = qMax(rightmost, x);
        // Without a painted number rightmost stays -1, and the check below would pass, as the gap
        // would come out as the full width of the image.
        QVERIFY(rightmost >= 0);
        // Counts the clear columns right of the last bright pixel: in an image 30 wide with that
        // pixel at 24, it is 30 - 1 - 24 = 5.
        QVERIFY2(image.width() - 1 - rightmost >= 4,
                 qPrintable(QStringLiteral("the numbers end at %1 of %2").arg(rightmost).arg(image.width())));
        // The text starts where the gutter ends.
        QCOMPARE(child.viewport()->geometry().left() - child.contentsRect().left(), child.gutterWidth());
    }

    void gutterPaintsNumbersOnDarkGrey()
    {
        QSettings().setValue(QStringLiteral("Font"), QStringLiteral("DejaVu Sans Mono,12,50,0"));
        MdiChild child;
        // A white base colour shows that the dark grey of the gutter does not come from the
        // editor's palette.
        QPalette light = child.palette();
        light.setColor(QPalette::Base, Qt::white);
        child.setPalette(light);
        child.setPlainText(QStringLiteral("a\nb\nc"));
        child.resize(300, 200);
        child.show();
        QVERIFY(QTest::qWaitForWindowExposed(&child));
        const QImage image = gutterOf(child)->grab().toImage();
        // This pixel is near the lower left corner, below the three numbers and left of where they
        // are painted, so it shows the plain background.
        QCOMPARE(image.pixelColor(1, image.height() - 2), QColor(33, 33, 33));
        // Each comparison adds 0 or 1. Only pure white counts, so the softened edges of the digits
        // are left out.
        int white = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                white += image.pixelColor(x, y) == QColor(Qt::white);
        QVERIFY(white > 10);
    }
};

// The test class is declared in a source file, so the output of moc has to be included after it;
// without that the class's meta-object would be undefined when linking.
VARN_TEST_MAIN(TestEditKeys)
#include "tst_editkeys.moc"
