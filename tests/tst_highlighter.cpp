// The C/C++ colouring: which characters of a line get which format, and the
// multi-line comment state carried from block to block.
#include "highlighter.h"
#include "testsupport.h"
#include "textloader.h"

#include <QPlainTextDocumentLayout>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

namespace {

// One letter per format: Keyword, Class, Single-line comment, Multi-line
// comment, Quotation, Function; '.' where no format is set.
QChar category(const QTextCharFormat &f)
{
    // The format is told apart by colour, weight and slant together, since keywords and quotations
    // share #ffff00 and differ only in boldness.
    const QString color = f.foreground().color().name();
    const bool bold = f.fontWeight() == QFont::Bold;
    if (color == QLatin1String("#ffff00"))
        return bold ? QLatin1Char('K') : QLatin1Char('Q');
    if (color == QLatin1String("#ffffff") && !bold && !f.fontItalic())
        return QLatin1Char('C');
    if (color == QLatin1String("#86897c"))
        return QLatin1Char('S');
    if (color == QLatin1String("#5c5d55"))
        return QLatin1Char('M');
    if (color == QLatin1String("#00ff00") && f.fontItalic() && !bold)
        return QLatin1Char('F');
    // A format with none of the known looks gives '?', a letter that no expected string holds, so
    // a changed colour shows up as a mismatch.
    return QLatin1Char('?');
}

// The document's colouring, one category letter per character and "\n"
// between blocks, and the state of every block.
QString categories(const QTextDocument &doc, QList<int> *states)
{
    QString result;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        // A block's length counts its separator as well, so one is taken off: "int" has length 4
        // and gives three dots, an empty block has length 1 and gives an empty string.
        QString line(block.length() - 1, QLatin1Char('.'));
        // The layout's formats are the ones a syntax highlighter sets; they are not part of the
        // document's own character formats, so nothing else needs filtering out.
        for (const QTextLayout::FormatRange &range : block.layout()->formats()) {
            for (int i = range.start; i < range.start + range.length; ++i)
                line[i] = category(range.format);
        }
        if (block != doc.begin())
            result += QLatin1Char('\n');
        result += line;
        // States are added to whatever the list already holds, so a caller that uses one list
        // twice has to clear it in between. A block no highlighter has looked at reports -1.
        states->append(block.userState());
    }
    return result;
}

// A document reports its edits only once it has a layout; give it the one
// the editor uses.
void givePlainLayout(QTextDocument *doc)
{
    doc->setDocumentLayout(new QPlainTextDocumentLayout(doc));
}

// The highlighter colours a document from the event loop once attached, and
// follows its edits from then on.
void attachHighlighter(QTextDocument *doc)
{
    givePlainLayout(doc);
    new Highlighter(doc);
    // QSyntaxHighlighter queues its first pass when it is attached; running the events here lets
    // callers read colours as soon as this returns.
    QCoreApplication::processEvents();
}

