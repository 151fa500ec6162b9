// The text rewrites behind the editing keys, on their own.
#include "edittext.h"
#include "testsupport.h"

class TestEditText : public QObject
{
    Q_OBJECT

private slots:
    void rewrites_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("output");
        auto row = [](const char *name, const char *kind, const char *in, const char *out) {
            QTest::newRow(name) << QString::fromLatin1(kind) << QString::fromUtf8(in)
                                << QString::fromUtf8(out);
        };
        row("comment: empty", "line", "", "//");
        row("comment: lines", "line", "a\n\nb", "//a\n//\n//b");
        row("comment: indented uncomments", "line", "    // x\n//y", "     x\ny");
        row("comment: trailing break", "line", "a\n", "//a\n//");
        row("comment: marker later in line", "line", "a // b", "//a // b");
        row("uncomment: only the leading marker", "line", "// see http://x.org/a//b",
            " see http://x.org/a//b");
        row("uncomment: code with a later marker", "line", "//s = \"a//b\"; // note",
            "s = \"a//b\"; // note");
        row("uncomment: indented keeps blanks", "line", "\t  //  x", "\t    x");
        row("comment: marker after code", "line", "x//", "//x//");
        row("unindent: tab", "unindent", "\ta\n\t\tb", "a\n\tb");
        row("unindent: blanks", "unindent", "      a\n  b\nc", "  a\nb\nc");
        row("unindent: tab after blanks", "unindent", " \ta", "\ta");
        row("unindent: empty", "unindent", "", "");
        row("block: empty", "block", "", "/*  */");
        row("block: one line", "block", "abc", "/* abc */");
        row("block: lines", "block", "a\nb", "/*\na\nb\n*/");
        row("block: uncomment keeps blanks", "block", "  /* abc */ ", "   abc  ");
        row("block: uncomment all markers", "block", "/* a */ b /* c */", " a  b  c ");
        row("block: only opener", "block", "/* abc", "/* /* abc */");
        row("indent: empty", "indent", "", "\t");
        row("indent: lines", "indent", "a\n\nb", "\ta\n\t\n\tb");
        row("break: plain", "break", "abc", "\n");
        row("break: indented", "break", " \t x", "\n \t ");
        row("break: brace", "break", "  f() {  ", "\n\t  ");
        row("break: blank line", "break", "    ", "\n");
        row("break: brace only", "break", "{", "\n\t");
    }

    void rewrites()
    {
        QFETCH(QString, kind);
        QFETCH(QString, input);
        QFETCH(QString, output);
        QString result;
        if (kind == QLatin1String("line"))
            result = EditText::toggleLineComments(input);
        else if (kind == QLatin1String("block"))
            result = EditText::toggleBlockComment(input);
        else if (kind == QLatin1String("unindent"))
            result = EditText::unindentLines(input);
        else if (kind == QLatin1String("indent"))
            result = EditText::indentLines(input);
        else
            result = EditText::lineBreakFor(input);
        QCOMPARE(result, output);
        // Commenting is its own inverse.
        if (kind == QLatin1String("line"))
            QCOMPARE(EditText::toggleLineComments(EditText::toggleLineComments(output)), output);
    }

    void reindent_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("result");
        QTest::newRow("example") << "int f() {\nx;\n  }\ny;" << "int f() {\n\tx;\n}\ny;";
        QTest::newRow("old indentation goes") << "    a {\n        b;  \n }" << "a {\n\tb;\n}";
        QTest::newRow("blank line in a block") << "{\n   \n}" << "{\n\t\n}";
        QTest::newRow("ends in a line break") << "f {\nx;\n" << "f {\n\tx;\n\t";
        QTest::newRow("leading close brace") << "}\na {\nb {\nc;" << "}\na {\nb {\n\tc;";
        QTest::newRow("else") << "if (a) {\nx;\n} else {\ny;\n}" << "if (a) {\n\tx;\n} else {\n\ty;\n}";
        QTest::newRow("braces inside a line") << "a[] = {1, 2};\n{ x; }\ny;" << "a[] = {1, 2};\n{ x; }\ny;";
        QTest::newRow("nested") << "a {\nb {\nc;\n}\n}" << "a {\n\tb {\n\t\tc;\n\t}\n}";
        QTest::newRow("nothing") << "" << "";
    }

    void reindent()
    {
        QFETCH(QString, selected);
        QTEST(EditText::reindentLines(selected).join('\n'), "result");
    }

    void commentAtCursor_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("newColumn");
        QTest::newRow("comment") << "ab" << 1 << "//ab" << 3;
        QTest::newRow("uncomment after marker") << "  // x" << 6 << "   x" << 4;
        QTest::newRow("uncomment inside marker") << "  // x" << 3 << "   x" << 2;
        QTest::newRow("uncomment before marker") << "  // x" << 1 << "   x" << 1;
        QTest::newRow("empty line") << "" << 0 << "//" << 2;
    }

    void commentAtCursor()
    {
        QFETCH(QString, line);
        QFETCH(int, column);
        const EditText::LineEdit edit = EditText::toggleLineCommentAt(line, column);
        QTEST(edit.text, "text");
        QTEST(edit.column, "newColumn");
    }
};

VARN_TEST_MAIN(TestEditText)
#include "tst_edittext.moc"
