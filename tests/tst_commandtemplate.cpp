// The command line's template, chosen by a document's extension and includes.
#include "commandtemplate.h"
#include "testsupport.h"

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
        QTest::newRow("c") << "c" << "#include <stdio.h>\n" << gpp;
        QTest::newRow("cpp") << "cpp" << "#include <QString>\nint main() {}" << gpp;
        QTest::newRow("upper-case extension") << "CPP" << "#include <x.h>" << gpp;
        QTest::newRow("GL after another include") << "cpp" << "#include <stdio.h>\n#include <GL/glut.h>\n" << gl;
        QTest::newRow("GL before another include") << "c" << "#include <GL/gl.h>\n#include <math.h>" << gl;
        QTest::newRow("GL later in an include line") << "c" << "#include \"a.h\" // #include <GL/gl.h>" << gl;
        QTest::newRow("indented GL include ignored") << "c" << " #include <GL/gl.h>\n#include <a.h>" << gpp;
        QTest::newRow("GL outside include lines") << "c" << "// #include <GL/gl.h>\n#include <a.h>" << gpp;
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
        QCOMPARE(CommandTemplate::forDocument(suffix, text, QStringLiteral("previous")), expected);
    }
};

VARN_TEST_MAIN(TestCommandTemplate)
#include "tst_commandtemplate.moc"