// The colouring done the plain way: every rule's expression over the whole
// block, in rule order, then the comment pass. The editor's highlighter
// skips work but must colour exactly like this.
class PlainHighlighter : public QSyntaxHighlighter
{
public:
    // The order of the rules is part of the result: a later rule's setFormat replaces an earlier
    // one's on the same characters. In "int(x)" the word is first a keyword, then a function name,
    // and ends up as FFF.
    explicit PlainHighlighter(QTextDocument *doc)
        : QSyntaxHighlighter(doc)
    {
        const char *words[] = {"char", "class", "const", "double", "enum", "explicit", "friend",
                               "inline", "int", "long", "namespace", "operator", "private",
                               "protected", "public", "short", "signals", "signed", "slots",
                               "static", "struct", "template", "typedef", "typename", "union",
                               "unsigned", "virtual", "void", "volatile", "bool"};
        QTextCharFormat keyword;
        keyword.setForeground(QColor("#FFFF00"));
        keyword.setFontWeight(QFont::Bold);
        for (const char *w : words)
            rules.append({QRegularExpression(QStringLiteral("\\b%1\\b").arg(QLatin1String(w))), keyword});
        // The closing \b rejects a name that goes on with a digit or an underscore, so Qt5 and
        // Q_OBJECT stay plain, and the + asks for at least one letter after the Q.
        rules.append({QRegularExpression(QStringLiteral("\\bQ[A-Za-z]+\\b")), color("#FFFFFF")});
        rules.append({QRegularExpression(QStringLiteral("//[^\n]*")), color("#86897C")});
        // The match is greedy, from the first quote of a block to its last, and so takes in what
        // stands between two strings.
        rules.append({QRegularExpression(QStringLiteral("\".*\"")), color("#FFFF00")});
        QTextCharFormat function = color("#00FF00");
        function.setFontItalic(true);
        // The lookahead asks for a parenthesis right after the name but leaves it out of the
        // match: "foo(" colours three characters, "bar (" none.
        rules.append({QRegularExpression(QStringLiteral("\\b[A-Za-z0-9_]+(?=\\()")), function});
        comment = color("#5C5D55");
    }

protected:
    void highlightBlock(const QString &text) override
    {
        // The rules run over the whole block even when it lies inside a comment; the comment pass
        // comes after them and overwrites what it covers.
        for (const auto &rule : qAsConst(rules)) {
            auto it = rule.first.globalMatch(text);
            while (it.hasNext()) {
                const auto m = it.next();
                setFormat(m.capturedStart(), m.capturedLength(), rule.second);
            }
        }
        // The state is stored with the block and outlives a pass, so it is put back to 0 first.
        // Without this a block whose comment has been closed or removed would keep its old 1 and
        // pass it on to the blocks below.
        setCurrentBlockState(0);
        // An open comment from the block above continues at column 0, with no opener to look for.
        // The first block sees a previous state of -1, which counts as not in a comment.
        int start = previousBlockState() == 1 ? 0 : text.indexOf(QLatin1String("/*"));
        while (start >= 0) {
            const int end = text.indexOf(QLatin1String("*/"), start);
            int length;
            if (end == -1) {
                setCurrentBlockState(1);
                // For an empty block inside a comment this is 0: nothing is coloured, but the
                // state 1 still goes on to the next block.
                length = text.length() - start;
            } else {
                length = end - start + 2;
            }
            setFormat(start, length, comment);
            // The search goes on behind the comment just coloured, for a second one on the same
            // line. After an unclosed comment it starts at the end of the text, finds nothing and
            // ends the loop.
            start = text.indexOf(QLatin1String("/*"), start + length);
        }
    }

private:
    static QTextCharFormat color(const char *name)
    {
        QTextCharFormat f;
        f.setForeground(QColor(name));
        return f;
    }

    // Kept in the order of application, where the last match on a character wins.
    QVector<QPair<QRegularExpression, QTextCharFormat>> rules;
    QTextCharFormat comment;
};

// Lines made of the characters the rules care about, and others.
QString randomSource(int lines)
{
    // Some pieces are near misses, such as "inta" and "print" around "int", and pieces are joined
    // without spaces, so new words and comment marks also arise where two meet. The "\n" piece
    // makes the text have more blocks than `lines` asks for.
    const QStringList pieces = {
        "int", "bool", "Q", "QString", "Qt5", "Q_OBJECT", "(", ")", "\"", "/", "*", "/*", "*/",
        "//", " ", "\t", "_", "a", "9", "é", "中", "print", "unsigned", "x", "inta", "QtWidgets",
        "signals", "::", "{", "}", ";", "\\", "'", "\n"};
    // The fixed seed gives the same text on every run, so a failing line can be found again.
    QRandomGenerator random(20261221);
    QString text;
    for (int line = 0; line < lines; ++line) {
        // From 0 to 11 pieces, so empty lines occur too.
        const int count = random.bounded(12);
        for (int i = 0; i < count; ++i)
            text += pieces.at(random.bounded(pieces.size()));
        text += QLatin1Char('\n');
    }
    return text;
}

} // namespace

