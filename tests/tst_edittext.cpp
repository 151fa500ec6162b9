// The text rewrites behind the editing keys, on their own.
#include "edittext.h"
#include "testsupport.h"

namespace {

// The markers of a few languages, as their syntax definitions give them.
EditText::CommentMarkers markersOf(const QString &language)
{
    // A language no branch names, such as "c", keeps the defaults of the struct, and the row "c:
    // the default" rests on that by expecting "//a".
    EditText::CommentMarkers markers;
    if (language == QLatin1String("shell")) {
        markers.lineStart = QStringLiteral("#");
        // Empty block markers stand for a language without block comments. The rows "shell: block
        // ..." then expect toggleBlockComment to toggle lines instead, so "a\nb" becomes "#a\n#b".
        markers.blockStart = markers.blockEnd = QString();
    } else if (language == QLatin1String("sql")) {
        markers.lineStart = QStringLiteral("--");
    } else if (language == QLatin1String("lua")) {
        markers.lineStart = QStringLiteral("--");
        markers.blockStart = QStringLiteral("--[[");
        markers.blockEnd = QStringLiteral("]]");
    } else if (language == QLatin1String("html")) {
        // One pair serves both keys, as there is no line comment to use. The non-empty lineEnd
        // makes each line a closed comment, and such a pair is set off by blanks: "<!-- a -->"
        // against "//a" and "#a".
        markers.lineStart = markers.blockStart = QStringLiteral("<!--");
        markers.lineEnd = markers.blockEnd = QStringLiteral("-->");
    }
    return markers;
}

} // namespace

