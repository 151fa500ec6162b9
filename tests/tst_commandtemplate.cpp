// The command line's template, chosen by a document's extension and includes.
#include "commandtemplate.h"
#include "openglincludes.h"
#include "peakmemory.h"
#include "scriptlaunch.h"
#include "testsupport.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

class TestCommandTemplate : public QObject
{
    Q_OBJECT

private slots:
    void forDocument_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        const QString gl = QStringLiteral("g++ %1 -o %2 -l GL -l GLU -l glut");
        const QString gpp = QStringLiteral("g++ %1 -o %2");
        const QString cgl = QStringLiteral("gcc %1 -o %2 -l GL -l GLU -l glut");
        const QString gcc = QStringLiteral("gcc %1 -o %2");
        // C is compiled as C: valid C is often not valid C++.
        QTest::newRow("c") << "c" << "#include <stdio.h>\n" << gcc;
        QTest::newRow("cc") << "cc" << "" << gpp;
        QTest::newRow("cxx") << "cxx" << "" << gpp;
        QTest::newRow("c++") << "c++" << "" << gpp;
        QTest::newRow("upper-case C is C++") << "C" << "" << gpp;
        QTest::newRow("CC") << "CC" << "#include <GL/gl.h>" << gl;
        QTest::newRow("cpp") << "cpp" << "#include <QString>\nint main() {}" << gpp;
        QTest::newRow("upper-case extension") << "CPP" << "#include <x.h>" << gpp;
        QTest::newRow("GL after another include") << "cpp" << "#include <stdio.h>\n#include <GL/glut.h>\n" << gl;
        QTest::newRow("GL before another include") << "c" << "#include <GL/gl.h>\n#include <math.h>" << cgl;
        QTest::newRow("GL later in an include line") << "c" << "#include \"a.h\" // #include <GL/gl.h>" << cgl;
        QTest::newRow("indented GL include ignored") << "c" << " #include <GL/gl.h>\n#include <a.h>" << gcc;
        QTest::newRow("GL outside include lines") << "c" << "// #include <GL/gl.h>\n#include <a.h>" << gcc;
        QTest::newRow("no include") << "cpp" << "int main() { return 0; }" << gpp;
        QTest::newRow("python") << "py" << "print(1)" << "python ./%1";
        QTest::newRow("java") << "java" << "class A {}" << "javac %1";
        QTest::newRow("shell") << "sh" << "echo hi" << "./%1";
        QTest::newRow("text keeps the line") << "txt" << "#include <GL/gl.h>" << "previous";
        QTest::newRow("no extension keeps the line") << "" << "" << "previous";
    }

    void forDocument()
    {
        QFETCH(QString, suffix);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(CommandTemplate::forDocument(suffix, CommandTemplate::includesOpenGL(text), QStringLiteral("previous")),
                 expected);
    }

    // The answer kept for a document follows its text: an edit, its undo
    // and its redo each give the text's own answer.
    void openGLIncludesFollowTheText()
    {
        OpenGLIncludes openGL;
        QTextDocument document(QStringLiteral("#include <stdio.h>\n"));
        QVERIFY(!openGL.includes(&document));
        QVERIFY(!openGL.includes(&document));
        QTextCursor(&document).insertText(QStringLiteral("#include <GL/gl.h>\n"));
        QVERIFY(openGL.includes(&document));
        document.undo();
        QVERIFY(!openGL.includes(&document));
        document.redo();
        QVERIFY(openGL.includes(&document));
    }

    // An editor's document is followed edit by edit: an edit that makes an
    // include line (typed, a line joined to the one before, a comment
    // mark taken away), removes one, or is undone gives the text's answer.
    void openGLIncludesFollowAnEditorsDocument_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("removed");
        QTest::addColumn<QString>("inserted");
        QTest::addColumn<bool>("before");
        QTest::addColumn<bool>("after");
        QTest::newRow("typed") << "int x;\n" << 0 << 0 << "#include <GL/gl.h>\n" << false << true;
        QTest::newRow("lines joined") << "#incl\nude <GL/gl.h>\n" << 5 << 1 << "" << false << true;
        QTest::newRow("comment mark removed") << "int x;\n// #include <GL/gl.h>\n" << 7 << 3 << "" << false << true;
        QTest::newRow("include removed") << "int x;\n#include <GL/gl.h>\nint y;\n" << 7 << 19 << "" << true << false;
        QTest::newRow("include made a comment") << "#include <GL/gl.h>\n" << 0 << 0 << "// " << true << false;
        QTest::newRow("elsewhere") << "#include <GL/gl.h>\nint x;\n" << 20 << 3 << "long" << true << true;
        QTest::newRow("pasted at the end of a long text") << QString(5 * 1024 * 1024, QLatin1Char('x')) + "\n"
                                                          << 5 * 1024 * 1024 + 1 << 0 << "#include <GL/glu.h>\n"
                                                          << false << true;
    }

    void openGLIncludesFollowAnEditorsDocument()
    {
        QFETCH(QString, text);
        QFETCH(int, position);
        QFETCH(int, removed);
        QFETCH(QString, inserted);
        QPlainTextEdit editor;
        editor.setPlainText(text);
        OpenGLIncludes openGL;
        QTEST(openGL.includes(editor.document()), "before");
        QTextCursor edit(editor.document());
        edit.setPosition(position);
        edit.setPosition(position + removed, QTextCursor::KeepAnchor);
        edit.insertText(inserted);
        QTEST(openGL.includes(editor.document()), "after");
        QCOMPARE(openGL.includes(editor.document()),
                 CommandTemplate::includesOpenGL(editor.document()->toPlainText()));
        editor.undo();
        QTEST(openGL.includes(editor.document()), "before");
        editor.redo();
        QTEST(openGL.includes(editor.document()), "after");
    }

    // The rule holds line by line as in the plain text: an include line
    // anywhere, not one that only mentions a header, a no-break space as a
    // blank and a line separator as a line break; the same in a long
    // document, which is looked at line by line.
    void openGLIncludesInADocument_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("found");
        QTest::addColumn<bool>("longDocument");
        const QList<QPair<const char *, QPair<QString, bool>>> cases = {
            {"last line", {QStringLiteral("int x;\nint y;\n#include <GL/gl.h>"), true}},
            {"first line", {QStringLiteral("#include <GL/glut.h>\nint x;\n"), true}},
            {"other headers", {QStringLiteral("#include <stdio.h>\n#include <GLES/gl.h>\n"), false}},
            {"mentioned in a comment", {QStringLiteral("// #include <GL/gl.h>\n"), false}},
            {"in a string", {QStringLiteral("const char *s = \"#include <GL/gl.h>\";\n"), false}},
            {"no-break space", {QString("#include\u00A0<GL/gl.h>\n"), true}},
            {"after a no-break space", {QString("#include <GL/gl.h>\u00A0// GL\n"), true}},
            {"after a line separator", {QString("int x;\u2028#include <GL/gl.h>\n"), true}},
            {"empty", {QString(), false}},
        };
        for (const bool longDocument : {false, true}) {
            for (const auto &c : cases) {
                const QByteArray name = longDocument ? QByteArray("long, ") + c.first : QByteArray(c.first);
                QTest::newRow(name.constData()) << c.second.first << c.second.second << longDocument;
            }
        }
    }

    void openGLIncludesInADocument()
    {
        QFETCH(QString, text);
        QFETCH(bool, found);
        QFETCH(bool, longDocument);
        QCOMPARE(CommandTemplate::includesOpenGL(QTextDocument(text).toPlainText()), found);
        OpenGLIncludes openGL;
        QTextDocument document;
        QTextCursor cursor(&document);
        if (longDocument)
            cursor.insertText(QString(4 * 1024 * 1024, QLatin1Char('x')) + QLatin1Char('\n'));
        cursor.insertText(text);
        QCOMPARE(openGL.includes(&document), found);
    }

    // A long document is scanned without a copy of its whole text: the
    // answer for 16 MB of text (as a file loaded in its window is asked for
    // the run command) raises the peak memory by far less than the text.
    void openGLIncludesWithoutACopy()
    {
        QString line = QStringLiteral("    int value = compute(first, second); // a line of code\n");
        QString text;
        text.reserve(8 * 1024 * 1024 + line.size());
        while (text.size() < 8 * 1024 * 1024)
            text += line;
        text += QStringLiteral("#include <GL/gl.h>\n");
        QTextDocument document;
        document.setPlainText(text);
        text.clear();
        text.squeeze();
        OpenGLIncludes openGL;
        bool found = false;
        const qint64 growth = PeakMemory::growthKb([&] { found = openGL.includes(&document); });
        if (growth < 0)
            QSKIP("the system cannot set the peak memory back");
        QVERIFY(found);
        QVERIFY2(growth < 4 * 1024, qPrintable(QStringLiteral("the peak rose by %1 KB").arg(growth)));
    }

    // A document made where a closed one was is scanned for itself.
    void openGLIncludesForgetAClosedDocument()
    {
        OpenGLIncludes openGL;
        for (int i = 0; i < 20; ++i) {
            auto *document = new QTextDocument(i % 2 ? QStringLiteral("int x;\n") : QStringLiteral("#include <GL/gl.h>\n"));
            QCOMPARE(openGL.includes(document), i % 2 == 0);
            delete document;
        }
    }

    // Templates the user keeps replace the defaults; OpenGL libraries are
    // added to a kept C or C++ template too.
    void keptTemplates_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<bool>("openGL");
        QTest::addColumn<QString>("expected");
        QTest::newRow("c") << "c" << false << "clang -std=c11 %1 -o %2";
        QTest::newRow("c with GL") << "c" << true << "clang -std=c11 %1 -o %2 -l GL -l GLU -l glut";
        QTest::newRow("python") << "py" << false << "python3 -X dev %1";
        QTest::newRow("not kept: default") << "cpp" << false << "g++ %1 -o %2";
        QTest::newRow("text keeps the line") << "txt" << false << "previous";
    }

    void keptTemplates()
    {
        QFETCH(QString, suffix);
        QFETCH(bool, openGL);
        using L = CommandTemplate::Language;
        const CommandTemplate::Templates kept{{L::C, "clang -std=c11 %1 -o %2"}, {L::Python, "python3 -X dev %1"}};
        QTEST(CommandTemplate::forDocument(suffix, openGL, QStringLiteral("previous"), kept), "expected");
    }

    void runKind_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<int>("kind");
        using K = CommandTemplate::RunKind;
        QTest::newRow("md") << "md" << int(K::MarkdownPreview);
        QTest::newRow("htm") << "htm" << int(K::OpenHtml);
        QTest::newRow("HTML") << "HTML" << int(K::OpenHtml);
        QTest::newRow("py") << "py" << int(K::Script);
        QTest::newRow("sh") << "sh" << int(K::Script);
        QTest::newRow("c") << "c" << int(K::CompileAndRun);
        QTest::newRow("CPP") << "CPP" << int(K::CompileAndRun);
        QTest::newRow("java") << "java" << int(K::Java);
        QTest::newRow("cc") << "cc" << int(K::CompileAndRun);
        QTest::newRow("cxx") << "cxx" << int(K::CompileAndRun);
        QTest::newRow("c++") << "c++" << int(K::CompileAndRun);
        QTest::newRow("C") << "C" << int(K::CompileAndRun);
        QTest::newRow("h has no run") << "h" << int(K::None);
        QTest::newRow("txt") << "txt" << int(K::None);
        QTest::newRow("none") << "" << int(K::None);
    }

    void runKind()
    {
        QFETCH(QString, suffix);
        QTEST(int(CommandTemplate::runKind(suffix)), "kind");
    }

    void expand_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("parts");
        auto row = [](const char *name, const char *line, const char *file, const char *base,
                      const char *text, const QStringList &parts) {
            QTest::newRow(name) << QString::fromUtf8(line) << QString::fromUtf8(file)
                                << (base ? QString::fromUtf8(base) : QString()) << QString::fromUtf8(text)
                                << parts;
        };
        row("c++", "g++ %1 -o %2", "a.b.c", "a", "g++ a.b.c -o a", {"g++", "a.b.c", "-o", "a"});
        row("blank in the name", "g++ %1 -o %2", "a b.cpp", "a b", "g++ a b.cpp -o a b",
            {"g++", "a b.cpp", "-o", "a b"});
        row("quote in the name", "python ./%1", "it's \"x\".py", nullptr, "python ./it's \"x\".py",
            {"python", "./it's \"x\".py"});
        row("%2 left alone outside C", "javac %1 %2", "A.java", nullptr, "javac A.java %2",
            {"javac", "A.java", "%2"});
        row("no marker", "make -j2", "x.c", "x", "make -j2", {"make", "-j2"});
        row("quoted argument", "echo \"a  b\" %1", "f.sh", nullptr, "echo \"a  b\" f.sh",
            {"echo", "a  b", "f.sh"});
        row("no shell", "./%1 | wc > out $HOME *", "s.sh", nullptr, "./s.sh | wc > out $HOME *",
            {"./s.sh", "|", "wc", ">", "out", "$HOME", "*"});
        // A name that begins with "-" or "@" is no option and no file of arguments.
        row("leading dash", "g++ %1 -o %2", "-x.cpp", "-x", "g++ ./-x.cpp -o ./-x",
            {"g++", "./-x.cpp", "-o", "./-x"});
        row("leading @", "g++ %1 -o %2", "@hello.cpp", "@hello", "g++ ./@hello.cpp -o ./@hello",
            {"g++", "./@hello.cpp", "-o", "./@hello"});
        row("leading @ for javac", "javac %1", "@Hello.java", nullptr, "javac ./@Hello.java",
            {"javac", "./@Hello.java"});
        row("script as the program", "%1 a", "-s.sh", nullptr, "./-s.sh a", {"./-s.sh", "a"});
        row("quoted marker", "python \"%1\"", "@a b.py", nullptr, "python \"./@a b.py\"",
            {"python", "./@a b.py"});
        row("after ./ of the template", "python ./%1", "-x.py", nullptr, "python ./-x.py",
            {"python", "./-x.py"});
        row("inside an argument", "cc -o%2 --in=%1", "-x.c", "-x", "cc -o-x --in=-x.c",
            {"cc", "-o-x", "--in=-x.c"});
        row("dash inside the name", "g++ %1 -o %2", "a-b.cpp", "a-b", "g++ a-b.cpp -o a-b",
            {"g++", "a-b.cpp", "-o", "a-b"});
        // The markers are filled once: one in a name stays as it is.
        row("%2 in the file name", "g++ %1 -o %2", "a%2b.cpp", "a%2b", "g++ a%2b.cpp -o a%2b",
            {"g++", "a%2b.cpp", "-o", "a%2b"});
        row("%1 in the base name", "g++ %1 -o %2", "%1.cpp", "%1", "g++ %1.cpp -o %1",
            {"g++", "%1.cpp", "-o", "%1"});
        row("%1 in a script name", "python ./%1", "x%1%2y.py", nullptr, "python ./x%1%2y.py",
            {"python", "./x%1%2y.py"});
        row("marker twice", "%1%1", "f", nullptr, "ff", {"ff"});
        row("empty line", "", "f.py", nullptr, "", {});
    }

    void expand()
    {
        QFETCH(QString, line);
        QFETCH(QString, file);
        QFETCH(QString, base);
        QFETCH(QStringList, parts);
        const CommandTemplate::Command command = CommandTemplate::expand(line, file, base);
        QTEST(command.text, "text");
        QStringList started = command.arguments;
        started.prepend(command.program);
        QCOMPARE(started, parts.isEmpty() ? QStringList({QString()}) : parts);
    }

    // The kernel's reading of a script's first line.
    void readShebang_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("interpreter");
        QTest::addColumn<QString>("argument");
        QTest::newRow("plain") << QByteArray("#!/bin/sh\necho\n") << true << "/bin/sh" << "";
        QTest::newRow("blank before") << QByteArray("#! /bin/bash -e\n") << true << "/bin/bash" << "-e";
        QTest::newRow("env") << QByteArray("#!/usr/bin/env python3\n") << true << "/usr/bin/env" << "python3";
        QTest::newRow("the rest is one argument")
            << QByteArray("#!/usr/bin/env -S awk -f\n") << true << "/usr/bin/env" << "-S awk -f";
        QTest::newRow("CRLF") << QByteArray("#!/bin/sh\r\n") << true << "/bin/sh" << "";
        QTest::newRow("tabs") << QByteArray("#!\t/bin/sh\t-x \t\n") << true << "/bin/sh" << "-x";
        QTest::newRow("no line break") << QByteArray("#!/bin/sh") << true << "/bin/sh" << "";
        QTest::newRow("empty") << QByteArray("#!\n/bin/sh\n") << false << "" << "";
        QTest::newRow("none") << QByteArray("echo hi\n") << false << "" << "";
        QTest::newRow("not at the start") << QByteArray(" #!/bin/sh\n") << false << "" << "";
    }

    void readShebang()
    {
        QFETCH(QByteArray, head);
        const ScriptLaunch::Shebang shebang = ScriptLaunch::readShebang(head);
        QTEST(shebang.present, "present");
        QTEST(shebang.interpreter, "interpreter");
        QTEST(shebang.argument, "argument");
    }

    // An empty command line says why; a file with a command has no reason.
    void noCommandReason_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("reason");
        QTest::newRow("untitled") << "" << "文档还没有文件名：运行时先保存它，命令按文件的类型给出";
        QTest::newRow("markdown") << "n.MD" << "Markdown 文件不用命令：运行时打开它的预览";
        QTest::newRow("html") << "p.htm" << "HTML 文件不用命令：运行时交给桌面的默认程序打开";
        QTest::newRow("text") << "long.txt"
                              << "“long.txt”没有可运行的命令：运行适用于 C、C++、Python、Shell、Java、Markdown 和 HTML 文件";
        QTest::newRow("no extension") << "Makefile"
                                      << "“Makefile”没有可运行的命令：运行适用于 C、C++、Python、Shell、Java、Markdown 和 HTML 文件";
        QTest::newRow("c") << "a.c" << "";
        QTest::newRow("shell") << "s.sh" << "";
        QTest::newRow("java") << "J.java" << "";
    }

    void noCommandReason()
    {
        QFETCH(QString, fileName);
        QTEST(CommandTemplate::noCommandReason(fileName), "reason");
    }
};

VARN_TEST_MAIN(TestCommandTemplate)
#include "tst_commandtemplate.moc"
