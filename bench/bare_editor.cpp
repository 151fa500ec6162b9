// The floor of a start with Qt's text classes: a bare QPlainTextEdit that
// reads the file given as UTF-8 and puts it in with one setPlainText, in a
// shown window, with the editor's fixed-width font and without the GL
// integration, as the editor starts. bench/run_peers.sh times it like the
// editor, to tell Qt's own share of a start from the editor's.
// Run: bench_bare_editor FILE
#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QPlainTextEdit>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    QApplication app(argc, argv);
    QPlainTextEdit editor;
    editor.setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    if (argc > 1) {
        QFile file(QString::fromLocal8Bit(argv[1]));
        if (file.open(QIODevice::ReadOnly))
            editor.setPlainText(QString::fromUtf8(file.readAll()));
    }
    editor.resize(1000, 800);
    editor.show();
    return app.exec();
}