// Qt Test runs a private slot once for each row that the slot of the same name plus "_data" adds.
// The pairing goes by name, not by place, so commentAtCursor can stand far below its data. As the
// class has Q_OBJECT in a .cpp file, the moc output must be included at the end.
class TestEditText : public QObject
{
    Q_OBJECT

private slots:
    void rewrites_data()
    {
        // The kind picks the function in rewrites(). Whatever is not "line", "block", "unindent"
        // or "indent" lands in lineBreakFor there, so a new kind needs a branch of its own.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("output");
        auto row = [](const char *name, const char *kind, const char *in, const char *out) {
            QTest::newRow(name) << QString::fromLatin1(kind) << QString::fromUtf8(in)
                                << QString::fromUtf8(out);
        };
        row("comment: empty", "line", "", "//");
        // The blank middle line gets a marker too, so each of the three lines of the result
        // carries one.
        row("comment: lines", "line", "a\n\nb", "//a\n//\n//b");
        // The marker goes from behind the indentation and the blanks on both sides of it stay:
        // four before and one after leave five in front of x.
        row("comment: indented uncomments", "line", "    // x\n//y", "     x\ny");
        // The empty rest after the last break is not a line to comment, or the result would end in
        // a stray "//". An entirely empty text does count as one line, as the first row shows.
        row("comment: the line a selection ends at the start of", "line", "a\n", "//a\n");
        row("comment: whole file ending in a break", "line", "a\n\nb\n", "//a\n//\n//b\n");
        row("uncomment: whole file ending in a break", "line", "//a\n//b\n", "a\nb\n");
        row("comment: only a line break", "line", "\n", "//\n");
        row("comment: marker later in line", "line", "a // b", "//a // b");
        row("uncomment: only the leading marker", "line", "// see http://x.org/a//b",
            " see http://x.org/a//b");
        row("uncomment: code with a later marker", "line", "//s = \"a//b\"; // note",
            "s = \"a//b\"; // note");
        row("uncomment: indented keeps blanks", "line", "\t  //  x", "\t    x");
        // A marker counts when nothing but blanks stands before it, so this line is still code and
        // gets commented.
        row("comment: marker after code", "line", "x//", "//x//");
        row("unindent: tab", "unindent", "\ta\n\t\tb", "a\n\tb");
        // One step takes up to four columns and stops at the text: six blanks become two, two
        // become none, and c stays where it is.
        row("unindent: blanks", "unindent", "      a\n  b\nc", "  a\nb\nc");
        // Just the blank goes. The tab behind it stays for the next step.
        row("unindent: tab after blanks", "unindent", " \ta", "\ta");
        row("unindent: empty", "unindent", "", "");
        // The markers bring one blank each, which makes two when there is nothing between them.
        row("block: empty", "block", "", "/*  */");
        row("block: one line", "block", "abc", "/* abc */");
        // Text over several lines is set off by line breaks in place of blanks, which puts the
        // markers on lines of their own.
        row("block: lines", "block", "a\nb", "/*\na\nb\n*/");
        // Blanks on either side of a marker are kept, so two before and one after the opener add
        // up to three.
        row("block: uncomment keeps blanks", "block", "  /* abc */ ", "   abc  ");
        row("block: uncomment all markers", "block", "/* a */ b /* c */", " a  b  c ");
        // Without its closer this is no whole comment, so the text is wrapped instead of losing
        // the opener.
        row("block: only opener", "block", "/* abc", "/* /* abc */");
        row("indent: empty", "indent", "", "\t");
        row("indent: lines", "indent", "a\n\nb", "\ta\n\t\n\tb");
        row("indent: the line a selection ends at the start of", "indent", "a\nb\n", "\ta\n\tb\n");
        row("break: plain", "break", "abc", "\n");
        // The input is the line up to the cursor and the result is what Enter inserts: the break,
        // then the line's own mix of blanks and tabs copied as it is.
        row("break: indented", "break", " \t x", "\n \t ");
        // Blanks after the brace do not hide it. The extra tab goes in front of the two copied
        // blanks, not behind them.
        row("break: brace", "break", "  f() {  ", "\n\t  ");
        // A line of nothing but blanks passes no indentation on.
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

    // Ctrl+/ and Ctrl+* in the comments of other languages: a line marker
    // of their own, or a block comment around the line where the language
    // has no line comment; Ctrl+* without block comments toggles lines.
    void languageComments_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("output");
        auto row = [](const char *name, const char *language, const char *kind, const char *in, const char *out) {
            QTest::newRow(name) << QString::fromLatin1(language) << QString::fromLatin1(kind)
                                << QString::fromUtf8(in) << QString::fromUtf8(out);
        };
        row("shell: comment", "shell", "line", "NAME=\"world\"", "#NAME=\"world\"");
        row("shell: uncomment", "shell", "line", "  # x\n#y", "   x\ny");
        row("shell: lines", "shell", "line", "a\n\nb\n", "#a\n#\n#b\n");
        row("shell: a later marker stays", "shell", "line", "# echo a # b", " echo a # b");
        // "//" means nothing in this language, so the line is commented, not uncommented.
        row("shell: C marker is code", "shell", "line", "// x", "#// x");
        row("shell: block toggles lines", "shell", "block", "a\nb", "#a\n#b");
        row("shell: block without selection", "shell", "block", "", "#");
        row("sql: comment", "sql", "line", "SELECT 1;", "--SELECT 1;");
        row("sql: uncomment", "sql", "line", "\t-- SELECT 1;", "\t SELECT 1;");
        row("sql: block", "sql", "block", "a", "/* a */");
        row("lua: block", "lua", "block", "a\nb", "--[[\na\nb\n]]");
        row("lua: unblock", "lua", "block", "--[[ a ]]", " a ");
        row("html: comment", "html", "line", "<p>x</p>", "<!-- <p>x</p> -->");
        // Line uncommenting with a closing marker also drops one blank beside each marker, the
        // ones that commenting put in. "lua: unblock" above keeps them.
        row("html: uncomment", "html", "line", "<!-- <p>x</p> -->", "<p>x</p>");
        // The opener goes to the start of the line and the indentation ends up inside: one blank
        // of its own and the two of "  b" make three.
        row("html: lines", "html", "line", "a\n\n  b", "<!-- a -->\n<!--  -->\n<!--   b -->");
        row("html: uncomment indented", "html", "line", "  <!-- a -->  ", "  a  ");
        row("html: uncomment without blanks", "html", "line", "<!--a-->", "a");
        // A single blank between the markers must not be taken twice, once for each side. Both
        // lines come out empty, leaving the break between them.
        row("html: uncomment empty", "html", "line", "<!---->\n<!-- -->", "\n");
        row("html: only an opener", "html", "line", "<!-- a", "<!-- <!-- a -->");
        row("html: only a closer", "html", "line", "a -->", "<!-- a --> -->");
        // These five characters start with "<!--" and end with "-->", but the two overlap. A real
        // pair needs at least seven, so the line counts as code and is wrapped.
        row("html: too short for both", "html", "line", "<!-->", "<!-- <!--> -->");
        row("html: block", "html", "block", "a", "<!-- a -->");
        // Just the markers go and the breaks beside them stay, so block comments over several
        // lines do not return to their first text either.
        row("html: unblock", "html", "block", "<!--\na\n-->", "\na\n");
        row("c: the default", "c", "line", "a", "//a");
    }