// Checks the highlighter in three ways: against colourings written out by hand, against
// PlainHighlighter on random text, and against its own single pass when the text arrives in
// pieces, is appended, or is only partly shown. The comparisons go through categories(), which
// turns a document into letters and block states.
class TestHighlighter : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives a text, one letter for each of its characters with "\n" between blocks, and
    // one state per block: 1 if the block ends inside a multi-line comment, 0 if not.
    void colors_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QList<int>>("states");

        const QList<int> closed{0};
        QTest::newRow("keyword") << "int x; bool b" << "KKK....KKKK.." << closed;
        QTest::newRow("whole lower-case words only") << "print INT integer" << "................." << closed;
        QTest::newRow("control words are not keywords") << "if else for while return"
                                                        << "........................" << closed;
        QTest::newRow("class names") << "Q Q_OBJECT QString QtWidgets"
                                     << "...........CCCCCCC.CCCCCCCCC" << closed;
        QTest::newRow("function name") << "foo(1); bar (2)" << "FFF............" << closed;
        QTest::newRow("keyword before paren is a function") << "int(x)" << "FFF..." << closed;
        // The quotation runs over nine characters, from column 4 to 12, and so includes the plus
        // sign between the strings.
        QTest::newRow("greedy quotes") << "x = \"a\" + \"b\";" << "....QQQQQQQQQ." << closed;
        QTest::newRow("quote inside comment") << "// see \"x\"" << "SSSSSSSQQQ" << closed;
        QTest::newRow("names inside comment") << "// int QString f(" << "SSSSSSSSSSSSSSSFS" << closed;
        QTest::newRow("slash star slash") << "/*/ x" << "MMM.." << closed;
        QTest::newRow("two comments on a line") << "a /* b */ c /* d */ e"
                                                << "..MMMMMMM...MMMMMMM.." << closed;
        QTest::newRow("comment wins over rules") << "/* int f( */ int" << "MMMMMMMMMMMM.KKK" << closed;
        // The comment pass looks for openers without regard to strings: only the first quote keeps
        // its colour, and the block ends with state 1.
        QTest::newRow("opener inside a string") << "\"/*\" int" << "QMMMMMMM" << QList<int>{1};
        QTest::newRow("opener after slashes") << "// x /* y" << "SSSSSMMMM" << QList<int>{1};
        // The last block closes the comment from above and opens another, so its state is 1
        // although it has plain text and a keyword in the middle.
        QTest::newRow("comment over lines")
            << "x /* a\nint b\n\nc */ int /* d"
            << "..MMMM\nMMMMM\n\nMMMM.KKK.MMMM" << QList<int>{1, 1, 1, 1};
        QTest::newRow("empty block") << "int\n" << "KKK\n" << QList<int>{0, 0};
        QTest::newRow("empty block in a comment") << "/* a\n" << "MMMM\n" << QList<int>{1, 1};
        QTest::newRow("closed then plain line") << "/* a */\nint" << "MMMMMMM\nKKK"
                                                << QList<int>{0, 0};
        // A pair is valid UTF-16: the expressions are not made to check the
        // text again (only a line with a lone surrogate is).
        QTest::newRow("surrogate pair") << QString::fromUtf16(u"\xD83D\xDE00 /* a */ \"s\"")
                                        << ("...MMMMMMM.QQQ") << closed;
    }

    void colors()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QFETCH(QList<int>, states);
        QTextDocument doc(text);
        attachHighlighter(&doc);
        QList<int> actual;
        QCOMPARE(categories(doc, &actual), expected);
        QCOMPARE(actual, states);
    }

    void coloringMatchesThePlainRules()
    {
        const QString text = randomSource(20000);
        QTextDocument fast(text);
        attachHighlighter(&fast);
        QTextDocument plain(text);
        givePlainLayout(&plain);
        new PlainHighlighter(&plain);
        QCoreApplication::processEvents();

        QList<int> fastStates, plainStates;
        const QStringList fastLines = categories(fast, &fastStates).split(QLatin1Char('\n'));
        const QStringList plainLines = categories(plain, &plainStates).split(QLatin1Char('\n'));
        const QStringList source = text.split(QLatin1Char('\n'));
        QCOMPARE(fastLines.size(), plainLines.size());
        // Lines and states share an index because categories() writes one of each per block. Going
        // line by line lets the failure name the first line that differs, with its source.
        for (int i = 0; i < fastLines.size(); ++i) {
            if (fastLines[i] != plainLines[i] || fastStates[i] != plainStates[i])
                QFAIL(qPrintable(QStringLiteral("line %1: %2\n  got  %3 (%4)\n  want %5 (%6)")
                                    .arg(i).arg(source.value(i), fastLines[i]).arg(fastStates[i])
                                    .arg(plainLines[i]).arg(plainStates[i])));
        }
    }

    // A long text goes in a piece at a time; the colours and states are
    // those of one pass, whichever comments run across the pieces' ends.
    void progressiveLoadColorsAsOnePass()
    {
        const QString text = randomSource(20000);
        QTextDocument whole(text);
        attachHighlighter(&whole);

        QTextDocument pieces;
        givePlainLayout(&pieces);
        auto *highlighter = new Highlighter(&pieces);
        // The queued first pass runs while the document is still empty, so the colours compared
        // below come from the insertions.
        QCoreApplication::processEvents();
        const int first = TextLoader::pieceEnd(text, 0, 500);
        QTextCursor(&pieces).insertText(text.left(first));
        TextLoader loader(&pieces, text, first, 700, highlighter);
        QSignalSpy finished(&loader, &TextLoader::finished);
        int piecesSeen = 0;
        connect(&loader, &TextLoader::pieceInserted, this, [&] { ++piecesSeen; });
        QVERIFY(finished.wait(10000));
        // Makes sure the text really went in by many pieces, as a load in one go would match the
        // single pass without testing anything.
        QVERIFY(piecesSeen > 100);
        QCOMPARE(pieces.toPlainText(), text);

        QList<int> wholeStates, pieceStates;
        QCOMPARE(categories(pieces, &pieceStates), categories(whole, &wholeStates));
        QCOMPARE(pieceStates, wholeStates);
    }

    // The pause for appended text reaches QSyntaxHighlighter's own
    // connection to the document: a Qt that names it otherwise fails here
    // (and colours appended text the slow way).
    void pauseTakesQtsConnectionApart()
    {
        QTextDocument doc(QStringLiteral("int a;\n"));
        givePlainLayout(&doc);
        auto *highlighter = new Highlighter(&doc);
        QCoreApplication::processEvents();
        QCOMPARE(doc.findBlockByNumber(1).userState(), 0);

        QVERIFY(highlighter->pauseForAppending());
        // The text ends in a line break, so the last block, number 1, is empty and is the one the
        // appended text starts in; the break in "int b;\n" then makes block 2.
        const int firstBlock = doc.blockCount() - 1;
        QTextCursor end(&doc);
        end.movePosition(QTextCursor::End);
        end.insertText(QStringLiteral("int b;\n"));
        // Paused: the new last line was not looked at.
        QCOMPARE(doc.findBlockByNumber(2).userState(), -1);
        highlighter->colorAppended(firstBlock, QStringLiteral("int b;\n"));
        QCOMPARE(doc.findBlockByNumber(2).userState(), 0);

        // Connected again: an edit colours the lines after it.
        QTextCursor(&doc).insertText(QStringLiteral("/*"));
        QCOMPARE(doc.findBlockByNumber(2).userState(), 1);
    }

    // Only the shown blocks get formats, those of one pass; every block gets
    // its state, so blocks that come into view later, or below an edit far
    // above, are coloured as in one pass too.
    void shownBlocksAreColoredAsInOnePass()
    {
        const QString text = randomSource(5000);
        QTextDocument whole(text);
        attachHighlighter(&whole);
        QTextDocument shown;
        givePlainLayout(&shown);
        auto *highlighter = new Highlighter(&shown);
        highlighter->setShownBlocks(100, 199);
        QCoreApplication::processEvents();
        QTextCursor(&shown).insertText(text);

        // States are compared for all blocks, formats only within first to last, both ends
        // included.
        const auto compare = [&](int first, int last) {
            QList<int> wholeStates, shownStates;
            const QStringList wholeLines = categories(whole, &wholeStates).split(QLatin1Char('\n'));
            const QStringList shownLines = categories(shown, &shownStates).split(QLatin1Char('\n'));
            QCOMPARE(shownStates, wholeStates);
            for (int i = 0; i < shownLines.size(); ++i) {
                if (i >= first && i <= last)
                    QCOMPARE(shownLines[i], wholeLines[i]);
            }
        };
        compare(100, 199);
        QList<int> states;
        const QStringList lines = categories(shown, &states).split(QLatin1Char('\n'));
        // Blocks 99 and 200 lie just outside the shown range and check that both of its limits are
        // exact.
        for (int i : {0, 99, 200, 4000})
            QCOMPARE(lines[i], QString(lines[i].size(), QLatin1Char('.')));

        highlighter->setShownBlocks(3000, 3099);
        compare(3000, 3099);
        // Both documents get the same edit, so `whole` stays a valid reference. It lies a thousand
        // blocks above the shown ones, which it can reach only through the states in between.
        for (QTextDocument *doc : {&whole, &shown})
            QTextCursor(doc->findBlockByNumber(2000)).insertText(QStringLiteral("/*"));
        compare(3000, 3099);
        highlighter->colorEverything();
        compare(0, 5000);
    }

    // A piece ends just behind the last line break within its size; failing that, behind the next
    // break after it, and failing that at the end of the text. With "abcdef\ngh" and size 3 there
    // is no break in "abc", so the piece grows to 7.
    void pieceEnd_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("end");
        QTest::newRow("last break within") << "ab\ncd\nef" << 0 << 6 << 6;
        QTest::newRow("break right at the size") << "abc\ndef" << 0 << 4 << 4;
        QTest::newRow("none within: the next one") << "abcdef\ngh" << 0 << 3 << 7;
        QTest::newRow("none at all") << "abcdef" << 0 << 3 << 6;
        QTest::newRow("rest shorter than a piece") << "ab\ncd" << 3 << 10 << 5;
        QTest::newRow("from a later line") << "ab\ncd\nef\n" << 3 << 4 << 6;
    }

    void pieceEnd()
    {
        QFETCH(QString, text);
        QFETCH(int, from);
        QFETCH(int, size);
        QFETCH(int, end);
        QCOMPARE(TextLoader::pieceEnd(text, from, size), end);
    }

    void removingTheOpenerUncolors()
    {
        QTextDocument doc(QStringLiteral("/* a\nb\nc */ d"));
        attachHighlighter(&doc);
        QList<int> states;
        QCOMPARE(categories(doc, &states), QStringLiteral("MMMM\nM\nMMMM.."));

        // Deleting "/*" must re-highlight the following blocks as well.
        QTextCursor cursor(&doc);
        cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor, 2);
        cursor.removeSelectedText();
        states.clear();
        QCOMPARE(categories(doc, &states), QStringLiteral("..\n.\n......"));
        QCOMPARE(states, QList<int>({0, 0, 0}));

        // After the removal the cursor stands at the start of the document, so this restores the
        // first text and the comment has to spread down again to its end in the third block.
        cursor.insertText(QStringLiteral("/*"));
        states.clear();
        QCOMPARE(categories(doc, &states), QStringLiteral("MMMM\nM\nMMMM.."));
        QCOMPARE(states, QList<int>({1, 1, 0}));
    }
};

VARN_TEST_MAIN(TestHighlighter)
#include "tst_highlighter.moc"
