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
        else if (kind == QLatin1String("indent"))
            result = EditText::indentLines(input);
        else
            result = EditText::lineBreakFor(input);
        QCOMPARE(result, output);
    }
};

VARN_TEST_MAIN(TestEditText)
#include "tst_edittext.moc"