    void languageComments()
    {
        QFETCH(QString, language);
        QFETCH(QString, kind);
        QFETCH(QString, input);
        QFETCH(QString, output);
        const EditText::CommentMarkers markers = markersOf(language);
        if (kind == QLatin1String("line"))
            QCOMPARE(EditText::toggleLineComments(input, markers), output);
        else
            QCOMPARE(EditText::toggleBlockComment(input, markers), output);
        // Commenting is its own inverse.
        if (kind == QLatin1String("line"))
            QCOMPARE(EditText::toggleLineComments(EditText::toggleLineComments(output, markers), markers), output);
    }

    void languageCommentAtCursor_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("line");
        // The column is the cursor's offset in the old line and newColumn the one in the new line,
        // so the cursor stays by the same character.
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("newColumn");
        QTest::newRow("shell comment") << "shell" << "ab" << 1 << "#ab" << 2;
        QTest::newRow("shell uncomment") << "shell" << "  # x" << 5 << "   x" << 4;
        QTest::newRow("shell inside marker") << "shell" << "  # x" << 3 << "   x" << 2;
        // A cursor inside a marker that vanishes moves to where the marker began, here from
        // between the two dashes to 0.
        QTest::newRow("sql inside marker") << "sql" << "--x" << 1 << "x" << 0;
        QTest::newRow("html comment") << "html" << "ab" << 1 << "<!-- ab -->" << 6;
        // "<!-- " adds five in front, so 2 becomes 7. The cursor stays at the end of the text,
        // ahead of the closer.
        QTest::newRow("html at the end") << "html" << "ab" << 2 << "<!-- ab -->" << 7;
        QTest::newRow("html uncomment") << "html" << "<!-- ab -->" << 6 << "ab" << 1;
        QTest::newRow("html inside the opener") << "html" << "<!-- ab -->" << 2 << "ab" << 0;
        // Column 9 lies within the closer, which begins at 8, so the cursor falls back to the end
        // of "ab".
        QTest::newRow("html inside the closer") << "html" << "<!-- ab -->" << 9 << "ab" << 2;
        // Behind both markers the whole loss counts: 13 less five for "<!-- " and four for " -->"
        // gives 4.
        QTest::newRow("html after the closer") << "html" << "<!-- ab -->  " << 13 << "ab  " << 4;
        QTest::newRow("html empty line") << "html" << "" << 0 << "<!--  -->" << 5;
    }

    void languageCommentAtCursor()
    {
        QFETCH(QString, language);
        QFETCH(QString, line);
        QFETCH(int, column);
        const EditText::LineEdit edit = EditText::toggleLineCommentAt(line, column, markersOf(language));
        // QTEST compares with the current row's column of that name, so the expected values need
        // no QFETCH.
        QTEST(edit.text, "text");
        QTEST(edit.column, "newColumn");
    }

    void reindent_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("result");
        QTest::newRow("example") << "int f() {\nx;\n  }\ny;" << "int f() {\n\tx;\n}\ny;";
        // Blanks at the line ends go as well as the old indentation.
        QTest::newRow("old indentation goes") << "a {\n        b;  \n }" << "a {\n\tb;\n}";
        QTest::newRow("blank line in a block") << "{\n   \n}" << "{\n\t\n}";
        // The empty rest after a final break gets no tab, unlike the blank line inside a block in
        // the row above.
        QTest::newRow("ends in a line break") << "f {\nx;\n" << "f {\n\tx;\n";
        // The closer on the first line belongs to a block opened above the selection, so it does
        // not lower the lines that follow.
        QTest::newRow("leading close brace keeps its level") << "}\na {\nb {\nc;" << "}\na {\n\tb {\n\t\tc;";
        // Surplus closers are not forgotten at level zero. Two are still owed when "b {" opens
        // one, so "c;" stays at the margin; a count stopped at zero would give it a tab.
        QTest::newRow("surplus close brace") << "a;\n}\n}\nb {\nc;" << "a;\n}\n}\nb {\nc;";
        QTest::newRow("else") << "if (a) {\nx;\n} else {\ny;\n}" << "if (a) {\n\tx;\n} else {\n\ty;\n}";
        QTest::newRow("braces inside a line") << "a[] = {1, 2};\n{ x; }\ny;" << "a[] = {1, 2};\n{ x; }\ny;";
        QTest::newRow("nested") << "a {\nb {\nc;\n}\n}" << "a {\n\tb {\n\t\tc;\n\t}\n}";
        // A closer behind code lowers the lines after it, not its own: "return n; }" stays two
        // deep and "return 0;" goes to one.
        QTest::newRow("close brace at a line end")
            << "int f(int n) {\nif (n) {\nreturn n; }\nreturn 0;\n}\nint g;"
            << "int f(int n) {\n\tif (n) {\n\t\treturn n; }\n\treturn 0;\n}\nint g;";
        QTest::newRow("initialiser closed on its line") << "int a[] = {\n1, 2,\n3 };\nint b;"
                                                         << "int a[] = {\n\t1, 2,\n\t3 };\nint b;";
        // All leading closers count for their own line, so "}}" goes straight from two levels to
        // none.
        QTest::newRow("two closers") << "a {\nb {\nc;\n}}\nd;" << "a {\n\tb {\n\t\tc;\n}}\nd;";
        QTest::newRow("brace before a comment") << "f() { // start\nx;\n} /* end { */\ny;"
                                                 << "f() { // start\n\tx;\n} /* end { */\ny;";
        // Braces in strings, character literals and comments do not count, and the escaped quote
        // in t does not end its string early.
        QTest::newRow("braces in literals and comments")
            << "f() {\ns = \"{\";\nc = '{';\nt = \"\\\"{\"; // {\n/* { */ x;\n}\ny;"
            << "f() {\n\ts = \"{\";\n\tc = '{';\n\tt = \"\\\"{\"; // {\n\t/* { */ x;\n}\ny;";
        QTest::newRow("comment over lines")
            << "f() {\n/* a {\n* b {\n*/\nx;\n}"
            << "f() {\n\t/* a {\n\t * b {\n\t */\n\tx;\n}";
        // Lines that start inside a raw string are part of its value, so they stay as they are,
        // even the one that closes it. The level goes on afterwards with y.
        QTest::newRow("raw string over lines")
            << "f() {\ns = R\"x(a {\n  b\n)x\";\ny;\n}"
            << "f() {\n\ts = R\"x(a {\n  b\n)x\";\n\ty;\n}";
        // The quote in 1'000 opens no character literal, while the brace in '}' is inside one and
        // does not count.
        QTest::newRow("digit separators") << "f() {\nn = 1'000;\nc = '}';\n}" << "f() {\n\tn = 1'000;\n\tc = '}';\n}";
        // The first line sets the base, here two levels, and the rest is placed relative to it: z
        // at three, the closers at two and one, then w at one.
        QTest::newRow("first line keeps its level") << "\t\tx;\n\tif (y) {\nz;\n}\n}\nw;"
                                                     << "\t\tx;\n\t\tif (y) {\n\t\t\tz;\n\t\t}\n\t}\n\tw;";
        QTest::newRow("first line in blanks") << "        a {\nb;" << "\t\ta {\n\t\t\tb;";
        QTest::newRow("first line a closer") << "\t}\n\tx;" << "\t}\n\tx;";
        // A blank first line has no level to give, so the base comes from the first line with
        // text, and the blank line takes it too.
        QTest::newRow("blank first line") << "\n\tx {\ny;" << "\t\n\tx {\n\t\ty;";
        QTest::newRow("nothing") << "" << "";
    }

    void reindent()
    {
        QFETCH(QString, selected);
        QTEST(EditText::reindentLines(selected).join('\n'), "result");
    }

    // Lines that start inside a comment or a raw string opened above them.
    void reindentFromAState()
    {
        EditText::CodeState state;
        // The scan stands for the code above a selection. Its brace is inside the comment and must
        // not raise the level.
        EditText::scanBraces(QStringLiteral("/* note {"), state);
        QVERIFY(state.inBlockComment);
        QCOMPARE(EditText::reindentLines(QStringLiteral("x {\n*/ y;\nz;"), state).join('\n'),
                 QStringLiteral("x {\n */ y;\nz;"));
        // The old state still says that a block comment is open, so the next scan needs a new one
        // to see the string as code.
        state = EditText::CodeState();
        EditText::scanBraces(QStringLiteral("s = R\"(a"), state);
        // The state keeps the exact text that ends the literal, as a raw string may have a
        // delimiter of its own. Here there is none between the quote and the parenthesis.
        QCOMPARE(state.rawStringEnd, QStringLiteral(")\""));
        // The first two lines begin inside the string, so they keep their blanks at both ends and
        // their brace does not count. f() then opens the first real block.
        QCOMPARE(EditText::reindentLines(QStringLiteral("  {\n)\";  \nf() {\nx;"), state).join('\n'),
                 QStringLiteral("  {\n)\";  \nf() {\n\tx;"));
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
        // A cursor ahead of the marker does not move, as nothing before it changes.
        QTest::newRow("uncomment before marker") << "  // x" << 1 << "   x" << 1;
        QTest::newRow("empty line") << "" << 0 << "//" << 2;
    }

    // The indentation a file is written with, from its indented lines; a
    // file without any gives the default it is asked with.
    void detectIndentation_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("fallback");
        QTest::addColumn<QString>("found");
        auto row = [](const char *name, const char *text, const char *fallback, const char *found) {
            QTest::newRow(name) << QString::fromUtf8(text) << QString::fromLatin1(fallback) << QString::fromLatin1(found);
        };
        row("empty", "", "tab", "tab");
        row("empty, default blanks", "", "2", "2");
        row("no indented line", "a\nb\n", "8", "8");
        row("tabs", "f() {\n\tx;\n\tif (y) {\n\t\tz;\n\t}\n}\n", "4", "tab");
        row("four blanks", "f() {\n    x;\n    if (y) {\n        z;\n    }\n}\n", "tab", "4");
        row("two blanks", "a:\n  b:\n    c: 1\n  d: 2\n", "tab", "2");
        row("eight blanks", "int f()\n{\n        return 0;\n}\n", "tab", "8");
        row("python, four", "def f():\n    if x:\n        return 1\n    return 2\n", "tab", "4");
        // Two lines indented by tabs outvote one by blanks, whatever the default.
        row("more tab lines than blank lines", "a\n\tb\n\tc\n    d\n", "4", "tab");
        row("more blank lines than tab lines", "a\n  b\n  c\n\td\n", "tab", "2");
        // The four comment lines starting with one blank outnumber the single tab line, yet they
        // are alignment and have no vote.
        row("block comment under tabs", "/*\n * one\n * two\n * three\n */\nf() {\n\tx;\n}\n", "4", "tab");
        row("alignment by one blank ignored", "a\n x\n y\n", "tab", "tab");
        row("blank lines do not count", "a\n    \n\t\n  \n", "8", "8");
        // What counts is how much deeper a line is than the one before. Depths of 2, 4 and 6 are
        // three steps of two.
        row("steps, not depths: 4 deep by 2", "a\n  b\n    c\n      d\n", "tab", "2");
        row("CRLF", "a\r\n    b\r\n", "tab", "4");
        // Steps of three are not a width the settings know, but they do show blanks, so four is
        // taken over a default of tabs. A default that is already blanks stays, as in the next
        // row.
        row("uneven steps fall back to four", "a\n   b\n      c\n", "tab", "4");
        row("uneven steps keep default blanks", "a\n   b\n      c\n", "8", "8");
    }

    void detectIndentation()
    {
        QFETCH(QString, text);
        QFETCH(QString, fallback);
        const Indentation found = Indentation::detect(text, Indentation::fromSetting(fallback));
        QTEST(found.toSetting(), "found");
    }

    void settingValues()
    {
        QCOMPARE(Indentation::fromSetting("tab"), Indentation::tab());
        QCOMPARE(Indentation::fromSetting("2"), Indentation::spaces(2));
        QCOMPARE(Indentation::fromSetting("8").unit(), QStringLiteral("        "));
        // An unknown or empty setting gives tabs.
        QCOMPARE(Indentation::fromSetting("3"), Indentation::tab());
        QCOMPARE(Indentation::fromSetting(""), Indentation::tab());
        QCOMPARE(Indentation::tab().label(), QStringLiteral("制表符"));
        QCOMPARE(Indentation::spaces(4).label(), QStringLiteral("4 个空格"));
    }

    // Tab, Shift+Tab, Enter and 排版 write the document's indentation.
    void rewritesInAnIndentation_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("indentation");
        // The tab width is how many columns a tab in the text spans. It is separate from the
        // indentation to write, which may be blanks.
        QTest::addColumn<int>("tabWidth");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("output");
        auto row = [](const char *name, const char *kind, const char *indent, int tabWidth, const char *in,
                      const char *out) {
            QTest::newRow(name) << QString::fromLatin1(kind) << QString::fromLatin1(indent) << tabWidth
                                << QString::fromUtf8(in) << QString::fromUtf8(out);
        };
        row("indent: four blanks", "indent", "4", 4, "a\n  b", "    a\n      b");
        row("indent: tab", "indent", "tab", 8, "a", "\ta");
        row("tab key: to the next level", "at", "4", 4, "ab", "  ");
        row("tab key: at a level", "at", "4", 4, "abcd", "    ");
        // The tab reaches column 8 and x column 9, so three blanks lead to the next multiple of
        // four, 12.
        row("tab key: after a tab", "at", "4", 8, "\tx", "   ");
        row("tab key: two", "at", "2", 4, "abc", " ");
        row("tab key: tab", "at", "tab", 4, "ab", "\t");
        // A line with less than a whole step loses what it has: the one blank before c goes.
        row("unindent: two blanks", "unindent", "2", 4, "      a\n  b\n c", "    a\nb\nc");
        row("unindent: eight blanks", "unindent", "8", 4, "          a", "  a");
        row("unindent: tab width 8", "unindent", "tab", 8, "          a\n\tb", "  a\nb");
        row("enter after a brace: blanks", "break", "4", 4, "  f() {", "\n      ");
        row("enter elsewhere: blanks", "break", "2", 4, "  x;", "\n  ");
        row("re-indent: two blanks", "reindent", "2", 4, "f() {\nx;\nif (y) {\nz;\n}\n}", "f() {\n  x;\n  if (y) {\n    z;\n  }\n}");
        row("re-indent: the first line's level in blanks", "reindent", "4", 4, "        x;\ny;", "        x;\n        y;");
        // A tab of four columns is two levels of two, written as four blanks. The closer leads its
        // line and steps out to one level.
        row("re-indent: a tab is two levels of two", "reindent", "2", 4, "\tx;\n}", "    x;\n  }");
        row("re-indent: tab width 8", "reindent", "tab", 8, "        x;\ny;", "\tx;\n\ty;");
    }

    void rewritesInAnIndentation()
    {
        QFETCH(QString, kind);
        QFETCH(QString, indentation);
        QFETCH(int, tabWidth);
        QFETCH(QString, input);
        const Indentation indent = Indentation::fromSetting(indentation);
        QString result;
        if (kind == QLatin1String("indent"))
            result = EditText::indentLines(input, indent);
        else if (kind == QLatin1String("at"))
            result = EditText::indentAt(input, indent, tabWidth);
        else if (kind == QLatin1String("unindent"))
            result = EditText::unindentLines(input, indent, tabWidth);
        else if (kind == QLatin1String("break"))
            result = EditText::lineBreakFor(input, indent);
        else
            result = EditText::reindentLines(input, EditText::CodeState(), indent, tabWidth).join('\n');
        QTEST(result, "output");
    }

    void lineBreakAt_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("cursor");
        // The closer gets a line of its own and the cursor stays on the new line between: offset 2
        // in the inserted text is just after the break and the tab.
        QTest::newRow("between braces") << "void g() {}" << 10 << "\n\t\n" << 2;
        // The inner line gets the line's own tab and one more, the closer's line just the line's
        // own.
        QTest::newRow("between braces, indented") << "\tif (x) {}" << 9 << "\n\t\t\n\t" << 3;
        QTest::newRow("after the closer") << "f {}" << 4 << "\n" << 1;
        // One blank between the braces is enough to make this a plain break, without the extra
        // level that an opener at the end of the line gets in the next row.
        QTest::newRow("brace pair not adjacent") << "f { }" << 3 << "\n" << 1;
        QTest::newRow("after an opener") << "  f {" << 5 << "\n\t  " << 4;
        QTest::newRow("line start") << "{}" << 0 << "\n" << 1;
    }

    void lineBreakAt()
    {
        QFETCH(QString, line);
        QFETCH(int, column);
        const EditText::LineEdit edit = EditText::lineBreakAt(line, column);
        QTEST(edit.text, "text");
        QTEST(edit.column, "cursor");
    }

    void commentAtCursor()
    {
        QFETCH(QString, line);
        QFETCH(int, column);
        // Without markers the call uses the defaults, so these rows expect "//" while
        // languageCommentAtCursor covers the other languages.
        const EditText::LineEdit edit = EditText::toggleLineCommentAt(line, column);
        QTEST(edit.text, "text");
        QTEST(edit.column, "newColumn");
    }
};

VARN_TEST_MAIN(TestEditText)
#include "tst_edittext.moc"
