// The editor program started for real: its log of opened files, the form
// of its diagnostic messages and the options it answers without a window.
#include "testsupport.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

namespace {

// Starts the editor with a configuration folder of its own and stops it
// once it has written its argument list to the diagnostic output and, where
// `linesBefore` is not negative, one more line to its log.
struct Run
{
    // The log file's whole text, read after the editor has gone, so it also holds lines that
    // earlier runs left in the same folder.
    QString log;
    QString diagnostics;
    // Tells a missing log from an empty one. It also stays false when the program could not be
    // started, so check `diagnostics` too before taking it as proof.
    bool logExists = false;
};

// `linesBefore` is the number of lines the log holds before this start. The log is looked for in
// the `Varn` folder under `configDir`, which the caller creates.
Run runEditor(const QString &configDir, const QStringList &args, int linesBefore = -1,
              const QString &workDir = QString())
{
    QProcess editor;
    // An empty `workDir` leaves the editor in the test's own directory.
    editor.setWorkingDirectory(workDir);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configDir);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    editor.setProcessEnvironment(env);
    editor.start(QStringLiteral(VARNEDIT_BIN), args);
    Run run;
    // The empty result makes the callers' checks fail: each of them looks for text in the log or
    // the diagnostics.
    if (!editor.waitForStarted(10000))
        return run;
    const QString logPath = configDir + QLatin1String("/Varn/VarnEdit_log.txt");
    // Up to 200 rounds of 50 ms, about ten seconds. The search runs over the text gathered so far,
    // so a marker split between two reads is still found.
    for (int i = 0; i < 200 && !run.diagnostics.contains(QLatin1String("] (")); ++i) {
        // This waits on standard output, the default read channel, so error text may not end the
        // wait early. The short limit keeps that delay small.
        editor.waitForReadyRead(50);
        run.diagnostics += QString::fromLocal8Bit(editor.readAllStandardError());
    }
    if (linesBefore >= 0) {
        // Counts line breaks, so a half-written line does not end the wait: with `linesBefore` 1,
        // it goes on until the second break is there.
        for (int i = 0; i < 200 && TestSupport::readFile(logPath).count('\n') <= linesBefore; ++i)
            QTest::qWait(50);
    } else {
        // The log line would follow the arguments within moments.
        QTest::qWait(500);
    }
    // An editor with an open window would not end by itself, and a kill cannot be held up by a
    // question to the user.
    editor.kill();
    editor.waitForFinished(5000);
    // Picks up what was written after the loop above stopped reading. The process has to be
    // finished first, or later output could be missed.
    run.diagnostics += QString::fromLocal8Bit(editor.readAllStandardError());
    run.logExists = QFile::exists(logPath);
    run.log = QString::fromUtf8(TestSupport::readFile(logPath));
    return run;
}

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    // Two starts share one configuration folder, so the log read after the second must hold both
    // lines, in order.
    void logsEveryStart()
    {
        QTemporaryDir dir;
        const QString config = dir.path() + QLatin1String("/config");
        QVERIFY(QDir().mkpath(config + QLatin1String("/Varn")));
        const QString spaced = dir.path() + QLatin1String("/a b.txt");
        const QString plain = dir.path() + QLatin1String("/x.c");
        TestSupport::writeFile(spaced, "a\n");
        TestSupport::writeFile(plain, "int x;\n");
        // The space becomes %20, which gives the log something that decoding would visibly change.
        // The check below makes sure of it.
        const QString url = QUrl::fromLocalFile(spaced).toString(QUrl::FullyEncoded);
        QVERIFY(url.contains(QLatin1String("%20")));

        // The log is empty before the first start and has one line before the second, hence 0 and
        // 1.
        const Run first = runEditor(config, {spaced, url}, 0);
        const Run second = runEditor(config, {plain}, 1);

        // One line per start, arguments as given: no quotes, URLs undecoded.
        const QStringList lines = second.log.split(QLatin1Char('\n'));
        // Two lines, each closed by a line break, split into three parts, the last one empty.
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[2], QString());
        const QString stamp = QStringLiteral("\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d ");
        const QString program = QRegularExpression::escape(QStringLiteral(VARNEDIT_BIN));
        // The stamp ends in its own space, so none stands between %1 and %2. All four values go in
        // with one call, so the %20 inside the URL is not taken for a place marker.
        QVERIFY2(QRegularExpression(QStringLiteral("^%1%2 %3 %4$")
                                        .arg(stamp, program, QRegularExpression::escape(spaced),
                                             QRegularExpression::escape(url)))
                     .match(lines[0])
                     .hasMatch(),
                 qPrintable(lines[0]));
        QVERIFY2(QRegularExpression(QStringLiteral("^%1%2 %3$")
                                        .arg(stamp, program, QRegularExpression::escape(plain)))
                     .match(lines[1])
                     .hasMatch(),
                 qPrintable(lines[1]));

        // Diagnostics carry their source file and line.
        QVERIFY2(QRegularExpression(QStringLiteral("(^|\\n)\\[ \\S*mainwindow\\.cpp: \\d+ \\] \\("))
                     .match(first.diagnostics)
                     .hasMatch(),
                 qPrintable(first.diagnostics));
    }

    // Answered on standard output by a program that needs no display: with
    // the X platform and no DISPLAY, making a window would abort it.
    void helpAndVersion_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("output");
        const QString version = QStringLiteral("^VarnEdit \\d+\\.\\d+\n$");
        // There is no anchor at the end, so more text may follow, but the line for -h has to come
        // before the one for -v.
        const QString help = QStringLiteral("^Usage: .*varnedit \\[options\\] \\[文件…\\]\n(.*\n)*"
                                            ".*-h, --help .*\n.*-v, --version .*\n");
        QTest::newRow("--version") << QStringList{"--version"} << version;
        QTest::newRow("-v") << QStringList{"-v"} << version;
        QTest::newRow("--help") << QStringList{"--help"} << help;
        QTest::newRow("-h") << QStringList{"-h"} << help;
        // The option counts after a file name too, and the named file is not created here.
        QTest::newRow("after a file") << QStringList{"notes.txt", "--help"} << help;
    }

    void helpAndVersion()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, output);
        QTemporaryDir dir;
        // With this folder in place a log could be written, so its absence at the end says
        // something about the option.
        QVERIFY(QDir().mkpath(dir.path() + QLatin1String("/Varn")));
        QProcess editor;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        editor.setProcessEnvironment(env);
        editor.start(QStringLiteral(VARNEDIT_BIN), args);
        // An editor that opened its window instead of answering would run into this limit.
        QVERIFY(editor.waitForFinished(10000));
        // Checked before the exit code, which has no meaning after a crash.
        QCOMPARE(editor.exitStatus(), QProcess::NormalExit);
        QCOMPARE(editor.exitCode(), 0);
        const QString out = QString::fromLocal8Bit(editor.readAllStandardOutput());
        QVERIFY2(QRegularExpression(output).match(out).hasMatch(), qPrintable(out));
        QVERIFY(!QFile::exists(dir.path() + QLatin1String("/Varn/VarnEdit_log.txt")));
    }

    // Anything else that starts with a dash is still a file to open.
    void dashedNamesAreFiles_data()
    {
        QTest::addColumn<QString>("name");
        // Begins with the letters of -h, so a parser that takes bundled short options would answer
        // with the help.
        QTest::newRow("unknown option") << "-hello.txt";
        QTest::newRow("starts like -h") << "-help.txt";
        QTest::newRow("starts like --version") << "--version.txt";
    }

    // The editor runs inside the temporary folder and gets the bare name: a full path would begin
    // with a slash, not a dash.
    void dashedNamesAreFiles()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        const QString config = dir.path() + QLatin1String("/config");
        QVERIFY(QDir().mkpath(config + QLatin1String("/Varn")));
        TestSupport::writeFile(dir.filePath(name), "dashed\n");
        const Run run = runEditor(config, {name}, 0, dir.path());
        // The space before the name shows that the dash is still the first character of the
        // argument.
        QVERIFY2(run.log.endsWith(QLatin1Char(' ') + name + QLatin1Char('\n')), qPrintable(run.log));
        QVERIFY2(!run.diagnostics.contains(QLatin1String("Unknown option")), qPrintable(run.diagnostics));
    }

    // The configuration folder exists but has no `Varn` folder in it, and the start must not
    // create a log there.
    void noLogWithoutFolder()
    {
        QTemporaryDir dir;
        const QString config = dir.path() + QLatin1String("/config");
        QVERIFY(QDir().mkpath(config));
        const Run run = runEditor(config, {});
        // Shows that the editor started and got as far as listing its arguments, so the missing
        // log is not due to a failed start.
        QVERIFY(run.diagnostics.contains(QLatin1String("] (")));
        QVERIFY(!run.logExists);
    }
};

VARN_TEST_MAIN(TestStartup)
#include "tst_startup.moc"
